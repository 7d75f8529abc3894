// The reference model of the round-trip tests: each node's transform relative to its parent as a
// function of time in double precision, handed to the host as keyed controllers or a fixed transform,
// and the host's own evaluation of the scene computed from it (world transforms, world vertices,
// skinned vertices).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <inode.h>
#include <matrix3.h>
#include <maxapi.h>
#include <quat.h>
#include <triobj.h>

#include "common/look_at_frame.h"
#include "host_controllers.h"

namespace roundtrip_test {

using D3 = std::array<double, 3>;

// A transform as the host writes one: rows 0 to 2 the axes, row 3 the translation; p' = p * M.
struct DMatrix {
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    D3 Apply(const D3 &p) const {
        D3 out;
        for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
        return out;
    }
    // This applied first, then b.
    DMatrix Then(const DMatrix &b) const {
        DMatrix out;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j) {
                out.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0);
            }
        }
        return out;
    }
    DMatrix Inverse() const {
        const double(&a)[4][3] = m;
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        DMatrix out;
        out.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        out.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
        out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        out.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
        for (int j = 0; j < 3; ++j) out.m[3][j] = -(a[3][0] * out.m[0][j] + a[3][1] * out.m[1][j] + a[3][2] * out.m[2][j]);
        return out;
    }
    // The axes cut to unit length: a bone's pose has no scale.
    DMatrix Unscaled() const {
        DMatrix out = *this;
        for (int i = 0; i < 3; ++i) {
            const double n = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
            for (int j = 0; j < 3; ++j) out.m[i][j] = n > 0 ? m[i][j] / n : m[i][j];
        }
        return out;
    }
    D3 Translation() const { return D3{m[3][0], m[3][1], m[3][2]}; }
    Matrix3 ToHost() const {
        Matrix3 tm;
        for (int i = 0; i < 4; ++i) {
            tm.SetRow(i, Point3(static_cast<float>(m[i][0]), static_cast<float>(m[i][1]), static_cast<float>(m[i][2])));
        }
        return tm;
    }
};

inline DMatrix Translate(double x, double y, double z) {
    DMatrix out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}
inline DMatrix Scale(double x, double y, double z) {
    DMatrix out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}
// A turn by angle (radians) about a host axis (0 x, 1 y, 2 z), counter-clockwise seen from the axis.
inline DMatrix Turn(int axis, double angle) {
    DMatrix out;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    out.m[a][a] = c;
    out.m[a][b] = s;
    out.m[b][a] = -s;
    out.m[b][b] = c;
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

// The scene's nodes as the model holds them. Nodes that are not added keep their fixed host transform,
// read once.
class HostModel {
public:
    using Curve = std::function<DMatrix(TimeValue)>;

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
            const Matrix3 tm = local(t).ToHost();
            places.push_back(host_controllers::Straight(host_controllers::PointKey(t, tm.GetTrans())));
            turns.push_back(host_controllers::RotationKey(t, Quat(tm)));
        }
        const bool copied = kind == HostKeys::Copied;
        node->SetLocalTM(Matrix3(1));
        host_controllers::MovesBy(node, host_controllers::Keyed(Class_ID(copied ? LININTERP_POSITION_CLASS_ID
                                                                                : HYBRIDINTERP_POSITION_CLASS_ID, 0),
                                                                CTRL_POSITION_CLASS_ID, places));
        host_controllers::TurnsBy(node, host_controllers::Keyed(Class_ID(copied ? LININTERP_ROTATION_CLASS_ID
                                                                                : TCBINTERP_ROTATION_CLASS_ID, 0),
                                                                CTRL_ROTATION_CLASS_ID, turns));
        curves_[node] = [local, first, last](TimeValue t) { return local(std::clamp(t, first, last)); };
    }
    // The node's transform relative to its host parent as the host must give it, for a node whose
    // controllers the test made itself: the model's own account of what the host does with them.
    void Follows(INode *node, Curve local) { curves_[node] = std::move(local); }
    // The node's fixed transform relative to its host parent, any the host can hold.
    void Place(INode *node, const DMatrix &local) {
        node->SetLocalTM(local.ToHost());
        curves_[node] = [local](TimeValue) { return local; };
    }
    // The node looks at target as the host's look-at controller turns it: it stands at place(t) relative
    // to its parent, its -Z axis points at the target's place in the world and its X axis lies level,
    // then it turns by roll(t) radians about its own Z axis, from its X axis toward its Y axis. The
    // parent's turn reaches its place alone.
    using PlaceCurve = std::function<D3(TimeValue)>;
    using AngleCurve = std::function<double(TimeValue)>;
    void Aims(INode *node, INode *target, PlaceCurve place, AngleCurve roll = nullptr) {
        aims_[node] = Aim{target, std::move(place), std::move(roll)};
        curves_.erase(node);
    }
    void Offset(INode *node, const DMatrix &offset) {
        node->SetObjOffsetTM(offset.ToHost());
        offsets_[node] = offset;
    }

    DMatrix World(INode *node, TimeValue t) const {
        if (node == nullptr || node->IsRootNode()) return DMatrix{};
        if (const auto aim = aims_.find(node); aim != aims_.end()) return Aimed(aim->second, World(node->GetParentNode(), t), t);
        const auto found = curves_.find(node);
        const DMatrix local = found != curves_.end() ? found->second(t) : FromHost(node->GetNodeTM(t) * Inverse(node->GetParentTM(t)));
        return local.Then(World(node->GetParentNode(), t));
    }
    // The object's transform: its offset from the pivot, then the node's. A node the model was given no
    // offset for keeps the host's (a scene read from a file).
    DMatrix ObjectWorld(INode *node, TimeValue t) const {
        const auto found = offsets_.find(node);
        const DMatrix offset = found != offsets_.end()
                                   ? found->second
                                   : FromHost(node->GetObjTMBeforeWSM(t)).Then(FromHost(node->GetNodeTM(t)).Inverse());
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

    static DMatrix FromHost(const Matrix3 &tm) {
        DMatrix out;
        for (int i = 0; i < 4; ++i) {
            const Point3 row = tm.GetRow(i);
            out.m[i][0] = row.x;
            out.m[i][1] = row.y;
            out.m[i][2] = row.z;
        }
        return out;
    }

private:
    struct Aim {
        INode *target;
        PlaceCurve place;
        AngleCurve roll;
    };
    DMatrix Aimed(const Aim &aim, const DMatrix &parent, TimeValue t) const {
        const D3 eye = parent.Apply(aim.place(t));
        const std::array<D3, 3> axes = look_at::Axes(eye, World(aim.target, t).Translation(), aim.roll ? aim.roll(t) : 0.0);
        DMatrix out;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out.m[i][j] = axes[i][j];
        for (int j = 0; j < 3; ++j) out.m[3][j] = eye[j];
        return out;
    }

    static TimeValue FloorToFrame(TimeValue t, int tpf) { return (t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf)) * tpf; }

    std::map<INode *, Curve> curves_;
    std::map<INode *, Aim> aims_;
    std::map<INode *, DMatrix> offsets_;
};

}  // namespace roundtrip_test
