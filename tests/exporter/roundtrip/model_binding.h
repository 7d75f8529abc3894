// The round trip's host nodes bound to the tests' host model (tests/host_model): a scene read from a scene
// file is the model's own reading of its text, and a scene a test builds node by node is described to the
// model as the test hands it to the host (keyed controllers, a fixed transform, a look-at). From the model
// come the world transforms, world vertices and skinned vertices the files and the preview must give.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <inode.h>
#include <matrix3.h>
#include <maxapi.h>
#include <quat.h>
#include <triobj.h>

#include "host_controllers.h"
#include "host_model/host_model.h"

namespace roundtrip_test {

using D3 = host_model::V3;
using Q4 = host_model::Q4;
using DMatrix = host_model::M43;

inline DMatrix Translate(double x, double y, double z) { return host_model::Placing({x, y, z}); }
inline DMatrix Scale(double x, double y, double z) { return host_model::Scaling({x, y, z}); }
// A turn by angle (radians) about a host axis (0 x, 1 y, 2 z), counter-clockwise seen from the axis.
inline DMatrix Turn(int axis, double angle) { return host_model::Spin(axis, angle); }

// A transform as the host's single-precision rows, and back.
inline Matrix3 ToHost(const DMatrix &m) {
    Matrix3 tm;
    for (int i = 0; i < 4; ++i) {
        tm.SetRow(i,
                  Point3(static_cast<float>(m.m[i][0]), static_cast<float>(m.m[i][1]), static_cast<float>(m.m[i][2])));
    }
    return tm;
}
inline DMatrix FromHost(const Matrix3 &tm) {
    DMatrix out;
    for (int i = 0; i < 4; ++i) {
        const Point3 row = tm.GetRow(i);
        out.m[i][0] = row.x;
        out.m[i][1] = row.y;
        out.m[i][2] = row.z;
    }
    return out;
}

// A motion that runs over [from, to] and holds its ends outside: 0 before, 1 after.
inline double Progress(TimeValue t, TimeValue from, TimeValue to) {
    if (t <= from) return 0.0;
    if (t >= to) return 1.0;
    return (static_cast<double>(t) - from) / (static_cast<double>(to) - from);
}

// How a node's motion reaches the host: keys the exporter copies (linear position and rotation), or
// keys of classes it samples frame by frame (Bezier position with straight tangents, TCB rotation).
enum class HostKeys { Copied, Sampled };

class ModelBinding {
public:
    using Curve = std::function<DMatrix(TimeValue)>;

    // The model's reading of a scene file's text, whose nodes the loader made in the host: it replaces
    // whatever the model held.
    void Read(const std::string &text) {
        model_ = std::make_unique<host_model::Scene>(text);
        fromHost_.clear();
        aimsAt_.clear();
    }

    // The node follows local, a rigid motion relative to its host parent, as a user keys it: position
    // and rotation keys at every frame of keyed and at frame 0, where skins bind. Linear keys run steady
    // turns and straight moves exactly between them; the sampled classes are exact at the frames, which
    // is all the exporter reads of them. Outside the keys the host holds the end keys, and so does the
    // model.
    void Animate(INode *node, Interval keyed, Curve local, HostKeys kind = HostKeys::Copied) {
        const int tpf = GetTicksPerFrame();
        const TimeValue first = std::min<TimeValue>(0, FloorToFrame(keyed.Start(), tpf));
        const TimeValue last = std::max<TimeValue>(0, -FloorToFrame(-keyed.End(), tpf));
        std::vector<HostKey> places, turns;
        for (TimeValue t = first; t <= last; t += tpf) {
            const Matrix3 tm = ToHost(local(t));
            places.push_back(host_controllers::Straight(host_controllers::PointKey(t, tm.GetTrans())));
            turns.push_back(host_controllers::RotationKey(t, Quat(tm)));
        }
        const bool copied = kind == HostKeys::Copied;
        node->SetLocalTM(Matrix3(1));
        host_controllers::MovesBy(
            node,
            host_controllers::Keyed(Class_ID(copied ? LININTERP_POSITION_CLASS_ID : HYBRIDINTERP_POSITION_CLASS_ID, 0),
                                    CTRL_POSITION_CLASS_ID, places));
        host_controllers::TurnsBy(
            node,
            host_controllers::Keyed(Class_ID(copied ? LININTERP_ROTATION_CLASS_ID : TCBINTERP_ROTATION_CLASS_ID, 0),
                                    CTRL_ROTATION_CLASS_ID, turns));
        Follows(node, [local, first, last](TimeValue t) { return local(std::clamp(t, first, last)); });
    }
    // The node's transform relative to its host parent as the host must give it, for a node whose
    // controllers the test made itself: the test's own account of what the host does with them.
    void Follows(INode *node, Curve local) {
        host_model::Node *n = Bind(node);
        n->target = nullptr;
        n->follows = [local = std::move(local)](double t) { return local(static_cast<TimeValue>(t)); };
    }
    // The node's fixed transform relative to its host parent, any the host can hold.
    void Place(INode *node, const DMatrix &local) {
        node->SetLocalTM(ToHost(local));
        Follows(node, [local](TimeValue) { return local; });
    }
    // The node looks at target through the host's look-at controller: it stands at place(t) relative to
    // its parent and rolls by roll(t) radians; the model turns it as the guide says.
    using PlaceCurve = std::function<D3(TimeValue)>;
    using AngleCurve = std::function<double(TimeValue)>;
    void Aims(INode *node, INode *target, PlaceCurve place, AngleCurve roll = nullptr) {
        host_model::Node *n = Bind(node);
        n->follows = nullptr;
        n->target = Bind(target);
        n->place = [place = std::move(place)](double t) { return place(static_cast<TimeValue>(t)); };
        n->turnRoll = [roll = std::move(roll)](double t) { return roll ? roll(static_cast<TimeValue>(t)) : 0.0; };
        aimsAt_[n] = target;
    }
    void Offset(INode *node, const DMatrix &offset) {
        node->SetObjOffsetTM(ToHost(offset));
        Bind(node)->offset = offset;
    }

