// The model's scenes: nodes read from a scene file's JSON text (the guide's Nodes, Transforms and
// Controllers sections) or described by a test, and their places in the world.
#include <nlohmann/json.hpp>

#include "host_model/host_model.h"

namespace host_model {

namespace {

using json = nlohmann::json;

// Writes only the numbers the form has, so callers clear the fourth one where it matters. Angles
// turn from degrees to radians and rotations are made unit here, so the curves work in those
// measures. A missing or mistyped entry throws from the JSON library.
void ReadModelValue(const json &v, Form form, double out[4]) {
    switch (form) {
    case Form::Number: out[0] = v.get<double>(); break;
    case Form::Angle: out[0] = v.get<double>() * kRadiansPerDegree; break;
    case Form::Point:
    case Form::Scale:
        for (int c = 0; c < 3; ++c) out[c] = v.at(c).get<double>();
        break;
    case Form::Rotation: {
        const Q4 q =
            Unit(Q4{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>(), v.at(3).get<double>()});
        for (int c = 0; c < 4; ++c) out[c] = q[c];
        break;
    }
    }
}

// Anything but an object is a constant value; an object must name its type. Euler axes come back
// through here as angle curves, so each may be a plain number of degrees or a keyed curve of its
// own.
std::unique_ptr<Curve> ReadModelCurve(const json &f, Form form) {
    auto curve = std::make_unique<Curve>();
    curve->form = form;
    if (!f.is_object()) {
        // Three numbers are read for a scale, so the fourth is cleared, as in Neutral.
        if (form == Form::Scale) curve->constant[3] = 0;
        ReadModelValue(f, form, curve->constant);
        return curve;
    }
    curve->type = f.at("type").get<std::string>();
    if (f.contains("before")) curve->before = f["before"].get<std::string>();
    if (f.contains("after")) curve->after = f["after"].get<std::string>();
    if (curve->type == "euler") {
        const char *names[] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a)
            if (f.contains(names[a])) curve->axes[a] = ReadModelCurve(f[names[a]], Form::Angle);
        return curve;
    }
    if (curve->type == "on_off") {
        if (f.contains("start")) curve->onOffStart = f["start"].get<bool>();
        // These keys are bare times without values; At only counts them.
        for (const json &t : f.value("keys", json::array())) {
            Key k;
            k.t = t.get<double>();
            curve->keys.push_back(k);
        }
        return curve;
    }
    for (const json &k : f.at("keys")) {
        Key key;
        key.t = k.at("t").get<double>();
        // ReadModelValue leaves the fourth number alone for these forms.
        if (form != Form::Rotation) key.v[3] = 0;
        ReadModelValue(k.at("value"), form, key.v);
        key.tension = k.value("tension", 0.0);
        key.continuity = k.value("continuity", 0.0);
        key.bias = k.value("bias", 0.0);
        key.easeIn = k.value("ease_in", 0.0);
        key.easeOut = k.value("ease_out", 0.0);
        // A string names a tangent type that BezierSlope works out from the keys; a number or
        // array is the slope itself and makes the side custom. An absent side keeps the key's
        // default.
        auto tangent = [&](const char *side, std::string &type, double slope[3]) {
            if (!k.contains(side)) return;
            const json &s = k[side];
            if (s.is_string()) {
                type = s.get<std::string>();
                return;
            }
            type = "custom";
            // A single slope for an angle is given in degrees per tick, and must match the key
            // values, already in radians.
            const double unit = form == Form::Angle ? kRadiansPerDegree : 1.0;
            if (s.is_number()) {
                slope[0] = s.get<double>() * unit;
            } else {
                for (int c = 0; c < 3; ++c) slope[c] = s.at(c).get<double>();
            }
        };
        tangent("in", key.in, key.inSlope);
        tangent("out", key.out, key.outSlope);
        curve->keys.push_back(key);
    }
    return curve;
}

// The older form of keys: [[t, values...], ...], a linear controller.
std::unique_ptr<Curve> ReadModelLinearKeys(const json &f, Form form) {
    auto curve = std::make_unique<Curve>();
    curve->form = form;
    curve->type = "linear";
    // How many numbers follow the time in each row: four for a rotation, one for a number or
    // angle, three for a point or scale.
    const int values = form == Form::Rotation ? 4 : (form == Form::Number || form == Form::Angle ? 1 : 3);
    for (const json &k : f) {
        Key key;
        key.t = k.at(0).get<double>();
        if (form != Form::Rotation) key.v[3] = 0;
        // Repacks the row without its time into the shape ReadModelValue expects, a bare number or
        // an array. The angle row [160, 90] becomes a key at tick 160 with value 90, stored as a
        // quarter turn in radians.
        json value = json::array();
        for (int i = 1; i <= values; ++i) value.push_back(k.at(i));
        ReadModelValue(values == 1 ? value[0] : value, form, key.v);
        curve->keys.push_back(key);
    }
    return curve;
}

V3 ModelPoint(const json &v) { return V3{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()}; }

// Gives the fallback for an absent curve, so each caller picks its own neutral: zero for a place,
// one for a scale or color.
V3 CurvePoint(const Curve *curve, double t, const V3 &none) {
    if (curve == nullptr) return none;
    const std::array<double, 4> v = curve->At(t);
    return V3{v[0], v[1], v[2]};
}

void ReadModelTransform(Node &node, const json &n) {
    const char *names[] = {"position", "rotation", "scale"};
    const Form forms[] = {Form::Point, Form::Rotation, Form::Scale};
    std::unique_ptr<Curve> *slots[] = {&node.position, &node.rotation, &node.scale};
    for (int c = 0; c < 3; ++c) {
        if (n.contains(names[c])) *slots[c] = ReadModelCurve(n[names[c]], forms[c]);
        // Read after the direct entry, so a track under "keys" replaces it. An object there is a
        // full controller, anything else the older rows.
        if (n.contains("keys") && n["keys"].contains(names[c])) {
            const json &k = n["keys"][names[c]];
            *slots[c] = k.is_object() ? ReadModelCurve(k, forms[c]) : ReadModelLinearKeys(k, forms[c]);
        }
    }
}

}  // namespace

