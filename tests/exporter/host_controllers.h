// Host controllers for the exporter's fixture scenes, made from their keys as a user keys a track: a
// node moves, and a value changes, only as its controller's keys say.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <control.h>
#include <inode.h>

namespace host_controllers {

inline HostKey FloatKey(TimeValue t, float v) {
    HostKey key;
    key.time = t;
    key.value[0] = v;
    return key;
}

inline HostKey PointKey(TimeValue t, const Point3 &p) {
    HostKey key;
    key.time = t;
    key.value[0] = p.x;
    key.value[1] = p.y;
    key.value[2] = p.z;
    return key;
}

inline HostKey RotationKey(TimeValue t, const Quat &q) {
    HostKey key;
    key.time = t;
    key.value[0] = q.x;
    key.value[1] = q.y;
    key.value[2] = q.z;
    key.value[3] = q.w;
    return key;
}

// A Bezier key that holds its value until the next key.
inline HostKey Step(HostKey key) {
    key.outType = BezierTangent::Step;
    return key;
}

// A Bezier key whose tangents point at its neighbours, so that the curve runs straight between keys.
inline HostKey Straight(HostKey key) {
    key.inType = key.outType = BezierTangent::Linear;
    return key;
}

inline Control *Keyed(Class_ID cid, SClass_ID superClass, const std::vector<HostKey> &keys) {
    auto *control = new Control(cid, superClass);
    for (const HostKey &k : keys) control->AddKey(k);
    return control;
}

// A float controller of the class, its keys laid out as the key interface gives them to the exporter,
// holding the (tick, value) keys.
inline Control *FloatKeys(Class_ID cid, HostKeyLayout layout, const std::vector<std::pair<TimeValue, float>> &keys) {
    auto *control = new Control(cid, CTRL_FLOAT_CLASS_ID);
    control->SetKeyLayout(layout);
    for (const auto &[t, v] : keys) control->AddKey(FloatKey(t, v));
    return control;
}

// The visibility track of a SYNCHRO dummy: Bezier float keys of its marker values.
inline Control *SynchroTrack(const std::vector<std::pair<TimeValue, float>> &keys) {
    return FloatKeys(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), HostKeyLayout::BezierFloat, keys);
}

// The node's transform controller, a PRS made when the node has none.
inline Control *TransformOf(INode *node) {
    if (node->GetTMController() == nullptr) node->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
    return node->GetTMController();
}

// Gives the node the controller for its place or turn (the node owns it); returns the controller.
inline Control *MovesBy(INode *node, Control *position) {
    TransformOf(node)->SetPositionController(position);
    return position;
}
inline Control *TurnsBy(INode *node, Control *rotation) {
    TransformOf(node)->SetRotationController(rotation);
    return rotation;
}

// A Bezier position that holds placeAt(f) from the first tick of frame f to the next frame, for frames 0
// to last, as a track keyed once a frame with step tangents.
inline Control *PlacePerFrame(int last, const std::function<Point3(int)> &placeAt, int ticksPerFrame = 160) {
    std::vector<HostKey> keys;
    for (int f = 0; f <= last; ++f) keys.push_back(Step(PointKey(f * ticksPerFrame, placeAt(f))));
    return Keyed(Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID, keys);
}

// A linear rotation keyed at every frame 0 to last with turnAt(f): at every frame the node shows the key.
inline Control *TurnPerFrame(int last, const std::function<Quat(int)> &turnAt, int ticksPerFrame = 160) {
    std::vector<HostKey> keys;
    for (int f = 0; f <= last; ++f) keys.push_back(RotationKey(f * ticksPerFrame, turnAt(f)));
    return Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID, keys);
}

}  // namespace host_controllers
