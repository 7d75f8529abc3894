// The stand-in host against an independent model of its guide: scene files with every node kind and every
// controller kind the format offers (position, rotation and scale channels of each type, Euler, TCB, Bezier
// and linear keys with every out-of-range type, look-at with still, moving and linked targets and rolls,
// Biped parts, links, mirrors by parts and by matrix, object offsets) are built by the loader, and each node's
// GetNodeTM and object transform, visibility, field of view and light values agree with the model at every
// frame of ranges that start before, at and after 0; and every validity interval the stand-in reports holds
// what it says: the value is the same at every tick inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <genlight.h>

#include <nlohmann/json.hpp>

#include "host_model/host_model.h"
#include "host_tree.h"
#include "sample_scene.h"
#include "scene_json/scene_json.h"

namespace {

using json = nlohmann::json;
using host_model::M43;

json Key(int t, json value) { return json{{"t", t}, {"value", std::move(value)}}; }

// Key times spaced unevenly, before and after 0.
const int kTimes[] = {-400, 800, 2000, 3100};

const char *const kOutOfRange[] = {"constant", "cycle", "loop", "ping_pong", "linear", "relative_repeat", "identity"};

// A controller of the given type through values, with the out-of-range types of its index, and the
// parameters each type takes varied from key to key.
json Controller(const std::string &type, const std::vector<json> &values, size_t index) {
    json keys = json::array();
    for (size_t i = 0; i < values.size(); ++i) {
        json k = Key(kTimes[i], values[i]);
        if (type == "tcb") {
            const double p[] = {0.0, 0.5, -0.6, 0.3};
            k["tension"] = p[(i + index) % 4];
            k["continuity"] = p[(i + index + 1) % 4];
            k["bias"] = p[(i + index + 2) % 4];
            if ((i + index) % 3 == 1) k["ease_in"] = 20 + 10 * static_cast<double>(i);
            if ((i + index) % 3 != 0) k["ease_out"] = 35;
        }
        if (type == "bezier") {
            const char *tangents[] = {"smooth", "linear", "flat", "step", "custom"};
            auto tangent = [&](size_t which) -> json {
                const std::string t = tangents[which % 5];
                if (t != "custom") return t;
                if (values[i].is_number()) return 0.004 * (static_cast<double>(which % 3) - 1.0);
                return json{0.01, -0.02, 0.005};
            };
            k["in"] = tangent(i + index);
            k["out"] = tangent(i + 2 * index + 1);
        }
        keys.push_back(k);
    }
    json c{{"type", type}, {"keys", keys}};
    c["before"] = kOutOfRange[index % 7];
    c["after"] = kOutOfRange[(index * 3 + 1) % 7];
    return c;
}

// A controller that holds still between its middle keys: values a, then b at four keys, then c, with the
// parameters of its type (step and flat tangents for Bezier keys), and the out-of-range types of its index.
json Plateau(const std::string &type, const json &a, const json &b, const json &c, size_t index) {
    const int times[] = {-400, 400, 1200, 2000, 2800, 3600};
    json keys = json::array();
    for (int i = 0; i < 6; ++i) {
        json k = Key(times[i], i == 0 ? a : (i == 5 ? c : b));
        if (type == "tcb") {
            k["continuity"] = i == 4 ? -1.0 : 0.2;
            k["ease_out"] = i == 1 ? 30 : 0;
        }
        if (type == "bezier") {
            const char *sides[] = {"smooth", "step", "flat", "smooth", "linear", "step"};
            k["in"] = sides[(static_cast<size_t>(i) + index) % 6];
            k["out"] = sides[(static_cast<size_t>(i) + 2 * index) % 6];
        }
        keys.push_back(k);
    }
    return json{
        {"type", type}, {"keys", keys}, {"before", kOutOfRange[index % 7]}, {"after", kOutOfRange[(index + 3) % 7]}};
}

json Quaternion(double ax, double ay, double az, double degrees) {
    const double n = std::sqrt(ax * ax + ay * ay + az * az), h = degrees * host_model::kRadiansPerDegree / 2;
    return json{ax / n * std::sin(h), ay / n * std::sin(h), az / n * std::sin(h), std::cos(h)};
}

// Every channel kind, each in turn on one node; nodes of every kind, some under others.
std::string BigScene(int start, int end) {
    const std::vector<json> places = {json{0, 0, 0}, json{30, -10, 5}, json{10, 20, -5}, json{40, 0, 10}};
    const std::vector<json> sizes = {json{1, 1, 1}, json{2, 0.5, 1}, json{-1, 1.5, 1}, json{1, -2, -0.5}};
    // Turns with a key written with the far sign, and a turn of more than half a turn between keys.
    const std::vector<json> turns = {Quaternion(0, 0, 1, 0), Quaternion(1, 1, 0, 80), Quaternion(0, 1, 2, 200),
                                     Quaternion(1, 0, 0, -30)};
    std::vector<json> farSign = turns;
    for (auto &c : farSign[2]) c = -c.get<double>();
    const std::vector<json> angles = {json(0), json(45), json(-30), json(120)};

    json nodes = json::array();
    const char *kinds[] = {"mesh",       "dummy",      "bone",      "bone_object",
                           "biped_body", "biped_part", "footsteps", "footprints"};
    const char *types[] = {"linear", "tcb", "bezier"};
    size_t index = 0;
    auto add = [&](json node) {
        node["name"] = "N" + std::to_string(nodes.size());
        if (node["type"] == "mesh" && !node.contains("vertices")) {
            node["vertices"] = json{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            node["faces"] = json{{0, 1, 2}};
        }
        nodes.push_back(node);
        return nodes.back()["name"].get<std::string>();
    };
    // Each position, scale and rotation controller type with each out-of-range pair, on nodes of each kind.
    for (int round = 0; round < 7; ++round) {
        for (int t = 0; t < 3; ++t, ++index) {
            json node{{"type", kinds[index % 8]}};
            node["position"] = Controller(types[t], places, index);
            node["scale"] = Controller(types[(t + 1) % 3], sizes, index + 2);
            if (t < 2) {
                node["rotation"] = Controller(types[t], round % 2 == 0 ? turns : farSign, index + 4);
            } else {
                // Euler: one axis of each float type, the others constant or absent.
                node["rotation"] = json{{"type", "euler"},
                                        {"x", Controller(types[round % 3], angles, index)},
                                        {"y", 10.0 * round},
                                        {"z", Controller(types[(round + 1) % 3], angles, index + 1)}};
            }
            if (round >= 3) node["parent"] = "N" + std::to_string(nodes.size() - 5);
            add(node);
        }
    }
    // Constants: mirrors by parts on one, two and three axes, turned, with and without an animated turn.
    const json mirrors[] = {json{-1, 1, 1}, json{1, -1, -1}, json{-1, -1, -1}, json{2, -1, 0.5}};
    for (size_t m = 0; m < 4; ++m) {
        json node{{"type", m % 2 ? "dummy" : "mesh"},
                  {"position", json{5.0 * m, 2, 1}},
                  {"scale", mirrors[m]},
                  {"rotation", m < 2 ? Quaternion(1, 2, 3, 50) : Controller("linear", turns, m)}};
        const std::string name = add(node);
        add(json{{"type", "mesh"},
                 {"parent", name},
                 {"position", json{1, 2, 3}},
                 {"rotation", Quaternion(0, 0, 1, 30)},
                 {"object_offset",
                  {{"position", json{0, 0, 4}}, {"rotation", Quaternion(1, 0, 0, 90)}, {"scale", json{1, 2, 1}}}}});
    }
    // Controllers that hold still between keys, with one key, and with none.
    for (size_t p = 0; p < 6; ++p) {
        const std::string type = types[p % 3];
        json node{{"type", kinds[p % 8]},
                  {"position", Plateau(type, places[0], places[1], places[2], p)},
                  {"scale", Plateau(type, sizes[1], sizes[0], sizes[2], p + 1)},
                  {"visibility", Plateau(type, json(1), json(0.5), json(-1), p + 2)}};
        if (p % 3 != 2) {
            // The held turn written with either sign from key to key: the same turn.
            node["rotation"] = Plateau(type, turns[1], turns[2], turns[0], p + 3);
            for (size_t k = 2; p % 2 == 1 && k < 5; k += 2)
                for (auto &c : node["rotation"]["keys"][k]["value"]) c = -c.get<double>();
        }
        if (p % 3 == 2)
            node["rotation"] =
                json{{"type", "euler"}, {"y", Plateau(types[p % 2], angles[1], angles[2], angles[3], p)}};
        add(node);
    }
    add(json{{"type", "dummy"},
             {"position", json{{"type", "tcb"}, {"keys", json{Key(800, json{1, 2, 3})}}, {"after", "cycle"}}},
             {"rotation", json{{"type", "linear"}, {"keys", json::array()}}},
             {"scale", json{{"type", "bezier"}, {"keys", json::array()}}}});
    // Keys a tick apart, and the ends of tension, continuity and bias.
    for (size_t e = 0; e < 3; ++e) {
        json keys = json::array();
        const int times[] = {-1, 0, 1, 960};
        const double edges[] = {1.0, -1.0, 1.0, -1.0};
        for (int i = 0; i < 4; ++i) {
            json k = Key(times[i], places[static_cast<size_t>(i)]);
            if (e == 1) k["tension"] = edges[i], k["continuity"] = edges[(i + 1) % 4], k["bias"] = edges[(i + 2) % 4];
            if (e == 2) k["in"] = "linear", k["out"] = i == 1 ? json{2, -1, 0.5} : json("smooth");
            keys.push_back(k);
        }
        add(json{{"type", "dummy"},
                 {"position", {{"type", types[e]}, {"keys", keys}, {"before", "linear"}, {"after", "ping_pong"}}}});
    }
    // The older keys form, and a visibility of each kind.
    add(json{{"type", "mesh"},
             {"keys",
              {{"position", json{{-800, 0, 0, 0}, {1600, 10, 0, 0}}},
               {"rotation", json{{0, 0, 0, 0, 1}, {3200, 0, 0, 1, 0}}}}},
             {"visibility_keys", json{{0, 1}, {2400, -1}}}});
    add(json{{"type", "mesh"}, {"visibility", Controller("bezier", {json(1), json(0), json(0.5), json(-1)}, 3)}});
    add(json{{"type", "mesh"},
             {"visibility", json{{"type", "on_off"}, {"keys", json{-200, 1000, 2600}}, {"start", false}}}});
    add(json{{"type", "mesh"}, {"visibility", 0.25}});
    // Cameras and lights looking at targets: still, moving, under a moving node; eyes that move; rolls.
    const std::string carrier = add(json{{"type", "dummy"},
                                         {"position", Controller("linear", places, 5)},
                                         {"rotation", Controller("tcb", turns, 2)},
                                         {"scale", json{1, -1, 2}}});
    add(json{{"type", "camera"}, {"position", json{0, -100, 20}}, {"target", json{0, 0, 0}}, {"fov", 50}});
    add(json{{"type", "camera"},
             {"position", Controller("bezier", places, 1)},
             {"target", {{"position", Controller("tcb", places, 6)}}},
             {"fov", Controller("tcb", {json(40), json(60), json(30), json(70)}, 2)},
             {"roll", Controller("linear", angles, 4)}});
    add(json{{"type", "camera"},
             {"parent", carrier},
             {"position", json{0, 30, 5}},
             {"target", {{"position", json{10, 0, 0}}, {"parent", carrier}}},
             {"roll", 25},
             {"scale", json{1, 1, 2}}});
    add(json{{"type", "camera"},
             {"position", json{0, -50, 0}},
             {"target", {{"position", json{0, 5, 0}}, {"parent", "N3"}}},
             {"roll", Controller("bezier", angles, 5)}});
    add(json{{"type", "camera"}, {"position", json{3, 4, 60}}, {"target", json{3, 4, 0}}});
    add(json{{"type", "camera"}, {"position", json{3, 4, 0}}, {"target", json{3, 4, 50}}});
    add(json{
        {"type", "camera"}, {"rotation", Controller("linear", turns, 1)}, {"fov", Controller("linear", angles, 0)}});
    const std::string spot =
        add(json{{"type", "light"},
                 {"light", "spot"},
                 {"position", json{20, 20, 40}},
                 {"target", {{"position", Controller("linear", places, 3)}}},
                 {"color", Controller("tcb", {json{1, 1, 1}, json{1, 0.5, 0}, json{0, 1, 0}, json{0.2, 0.2, 1}}, 1)},
                 {"intensity", Controller("bezier", {json(1), json(2), json(0.5), json(1)}, 2)},
                 {"attenuation", json{10, Controller("linear", {json(100), json(200), json(150), json(300)}, 0)}}});
    add(json{{"type", "mesh"}, {"parent", spot}, {"position", json{0, 0, -10}}});
    add(json{{"type", "light"},
             {"light", "directional"},
             {"rotation", Controller("tcb", turns, 3)},
             {"color", Controller("bezier", {json{1, 0, 0}, json{0, 1, 0}, json{0, 0, 1}, json{1, 1, 1}}, 4)}});
    add(json{{"type", "light"}, {"position", Controller("tcb", places, 0)}, {"parent", carrier}, {"intensity", 1.5}});
    // A light of linear colour and multiplier, TCB attenuation; a camera whose look-at scales and rolls by TCB keys,
    // with its geometry offset from its pivot.
    add(json{{"type", "light"},
             {"position", json{-10, 0, 30}},
             {"color", Controller("linear", {json{1, 1, 1}, json{0.5, 0, 1}, json{0, 1, 0.25}, json{2, 0.5, 0}}, 5)},
             {"intensity", Controller("linear", {json(0.5), json(1.5), json(-1), json(2)}, 6)},
             {"attenuation", json{Controller("tcb", {json(5), json(20), json(10), json(40)}, 3),
                                  Controller("bezier", {json(50), json(80), json(60), json(90)}, 4)}}});
    const std::string stretched =
        add(json{{"type", "camera"},
                 {"parent", carrier},
                 {"position", Controller("tcb", places, 4)},
                 {"target", json{5, 5, 5}},
                 {"scale", Controller("tcb", sizes, 5)},
                 {"roll", Controller("tcb", angles, 6)},
                 {"object_offset",
                  {{"position", json{1, -2, 3}}, {"rotation", Quaternion(1, 1, 0, 60)}, {"scale", json{1, -1, 2}}}}});
    add(json{{"type", "dummy"},
             {"parent", stretched},
             {"position", json{2, 3, -10}},
             {"rotation", Quaternion(0, 1, 0, 40)}});
    json scene{{"ticks_per_frame", 160}, {"range", json{start, end}}, {"nodes", nodes}};
    return scene.dump();
}

// A scene text built by the loader and read by the model, compared over the range [first, last].
class ModelCheck : public ::testing::Test {
protected:
    void Build(const std::string &sceneText, const std::string &folder, int rangeFirst, int rangeLast) {
        text = sceneText;
        first = rangeFirst;
        last = rangeLast;
        kirohost::SceneSummary summary;
        const auto error = kirohost::BuildSceneFromText(text, "model.json", folder, host, summary);
        ASSERT_FALSE(error.has_value()) << error->Text();
        model = std::make_unique<host_model::Scene>(text);
    }

    // The ticks compared: every frame of the range, and ticks between frames.
    std::vector<TimeValue> Times() const {
        std::vector<TimeValue> times;
        for (TimeValue t = first; t <= last; t += 160) times.push_back(t);
        for (TimeValue t = first + 37; t <= last; t += 531) times.push_back(t);
        return times;
    }

    // One failure a node is enough to tell: the first row that differs.
    static bool ExpectTransform(const Matrix3 &host, const M43 &want, double tolerance, const std::string &what) {
        for (int r = 0; r < 4; ++r) {
            const Point3 row = host.GetRow(r);
            for (int c = 0; c < 3; ++c) {
                if (std::fabs(row[c] - want.m[r][c]) <= tolerance * (r == 3 ? 1.0 + std::fabs(want.m[r][c]) : 1.0))
                    continue;
                ADD_FAILURE() << what << " row " << r << ": host (" << row.x << ", " << row.y << ", " << row.z
                              << "), model (" << want.m[r][0] << ", " << want.m[r][1] << ", " << want.m[r][2] << ")";
                return false;
            }
        }
        return true;
    }

    // Every tick of valid inside the window gives exactly what t gave; each interval is walked once.
    template <typename Read>
    void ExpectHolds(const std::string &what, TimeValue t, const Interval &valid, Read read) {
        ASSERT_TRUE(valid.InInterval(t)) << what << " at " << t << " holds over [" << valid.Start() << ", "
                                         << valid.End() << "]";
        const auto key = std::make_tuple(what, valid.Start(), valid.End());
        if (!walked.insert(key).second) return;
        const TimeValue from = std::max<TimeValue>(valid.Start(), first - 800);
        const TimeValue to = std::min<TimeValue>(valid.End(), last + 800);
        const auto at = read(t);
        for (TimeValue u = from; u <= to; ++u) {
            ASSERT_TRUE(read(u) == at) << what << " holds over [" << valid.Start() << ", " << valid.End() << "] at "
                                       << t << " but differs at " << u;
        }
    }

    void CheckNodeTransforms();
    void CheckChannels();

    std::string text;
    int first = 0, last = 0;
    kiro::testing::HostScene host;
    std::unique_ptr<host_model::Scene> model;
    std::set<std::tuple<std::string, TimeValue, TimeValue>> walked;
};

class SceneModelTest : public ModelCheck, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        Build(BigScene(GetParam().first, GetParam().second), "/scenes", GetParam().first, GetParam().second);
    }
};