Scene::Scene(const std::string &text) {
    const json doc = json::parse(text);
    ticksPerFrame = doc.value("ticks_per_frame", 160);
    if (doc.contains("range")) range = {doc["range"][0].get<int>(), doc["range"][1].get<int>()};
    // Links are kept by name and made after all nodes are read, so a child may come before its
    // parent in the file.
    std::map<std::string, std::string> parents;
    for (const json &n : doc.value("nodes", json::array())) {
        // A repeated name gets the node already made, so later entries add to it or replace its
        // curves, and its first type stays.
        Node *node = Add(n.at("name").get<std::string>(), n.at("type").get<std::string>());
        ReadModelTransform(*node, n);
        if (n.contains("object_offset")) {
            const json &o = n["object_offset"];
            const V3 p = o.contains("position") ? ModelPoint(o["position"]) : V3{0, 0, 0};
            double q[4] = {0, 0, 0, 1};
            if (o.contains("rotation")) ReadModelValue(o["rotation"], Form::Rotation, q);
            const V3 s = o.contains("scale") ? ModelPoint(o["scale"]) : V3{1, 1, 1};
            // Scale, turn and place act in that order; a part left out is neutral.
            node->offset = Scaling(s).Then(Turning(Q4{q[0], q[1], q[2], q[3]})).Then(Placing(p));
        }
        if (n.contains("visibility")) node->visibility = ReadModelCurve(n["visibility"], Form::Number);
        // Read second, so it wins when both entries are there.
        if (n.contains("visibility_keys")) node->visibility = ReadModelLinearKeys(n["visibility_keys"], Form::Number);
        if (n.contains("roll")) node->roll = ReadModelCurve(n["roll"], Form::Angle);
        if (n.contains("fov")) node->fov = ReadModelCurve(n["fov"], Form::Angle);
        if (n.contains("color")) node->color = ReadModelCurve(n["color"], Form::Point);
        if (n.contains("intensity")) node->intensity = ReadModelCurve(n["intensity"], Form::Number);
        if (n.contains("attenuation"))
            for (int w = 0; w < 2; ++w) node->atten[w] = ReadModelCurve(n["attenuation"][w], Form::Number);
        if (n.contains("parent")) parents[node->name] = n["parent"].get<std::string>();
        if (n.contains("target")) {
            // The target is a node of its own in the same list, found by the node's name plus
            // ".Target". It does not take on the node's parent, only one named in its own entry.
            Node *target = Add(node->name + ".Target", "target");
            const json &t = n["target"];
            if (!t.is_object()) {
                // A target that is no object is a fixed point.
                target->position = ReadModelCurve(t, Form::Point);
            } else {
                if (t.contains("position")) target->position = ReadModelCurve(t["position"], Form::Point);
                if (t.contains("parent")) parents[target->name] = t["parent"].get<std::string>();
            }
            node->target = target;
        }
    }
    // A parent name that matches no node makes at throw, so the scene fails to load rather than
    // losing the link.
    for (const auto &[child, parent] : parents) byName_.at(child)->parent = byName_.at(parent);
}

