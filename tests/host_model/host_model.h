// The tests' one model of the stand-in host, in double precision and from the words of docs/kirohost.md
// alone: turns, row transforms and the look-at frame, every controller kind with its out-of-range types,
// and a scene of nodes whose world transforms follow from their channels, their parents and their targets.
// A scene is read from a scene file's JSON text, or described node by node by a test; it shares nothing
// with the stand-in but the guide.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host_model {

using V3 = std::array<double, 3>;
using Q4 = std::array<double, 4>;  // x, y, z, w

inline constexpr double kHalfTurn = 3.14159265358979323846;
inline constexpr double kRadiansPerDegree = kHalfTurn / 180.0;

// --- Turns -------------------------------------------------------------------------------------------------

// The Hamilton product a b.
Q4 Product(const Q4 &a, const Q4 &b);
inline Q4 Conjugate(const Q4 &q) { return Q4{-q[0], -q[1], -q[2], q[3]}; }
inline double Dot(const Q4 &a, const Q4 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
inline Q4 Negated(const Q4 &q) { return Q4{-q[0], -q[1], -q[2], -q[3]}; }
// q at unit length; no turn for a quaternion of length 0.
Q4 Unit(const Q4 &q);
// The rotation vector (axis times half the angle) of a unit turn, taken as it is written.
V3 Log(const Q4 &q);
// The turn of a rotation vector v: (v sin|v| / |v|, cos|v|).
Q4 Exp(const V3 &v);
// b with the sign nearer a.
inline Q4 Near(const Q4 &a, const Q4 &b) { return Dot(a, b) < 0 ? Negated(b) : b; }
// The turn from a toward b as b lies: a exp(u log(a^-1 b)).
Q4 SlerpAsGiven(const Q4 &a, const Q4 &b, double u);
// The same the short way round.
inline Q4 Slerp(const Q4 &a, const Q4 &b, double u) { return SlerpAsGiven(a, Near(a, b), u); }
// The quaternion of a turn by angle radians about a host axis (0 x, 1 y, 2 z), as the host writes it.
Q4 AxisTurn(int axis, double angle);

// --- Row transforms ----------------------------------------------------------------------------------------

// A transform as the host writes one: rows 0 to 2 the axes, row 3 the place; a point p goes to p M.
struct M43 {
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    // This transform, then b.
    M43 Then(const M43 &b) const;
    V3 Apply(const V3 &p) const;
    // The inverse of an invertible transform.
    M43 Inverse() const;
    // The axes cut to unit length (a pose without scale); an axis of length 0 stays as it is.
    M43 Unscaled() const;
    V3 Row(int i) const { return V3{m[i][0], m[i][1], m[i][2]}; }
    V3 Translation() const { return Row(3); }
};

M43 Scaling(const V3 &s);
M43 Placing(const V3 &p);
// The rows of the host's rotation q: R(q) for column vectors, used as rows (so q = (a sin(θ/2), cos(θ/2))
// turns by θ clockwise about a, seen from the axis's tip).
M43 Turning(const Q4 &q);
// A turn by angle radians about a host axis (0 x, 1 y, 2 z), counter-clockwise seen from the axis's tip.
M43 Spin(int axis, double angle);

// The axes (rows 0 to 2; row 3 empty) of a node at eye that looks at target and rolls by roll radians, as
// the guide has the host's look-at controller turn it: -Z at the target, X level, Y leaning up, worked as a
// heading about the world's Z axis and a pitch from it; straight above or below the eye the heading keeps
// the world's X axis, on the eye the node is unturned; then the roll about its own Z axis, X toward Y.
M43 LookAt(const V3 &eye, const V3 &target, double roll);

// --- Controllers -------------------------------------------------------------------------------------------

// What a channel holds: its value's form and the unit of the file's numbers.
enum class Form { Number, Angle, Point, Scale, Rotation };

struct Key {
    double t = 0;
    double v[4] = {0, 0, 0, 1};
    double tension = 0, continuity = 0, bias = 0, easeIn = 0, easeOut = 0;
    std::string in = "smooth", out = "smooth";  // Bezier tangent types, "custom" for a slope
    double inSlope[3] = {0, 0, 0}, outSlope[3] = {0, 0, 0};
};

// A controller of a scene file, or a constant: its value at any tick.
struct Curve {
    std::string type = "constant";  // constant, linear, tcb, bezier, euler, on_off
    Form form = Form::Number;
    double constant[4] = {0, 0, 0, 1};
    std::vector<Key> keys;
    std::string before = "constant", after = "constant";
    bool onOffStart = true;
    std::unique_ptr<Curve> axes[3];  // Euler

    int Dims() const { return form == Form::Rotation ? 4 : (form == Form::Point || form == Form::Scale ? 3 : 1); }
    // A rotation as a unit quaternion, an angle in radians, a point, a scale or a number (the rest 0).
    std::array<double, 4> At(double t) const;

private:
    std::array<double, 4> Neutral() const;
    std::array<double, 4> KeyValue(size_t i) const;
    std::array<double, 4> Within(double t) const;  // first key <= t <= last key, two keys or more
    std::array<double, 4> Beyond(double t) const;
    std::array<double, 4> VectorWithin(double t) const;
    Q4 RotationWithin(double t) const;
    size_t Segment(double t, double &s) const;  // the segment holding t and its time fraction s
    void TcbVector(size_t j, double out[3], double in[3]) const;
    void TcbRotation(size_t j, V3 &out, V3 &in) const;
    V3 Turn(size_t j) const;  // log(q_j^-1 q_j+1), the second taken nearer the first
    double Span(size_t j, bool after) const;
    double BezierSlope(size_t j, int c, bool outSide) const;
    double EasedU(size_t i, double s, double *rate = nullptr, bool atEnd = false) const;
    bool Steps(size_t i) const { return type == "bezier" && (keys[i].out == "step" || keys[i + 1].in == "step"); }
    std::array<double, 3> EndRate(bool atEnd) const;
};

// A constant curve of the form's value.
std::unique_ptr<Curve> Constant(Form form, const std::array<double, 4> &value);

// --- Scenes ------------------------------------------------------------------------------------------------

// One node: read from a scene file (its channels as curves), or described by a test (its transform relative
// to its parent as a whole, or, for a node that looks at a target, its place and roll).
struct Node {
    std::string name, type;
    Node *parent = nullptr;
    Node *target = nullptr;  // the node whose place this one looks at
    std::unique_ptr<Curve> position, rotation, scale, roll, visibility, fov, color, intensity, atten[2];
    std::optional<M43> offset;
    std::function<M43(double)> follows;      // the transform relative to the parent, given whole
    std::function<V3(double)> place;         // a looking node's place relative to its parent, given
    std::function<double(double)> turnRoll;  // and its roll in radians
};

class Scene {
public:
    Scene() = default;
    // The scene of a scene file's text (a text the stand-in's loader takes; throws on one it cannot read).
    explicit Scene(const std::string &text);
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    int ticksPerFrame = 160;
    std::array<int, 2> range{0, 4800};
    std::vector<std::unique_ptr<Node>> nodes;

    // The node of that name, or null; Add makes one (or returns the one there).
    Node *Find(const std::string &name) const;
    Node *Add(const std::string &name, const std::string &type = "");

    // The node's transform relative to its parent (one that looks at a target has none of its own).
    M43 Local(const Node &n, double t) const;
    // Its place in the world: relative to its parent, then its parent's; a looking node stands at its place
    // carried by its parent and is turned in the world toward its target's place, rolled, then scaled.
    M43 World(const Node &n, double t) const;
    // Its object's: the offset from the pivot, then the node's.
    M43 ObjectWorld(const Node &n, double t) const;
    // The visibility's value, shown above 0 (1 without one).
    double Visibility(const Node &n, double t) const { return n.visibility ? n.visibility->At(t)[0] : 1.0; }
    // A camera's field of view in radians (45 degrees without one); a light's colour (white without one).
    double FieldOfView(const Node &n, double t) const { return n.fov ? n.fov->At(t)[0] : kHalfTurn / 4; }
    V3 Color(const Node &n, double t) const;

private:
    std::map<std::string, Node *> byName_;
};

}  // namespace host_model