struct Rows {
    Matrix3 m;
    bool operator==(const Rows &o) const { return m.Equals(o.m, 0.0f); }
};

void ModelCheck::CheckNodeTransforms() {
    for (const auto &node : model->nodes) {
        INode *hostNode = FindNode(host.Root(), node->name);
        ASSERT_NE(hostNode, nullptr) << node->name;
        for (TimeValue t : Times()) {
            const std::string what = node->name + " at " + std::to_string(t);
            Interval valid = FOREVER;
            const Matrix3 world = hostNode->GetNodeTM(t, &valid);
            if (!ExpectTransform(world, model->World(*node, t), 2e-4, what) ||
                !ExpectTransform(hostNode->GetObjectTM(t), model->ObjectWorld(*node, t), 2e-4, what + " (object)")) {
                break;
            }
            ExpectHolds(node->name, t, valid, [&](TimeValue u) { return Rows{hostNode->GetNodeTM(u)}; });
            if (HasFailure()) break;
        }
    }
}

// Each channel's own value and validity: the transform's channels, Euler angles, visibility, field of
// view and the light's values.
void ModelCheck::CheckChannels() {
    for (const auto &node : model->nodes) {
        INode *hostNode = FindNode(host.Root(), node->name);
        ASSERT_NE(hostNode, nullptr) << node->name;
        Control *tm = hostNode->GetTMController();
        struct Channel {
            const char *name;
            Control *control;
            const host_model::Curve *curve;
        };
        std::vector<Channel> channels;
        if (tm != nullptr) {
            channels.push_back({"position", tm->GetPositionController(), node->position.get()});
            channels.push_back({"rotation", tm->GetRotationController(), node->rotation.get()});
            channels.push_back({"scale", tm->GetScaleController(), node->scale.get()});
            channels.push_back({"roll", tm->GetRollController(), node->roll.get()});
            if (Control *r = tm->GetRotationController();
                r != nullptr && node->rotation && node->rotation->type == "euler") {
                const char *axes[] = {"x angle", "y angle", "z angle"};
                for (int a = 0; a < 3; ++a)
                    channels.push_back({axes[a], r->GetAxisController(a), node->rotation->axes[a].get()});
            }
        }
        channels.push_back({"visibility", hostNode->GetVisController(), node->visibility.get()});
        for (const Channel &c : channels) {
            if (c.control == nullptr || c.curve == nullptr) continue;
            for (TimeValue t : Times()) {
                const std::string what = node->name + " " + c.name;
                const std::array<double, 4> want = c.curve->At(t);
                Interval valid = FOREVER;
                double got[4] = {0, 0, 0, 0};
                if (c.curve->form == host_model::Form::Rotation) {
                    Quat q;
                    c.control->GetValue(t, &q, valid);
                    const double sign = q.x * want[0] + q.y * want[1] + q.z * want[2] + q.w * want[3] < 0 ? -1.0 : 1.0;
                    got[0] = sign * q.x, got[1] = sign * q.y, got[2] = sign * q.z, got[3] = sign * q.w;
                } else if (c.curve->Dims() == 3) {
                    Point3 p;
                    c.control->GetValue(t, &p, valid);
                    got[0] = p.x, got[1] = p.y, got[2] = p.z;
                } else {
                    float f = 0.0f;
                    c.control->GetValue(t, &f, valid);
                    got[0] = f;
                }
                bool same = true;
                for (int k = 0; k < c.curve->Dims(); ++k)
                    same = same && std::fabs(got[k] - want[k]) <= 1e-4 * (1.0 + std::fabs(want[k]));
                if (!same) {
                    ADD_FAILURE() << what << " at " << t << ": host (" << got[0] << ", " << got[1] << ", " << got[2]
                                  << ", " << got[3] << "), model (" << want[0] << ", " << want[1] << ", " << want[2]
                                  << ", " << want[3] << ")";
                    break;
                }
                // A rotation holds as a turn: q and -q are one (a held turn may be written with either sign).
                const bool turn = c.curve->form == host_model::Form::Rotation;
                ExpectHolds(what, t, valid, [&](TimeValue u) {
                    Interval ignored = FOREVER;
                    std::array<float, 4> v{0, 0, 0, 0};
                    c.control->GetValue(u, v.data(), ignored);
                    const bool negative =
                        v[3] < 0 || (v[3] == 0 && (v[2] < 0 || (v[2] == 0 && (v[1] < 0 || (v[1] == 0 && v[0] < 0)))));
                    if (turn && negative)
                        for (float &x : v) x = -x;
                    return v;
                });
            }
        }
        // Visibility, field of view and the light's state, each with the validity its evaluation reports.
        for (TimeValue t : Times()) {
            const std::string what = node->name + " at " + std::to_string(t);
            Interval visible = FOREVER;
            const float visibility = hostNode->GetVisibility(t, &visible);
            EXPECT_NEAR(visibility, node->visibility ? node->visibility->At(t)[0] : 1.0, 1e-5) << what << " visibility";
            ExpectHolds(node->name + " visibility", t, visible,
                        [&](TimeValue u) { return hostNode->GetVisibility(u); });
            Object *object = hostNode->GetObjectRef();
            if (node->type == "camera") {
                auto *camera = static_cast<GenCamera *>(object);
                Interval valid = FOREVER;
                CameraState state;
                camera->EvalCameraState(t, valid, &state);
                EXPECT_NEAR(state.fov, node->fov ? node->fov->At(t)[0] : 0.785398, 1e-5) << what << " fov";
                ExpectHolds(node->name + " fov", t, valid, [&](TimeValue u) {
                    Interval ignored = FOREVER;
                    CameraState s;
                    camera->EvalCameraState(u, ignored, &s);
                    return s.fov;
                });
            } else if (node->type == "light") {
                auto *light = static_cast<GenLight *>(object);
                Interval valid = FOREVER;
                LightState state;
                light->EvalLightState(t, valid, &state);
                const std::array<double, 4> color =
                    node->color ? node->color->At(t) : std::array<double, 4>{1, 1, 1, 0};
                EXPECT_NEAR(state.color.r, color[0], 1e-5) << what << " red";
                EXPECT_NEAR(state.color.g, color[1], 1e-5) << what << " green";
                EXPECT_NEAR(state.color.b, color[2], 1e-5) << what << " blue";
                EXPECT_NEAR(state.intens, node->intensity ? node->intensity->At(t)[0] : 1.0, 1e-5)
                    << what << " multiplier";
                if (node->atten[0]) {
                    EXPECT_NEAR(state.attenStart, node->atten[0]->At(t)[0], 1e-3) << what << " attenuation start";
                }
                if (node->atten[1]) {
                    EXPECT_NEAR(state.attenEnd, node->atten[1]->At(t)[0], 1e-3) << what << " attenuation end";
                }
                ExpectHolds(node->name + " light", t, valid, [&](TimeValue u) {
                    Interval ignored = FOREVER;
                    LightState s;
                    light->EvalLightState(u, ignored, &s);
                    return std::array<float, 6>{s.color.r, s.color.g, s.color.b, s.intens, s.attenStart, s.attenEnd};
                });
            }
        }
    }
}

