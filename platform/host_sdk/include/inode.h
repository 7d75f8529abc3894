// Host SDK: INode, one node of the host's scene tree.
//
// A node keeps its transform relative to its parent, so that moving a parent carries its children:
// world = local * parent (matrix3.h). Every node but the root has a transform controller with position,
// rotation and scale channels, as in the host: an animated node's local transform comes from the channels
// that are keyed or set, the others from its fixed local transform. The scene's root node is the top of
// the tree and has no object and no controller. A node owns its children, its object and its
// controllers; materials belong to the scene.
#pragma once

#include <cstdint>

#include "control.h"
#include "imtl.h"
#include "interval.h"
#include "matrix3.h"
#include "object.h"
#include "strclass.h"
#include "tab.h"

class HSDK_API INode {
public:
    explicit INode(const char *name = "", bool isRoot = false);
    ~INode();
    INode(const INode &) = delete;
    INode &operator=(const INode &) = delete;

    MCHAR *GetName() { return name.data(); }
    void SetName(const char *text) { name = text; }
    int IsRootNode() const { return isRoot ? 1 : 0; }

    // Tree.
    INode *GetParentNode() const { return parent; }
    int NumberOfChildren() const { return children.Count(); }
    INode *GetChildNode(int i) const { return i >= 0 && i < children.Count() ? children[i] : nullptr; }
    // Links the child under this node, after the last child (keepTM: its world transform stays).
    void AttachChild(INode *child, int keepTM = 1);
    // Removes the node from the scene and frees it; its children move to its parent (in its place).
    void Delete(TimeValue t, int keepChildPosition);

    // Display state.
    int IsHidden(DWORD hflags = 0, BOOL forRenderer = FALSE) const;
    void Hide(BOOL onOff) { hidden = onOff != 0; }
    DWORD GetWireColor() const { return wireColor; }
    void SetWireColor(DWORD color) { wireColor = color; }
    // The visibility controller's value at t, or the fixed visibility; valid is narrowed to where it holds.
    float GetVisibility(TimeValue t, Interval *valid = nullptr) const;
    void SetVisibility(TimeValue t, float vis) {
        (void)t;
        visibility = vis;
    }
    BOOL GetBackCull() const { return backCull ? TRUE : FALSE; }  // the back-face culling display property
    void SetBackCull(BOOL onOff) { backCull = onOff != 0; }

    // Material, object, target, controllers.
    Mtl *GetMtl() const { return mtl; }
    void SetMtl(Mtl *m) { mtl = m; }
    Object *GetObjectRef() const { return object; }
    void SetObjectRef(Object *o);  // the node takes ownership
    const ObjectState &EvalWorldState(TimeValue time, BOOL evalHidden = TRUE);
    INode *GetTarget() const { return target; }
    void SetTargetNode(INode *t) { target = t; }  // host side: the target node of a target camera or light
    Control *GetTMController() const { return tmController; }
    // The node takes ownership; a position-rotation-scale or look-at controller without some of its
    // channels gets the node's own for them.
    void SetTMController(Control *c);
    Control *GetVisController() const { return visController; }
    void SetVisController(Control *c);  // the node takes ownership; its float value is the visibility

    // Transforms (rows as in matrix3.h). Each narrows valid (when given) to the ticks over which the
    // transform holds: the whole time line for a node that nothing above it or in it animates. A node
    // whose transform controller looks at its target is turned toward the target's place (control.h),
    // and its transform holds only as long as the target's does too.
    Matrix3 GetNodeTM(TimeValue t, Interval *valid = nullptr) const;  // world transform of the node's pivot
    void SetNodeTM(TimeValue t, const Matrix3 &tm);                   // keeps the local transform that gives tm
    // Host side: the fixed local transform, as a matrix (split as decomp_affine splits it) or by its parts,
    // kept as given (a scale of (-1, 1, 1) mirrors along x alone, whatever animates the turn).
    void SetLocalTM(const Matrix3 &local);
    void SetLocalTM(const Point3 &position, const Quat &rotation, const Point3 &scale);
    Matrix3 GetParentTM(TimeValue t) const;                             // the parent's node transform
    Matrix3 GetObjectTM(TimeValue t, Interval *valid = nullptr) const;  // object offset * node transform
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval *valid = nullptr) const;
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval *valid = nullptr) const;
    // Host side: the object offset, the geometry's place relative to the pivot.
    void SetObjOffsetTM(const Matrix3 &offset) { objectOffset = offset; }
    Matrix3 GetObjOffsetTM() const { return objectOffset; }

private:
    Matrix3 LocalTM(TimeValue t, Interval &valid) const;
    // A node under a look-at controller with a target turns toward it (control.h).
    bool AimsAtTarget() const { return target != nullptr && tmController != nullptr && tmController->LooksAtTarget(); }
    void SetFixed(const FixedTransform &fixed);

    // The world transform at the last time asked for, with the ticks it holds over, as long as the scene
    // has not been edited since: a sampler that asks for a chain's nodes at one time walks each link once.
    struct WorldCache {
        bool filled = false;
        uint64_t edits = 0;
        TimeValue time = 0;
        Matrix3 world;
        Interval holds;
    };

    MSTR name;
    bool isRoot;
    bool hidden = false;
    INode *parent = nullptr;
    Tab<INode *> children;
    Object *object = nullptr;
    ObjectState state;
    Mtl *mtl = nullptr;
    INode *target = nullptr;
    Control *tmController = nullptr;
    Control *visController = nullptr;
    DWORD wireColor = 0x00808080;
    float visibility = 1.0f;
    FixedTransform localTM;
    Matrix3 objectOffset;
    mutable WorldCache worldCache;
    mutable bool aiming = false;  // the node's target is being evaluated for its aim
    bool backCull = false;
};