// Returns null for an unknown name, which Add uses to tell whether to make a node.
Node *Scene::Find(const std::string &name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() ? found->second : nullptr;
}

// For a name already present, the type passed in is ignored. The scene owns its nodes through the
// unique pointers in nodes, while byName_ holds plain pointers to them; these stay good as the
// vector grows, because only the unique pointers move.
Node *Scene::Add(const std::string &name, const std::string &type) {
    if (Node *there = Find(name)) return there;
    auto node = std::make_unique<Node>();
    node->name = name;
    node->type = type;
    // Must come before the move below, which leaves node empty.
    byName_[name] = node.get();
    nodes.push_back(std::move(node));
    return nodes.back().get();
}

M43 Scene::Local(const Node &n, double t) const {
    // A node with this function takes its whole transform from it, and its curves are not read.
    if (n.follows) return n.follows(t);
    const V3 p = CurvePoint(n.position.get(), t, V3{0, 0, 0});
    const std::array<double, 4> r = n.rotation ? n.rotation->At(t) : std::array<double, 4>{0, 0, 0, 1};
    const V3 s = CurvePoint(n.scale.get(), t, V3{1, 1, 1});
    // With row transforms the first one acts first: a scale of 2 and a place of (5, 0, 0) take the
    // point (1, 0, 0) to (7, 0, 0).
    return Scaling(s).Then(Turning(Q4{r[0], r[1], r[2], r[3]})).Then(Placing(p));
}

M43 Scene::World(const Node &n, double t) const {
    // Climbs the parents at the same time t, so the chain must end in a node without one. A root
    // gets the identity.
    const M43 up = n.parent != nullptr ? World(*n.parent, t) : M43{};
    // Past this point the rotation curve and follows are not used: the target decides the turn.
    if (n.target == nullptr) return Local(n, t).Then(up);
    // Placed by its parent, turned in the world toward its target, rolled, then scaled along its own axes:
    // the parent's turn, scale and mirror reach its place alone.
    const V3 eye = up.Apply(n.place ? n.place(t) : CurvePoint(n.position.get(), t, V3{0, 0, 0}));
    // A roll function goes before the roll curve; both are in radians.
    const double roll = n.turnRoll ? n.turnRoll(t) : (n.roll ? n.roll->At(t)[0] : 0.0);
    // LookAt gives only a turn about the origin, so the eye is added after it. The target's place
    // is taken in the world, through its own parents. If the two places coincide, only the roll
    // remains.
    const M43 turn = LookAt(eye, World(*n.target, t).Translation(), roll).Then(Placing(eye));
    return Scaling(CurvePoint(n.scale.get(), t, V3{1, 1, 1})).Then(turn);
}

// The offset acts before the node's own transform and reaches the object alone: World does not
// read it, so children do not inherit it.
M43 Scene::ObjectWorld(const Node &n, double t) const { return n.offset ? n.offset->Then(World(n, t)) : World(n, t); }

// A node without a color curve is white.
V3 Scene::Color(const Node &n, double t) const { return CurvePoint(n.color.get(), t, V3{1, 1, 1}); }

}  // namespace host_model