TEST_P(SceneModelTest, NodeTransformsAgreeWithTheModelAndHoldWhereTheySay) { CheckNodeTransforms(); }

TEST_P(SceneModelTest, ChannelsAgreeWithTheModelAndHoldWhereTheySay) { CheckChannels(); }

INSTANTIATE_TEST_SUITE_P(Ranges, SceneModelTest,
                         ::testing::Values(std::make_pair(-800, 4800), std::make_pair(0, 4800),
                                           std::make_pair(1600, 6400)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>> &info) {
                             const auto tick = [](int t) {
                                 return t < 0 ? "minus" + std::to_string(-t) : std::to_string(t);
                             };
                             return "from_" + tick(info.param.first) + "_to_" + tick(info.param.second);
                         });

// The sample and the names of the example scenes.
std::vector<std::string> ExampleScenes() {
    std::vector<std::string> names{"sample"};
    for (const auto &entry : std::filesystem::directory_iterator(std::string(KIRO_SOURCE_DIR) + "/examples/scenes")) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin() + 1, names.end());
    return names;
}

// The scenes users start from, the sample and every example scene, played by the stand-in as the model
// plays them, at every frame of each scene's own range; a missing bitmap leaves a map without image and
// changes no transform.
class ExampleSceneModelTest : public ModelCheck, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        const std::string folder = std::string(KIRO_SOURCE_DIR) + "/examples/scenes";
        std::string sceneText;
        if (GetParam() == "sample") {
            sceneText = kirohost::SampleSceneText(kirohost::kSampleBitmapName);
        } else {
            std::ifstream in(folder + "/" + GetParam() + ".json");
            ASSERT_TRUE(in) << GetParam();
            sceneText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const json doc = json::parse(sceneText);
        const json range = doc.value("range", json{0, 4800});
        Build(sceneText, folder, range[0].get<int>(), range[1].get<int>());
    }
};