    DMatrix World(INode *node, TimeValue t) const {
        if (node == nullptr || node->IsRootNode()) return DMatrix{};
        return model_->World(*Bind(node), t);
    }
    // The object's transform: its offset from the pivot, then the node's. A node of a scene the test built
    // without telling the model its offset keeps the host's.
    DMatrix ObjectWorld(INode *node, TimeValue t) const {
        const host_model::Node *n = Bind(node);
        if (n->offset || fromHost_.count(n) == 0) return model_->ObjectWorld(*n, t);
        const DMatrix offset = FromHost(node->GetObjTMBeforeWSM(t)).Then(FromHost(node->GetNodeTM(t)).Inverse());
        return offset.Then(World(node, t));
    }

    // The world vertices of a mesh node at t.
    std::vector<D3> WorldVertices(INode *node, TimeValue t) const {
        const Mesh &mesh = static_cast<TriObject *>(node->EvalWorldState(0).obj)->mesh;
        const DMatrix tm = ObjectWorld(node, t);
        std::vector<D3> out;
        for (int i = 0; i < mesh.numVerts; ++i) {
            const Point3 &p = mesh.verts[i];
            out.push_back(tm.Apply(D3{p.x, p.y, p.z}));
        }
        return out;
    }

    // A skinned vertex as the host deforms it: every link moves the rest vertex with its bone from the
    // bone's pose at 0, weighted by its share of the links' total weight.
    struct Link {
        INode *bone;
        double weight;
    };
    D3 SkinnedVertex(const D3 &restHost, const std::vector<Link> &links, TimeValue t) const {
        double total = 0;
        for (const Link &link : links) total += link.weight;
        D3 out{0, 0, 0};
        if (total <= 0) return restHost;
        for (const Link &link : links) {
            const DMatrix move = World(link.bone, 0).Unscaled().Inverse().Then(World(link.bone, t).Unscaled());
            const D3 p = move.Apply(restHost);
            for (int j = 0; j < 3; ++j) out[j] += p[j] * link.weight / total;
        }
        return out;
    }

    // The model's node of a host node, made when the model has none.
    const host_model::Node &Of(INode *node) const { return *Bind(node); }
    const host_model::Scene &Model() const { return *model_; }
    // True when the model read the node from a scene file's text.
    bool ReadFromText(INode *node) const { return fromHost_.count(Bind(node)) == 0; }

private:
    // The model's node of a host node. A node the model did not read from a text is bound to the host's
    // tree as it stands (its parent, and the target a look-at turns it to); until the test describes it,
    // it keeps the transform relative to its parent that the test set in the host. A node under the
    // host's look-at controller must be described: its turn is what the model is there to give.
    host_model::Node *Bind(INode *node) const {
        host_model::Node *n = model_->Find(node->GetName());
        if (n != nullptr && fromHost_.count(n) == 0) return n;
        if (n == nullptr) {
            n = model_->Add(node->GetName());
            fromHost_.insert(n);
            n->follows = [node](double t) {
                Control *tm = node->GetTMController();
                EXPECT_TRUE(tm == nullptr || tm->ClassID() != Class_ID(LOOKAT_CONTROL_CLASS_ID, 0))
                    << node->GetName() << " looks at a target the model was not told of";
                const TimeValue at = static_cast<TimeValue>(t);
                return FromHost(node->GetNodeTM(at) * Inverse(node->GetParentTM(at)));
            };
        }
        INode *parent = node->GetParentNode();
        n->parent = parent != nullptr && !parent->IsRootNode() ? Bind(parent) : nullptr;
        if (const auto aim = aimsAt_.find(n); aim != aimsAt_.end()) n->target = Bind(aim->second);
        return n;
    }

    static TimeValue FloorToFrame(TimeValue t, int tpf) { return (t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf)) * tpf; }

    std::unique_ptr<host_model::Scene> model_ = std::make_unique<host_model::Scene>();
    mutable std::set<const host_model::Node *> fromHost_;
    std::map<const host_model::Node *, INode *> aimsAt_;
};

}  // namespace roundtrip_test
