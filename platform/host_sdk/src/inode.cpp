// Host SDK stand-in: the scene tree's nodes.
#include "inode.h"

#include <vector>

#include "modstack.h"
#include "scene_edits.h"

INode::INode(const char *text, bool root) : name(text), isRoot(root) {
    if (!isRoot) SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
}

INode::~INode() {
    // The subtree goes first, each node after its own children and the children in their order, as a
    // delete of each child in turn would: a node is deleted once its children are, with none left for
    // its own destructor. The way down is kept on the heap, so that no depth of the tree overflows the
    // stack.
    struct Level {
        INode *node;
        int next;
    };
    std::vector<Level> path{{this, 0}};
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next < level.node->children.Count()) {
            INode *child = level.node->children[level.next++];
            child->parent = nullptr;
            path.push_back({child, 0});
            continue;
        }
        INode *done = level.node;
        path.pop_back();
        if (done == this) break;
        done->children.ZeroCount();
        delete done;
    }
    delete object;
    delete tmController;
    delete visController;
}

void INode::AttachChild(INode *child, int keepTM) {
    if (!child || child == this) return;
    Matrix3 world = child->GetNodeTM(0);
    if (child->parent) {
        Tab<INode *> &siblings = child->parent->children;
        for (int i = 0; i < siblings.Count(); ++i)
            if (siblings[i] == child) {
                siblings.Delete(i, 1);
                break;
            }
    }
    child->parent = this;
    children.Append(1, &child);
    host_sdk::NoteSceneEdit();
    if (keepTM) child->SetNodeTM(0, world);
}

void INode::Delete(TimeValue t, int keepChildPosition) {
    (void)t;
    if (isRoot) return;
    INode *up = parent;
    int at = 0;
    if (up) {
        for (at = 0; at < up->children.Count(); ++at)
            if (up->children[at] == this) break;
        up->children.Delete(at, 1);
    }
    while (children.Count() > 0) {
        INode *child = children[0];
        Matrix3 world = child->GetNodeTM(0);
        children.Delete(0, 1);
        child->parent = up;
        if (up) up->children.Insert(at++, 1, &child);
        if (keepChildPosition) child->SetNodeTM(0, world);
    }
    parent = nullptr;
    host_sdk::NoteSceneEdit();
    delete this;
}

int INode::IsHidden(DWORD hflags, BOOL forRenderer) const {
    (void)hflags;
    (void)forRenderer;
    return hidden ? 1 : 0;
}

float INode::GetVisibility(TimeValue t, Interval *valid) const {
    if (visController == nullptr) return visibility;
    Interval holds = FOREVER;
    const float value = visController->FloatAt(t, holds);
    if (valid) *valid &= holds;
    return value;
}

void INode::SetVisController(Control *c) {
    if (c == visController) return;
    delete visController;
    visController = c;
}

void INode::SetObjectRef(Object *o) {
    if (o == object) return;
    delete object;
    object = o;
}

const ObjectState &INode::EvalWorldState(TimeValue time, BOOL evalHidden) {
    (void)time;
    (void)evalHidden;
    // A derived object evaluates to the object at the bottom of its pipeline.
    Object *evaluated = object;
    if (evaluated != nullptr && evaluated->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        evaluated = static_cast<IDerivedObject *>(evaluated)->FindBaseObject();
    }
    state = ObjectState(evaluated);
    return state;
}

void INode::SetTMController(Control *c) {
    if (c != tmController) delete tmController;
    tmController = c;
    if (tmController != nullptr) tmController->HoldNodeTransform(localTM);
    host_sdk::NoteSceneEdit();
}

Matrix3 INode::LocalTM(TimeValue t, Interval &valid) const {
    return tmController != nullptr ? tmController->TransformAt(t, localTM, valid) : localTM.tm;
}

void INode::SetFixed(const FixedTransform &fixed) {
    localTM = fixed;
    if (tmController != nullptr) tmController->HoldNodeTransform(localTM);
    host_sdk::NoteSceneEdit();
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval *valid) const {
    WorldCache &cache = worldCache;
    const uint64_t edits = host_sdk::SceneEditCount();
    const auto stale = [edits, t](const INode *node) {
        const WorldCache &held = node->worldCache;
        return !held.filled || held.edits != edits || held.time != t;
    };
    if (stale(this) && parent != nullptr && stale(parent)) {
        // The ancestors without a transform for this time get theirs first, from the highest down, so
        // that each finds its parent's ready and no evaluation walks up a chain of any length.
        std::vector<const INode *> above;
        for (const INode *at = parent; at != nullptr && stale(at); at = at->parent) above.push_back(at);
        for (auto at = above.rbegin(); at != above.rend(); ++at) (*at)->GetNodeTM(t);
    }
    if (stale(this)) {
        Interval holds = FOREVER;
        Matrix3 world;
        if (AimsAtTarget()) {
            if (aiming) {
                // The target's place depends on this node itself (it hangs below it): the host refuses
                // such a loop, and this evaluation gives the node its unturned transform rather than none.
                Interval ignored = FOREVER;
                world = LocalTM(t, ignored);
                if (parent) world = world * parent->GetNodeTM(t, &ignored);
                if (valid) *valid &= Interval(t, t);
                return world;
            }
            aiming = true;
            const Matrix3 parentTM = parent ? parent->GetNodeTM(t, &holds) : Matrix3(1);
            const Point3 aim = target->GetNodeTM(t, &holds).GetTrans();
            aiming = false;
            world = tmController->LookAtTransformAt(t, localTM, parentTM, aim, holds);
        } else {
            world = LocalTM(t, holds);
            if (parent) world = world * parent->GetNodeTM(t, &holds);
        }
        cache.filled = true;
        cache.edits = edits;
        cache.time = t;
        cache.world = world;
        cache.holds = holds;
    }
    if (valid) *valid &= cache.holds;
    return cache.world;
}

// The fixed local transform; channels that controllers animate keep following them.
void INode::SetNodeTM(TimeValue t, const Matrix3 &tm) {
    SetFixed(FixedTransform::OfMatrix(parent ? tm * Inverse(parent->GetNodeTM(t)) : tm));
}

void INode::SetLocalTM(const Matrix3 &local) { SetFixed(FixedTransform::OfMatrix(local)); }

void INode::SetLocalTM(const Point3 &position, const Quat &rotation, const Point3 &scale) {
    SetFixed(FixedTransform::OfParts(position, rotation, scale));
}

Matrix3 INode::GetParentTM(TimeValue t) const { return parent ? parent->GetNodeTM(t) : Matrix3(1); }

Matrix3 INode::GetObjectTM(TimeValue t, Interval *valid) const { return objectOffset * GetNodeTM(t, valid); }
Matrix3 INode::GetObjTMBeforeWSM(TimeValue t, Interval *valid) const { return GetObjectTM(t, valid); }
Matrix3 INode::GetObjTMAfterWSM(TimeValue t, Interval *valid) const { return GetObjectTM(t, valid); }