TEST_P(ExampleSceneModelTest, NodeTransformsAgreeWithTheModelAndHoldWhereTheySay) { CheckNodeTransforms(); }

TEST_P(ExampleSceneModelTest, ChannelsAgreeWithTheModelAndHoldWhereTheySay) { CheckChannels(); }

INSTANTIATE_TEST_SUITE_P(Scenes, ExampleSceneModelTest, ::testing::ValuesIn(ExampleScenes()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// Mirrors set by matrix, as the host's own controllers take a transform given so: a matrix of negative
// determinant is a mirror on every axis with a half turn (its decomposition's), and a controller that
// animates the turn keeps that mirror. The model decomposes the matrix by hand: Scale(-2, 1, 1) then a turn R
// is the mirror (-2, -1, -1) after the turn of a half turn about x, then R.
TEST(SceneModelMatrices, AMirrorSetByMatrixStaysAMirrorOnEveryAxis) {
    kiro::testing::HostScene host;
    INode *node = host.AddDummy("Mirror");
    const host_model::Q4 r = host_model::Unit({0.2, -0.3, 0.5, 0.8});
    Matrix3 rows;
    const M43 turn = host_model::Turning(r);
    const M43 given = host_model::Scaling({-2, 1, 1}).Then(turn).Then(host_model::Placing({4, 5, 6}));
    for (int i = 0; i < 4; ++i) rows.SetRow(i, Point3(given.m[i][0], given.m[i][1], given.m[i][2]));
    node->SetLocalTM(rows);
    const auto expect = [](const Matrix3 &host, const M43 &want, const std::string &what) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(host.GetRow(i)[j], want.m[i][j], 1e-5) << what << " " << i << " " << j;
    };
    expect(node->GetNodeTM(0), given, "as given");
    // A controller turns the node from no turn to a quarter about z: the mirror on every axis stays.
    auto *rotation = new Control(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    HostKey from, to;
    from.time = 0;
    to.time = 4800;
    const host_model::Q4 quarter = host_model::AxisTurn(2, host_model::kHalfTurn / 2);
    for (int c = 0; c < 4; ++c) to.value[c] = static_cast<float>(quarter[c]);
    rotation->AddKey(from);
    rotation->AddKey(to);
    node->GetTMController()->SetRotationController(rotation);
    for (TimeValue t : {-800, 0, 1600, 4800, 6000}) {
        const double u = std::clamp(t / 4800.0, 0.0, 1.0);
        const M43 want = host_model::Scaling({-2, -1, -1})
                             .Then(host_model::Turning(host_model::AxisTurn(2, u * host_model::kHalfTurn / 2)))
                             .Then(host_model::Placing({4, 5, 6}));
        expect(node->GetNodeTM(t), want, "turned at " + std::to_string(t));
    }
}

}  // namespace
