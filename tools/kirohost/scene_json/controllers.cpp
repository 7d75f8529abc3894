// The scene loader's controllers: keys and their parameters read and checked, then given to a host
// controller, whose values come from them alone.
#include "scene_json/controllers.h"

#include <cmath>
#include <string>

#include "scene_json/scene_json.h"

namespace kirohost::scene_controllers {

using scene_fields::Field;
using scene_fields::json;

namespace {

// Radians per degree: a key of 90 degrees is stored as about 1.5708. Limits on angles are checked
// in degrees, before this factor is applied.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The classes of each interpolation for a channel (0: the channel has none of that kind).
struct ChannelClasses {
    // The braced returns of ClassesOf fill these members by position, so a change of their order
    // must be made there too.
    unsigned long linear, tcb, bezier;
    SClass_ID superClass;
    int components;
};

// A channel's classes, super class and number of components are kept together here, so
// ReadController, ReadLinearKeys and ReadTangent agree on them. A new channel needs a case here
// and in ReadValue.
ChannelClasses ClassesOf(Channel channel) {
    switch (channel) {
    case Channel::Position:
        return {LININTERP_POSITION_CLASS_ID, TCBINTERP_POSITION_CLASS_ID, HYBRIDINTERP_POSITION_CLASS_ID,
                CTRL_POSITION_CLASS_ID, 3};
    case Channel::Rotation:
        // The 0 in the Bezier place is what ReadController tests to refuse a "bezier" rotation
        // before a controller is made.
        return {LININTERP_ROTATION_CLASS_ID, TCBINTERP_ROTATION_CLASS_ID, 0, CTRL_ROTATION_CLASS_ID, 4};
    case Channel::Scale:
        return {LININTERP_SCALE_CLASS_ID, TCBINTERP_SCALE_CLASS_ID, HYBRIDINTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID,
                3};
    case Channel::Colour:
        return {LININTERP_POINT3_CLASS_ID, TCBINTERP_POINT3_CLASS_ID, HYBRIDINTERP_COLOR_CLASS_ID, CTRL_POINT3_CLASS_ID,
                3};
    case Channel::Float:
    case Channel::Angle:
    case Channel::Visibility:
        return {LININTERP_FLOAT_CLASS_ID, TCBINTERP_FLOAT_CLASS_ID, HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID,
                1};
    }
    // Reached only by a value outside the enumerators; it gives zeros throughout.
    return {};
}

// The factor from the file's unit to the host's.
double UnitOf(Channel channel) { return channel == Channel::Angle ? kDegrees : 1.0; }

// A key's value in the channel's form, into key.value.
void ReadValue(const Field &f, Channel channel, HostKey &key) {
    // Each case checks range and form through Field, so a bad value leaves by exception before the
    // key is added to a controller.
    switch (channel) {
    case Channel::Position: {
        const Point3 p = f.Vector();
        key.value[0] = p.x;
        key.value[1] = p.y;
        key.value[2] = p.z;
        break;
    }
    case Channel::Scale: {
        const Point3 p = f.Vector(1e4);
        // The product of the three is tested, so one zero component is enough to fail, and so are
        // three tiny ones: 1e-5 each gives 1e-15 and is refused, 0.001 each gives 1e-9 and passes.
        // The absolute value lets a mirroring scale such as [-1, 1, 1] through. The first factor
        // is widened so that the product is taken in double.
        if (std::fabs(double(p.x) * p.y * p.z) < 1e-12) f.Fail("a scale may not be zero");
        key.value[0] = p.x;
        key.value[1] = p.y;
        key.value[2] = p.z;
        break;
    }
    case Channel::Colour: {
        // A colour key may lie outside 0 to 1, as far as 1e4 either way, whereas a constant colour
        // read by Field::Colour may not.
        const Point3 p = f.Vector(1e4);
        key.value[0] = p.x;
        key.value[1] = p.y;
        key.value[2] = p.z;
        break;
    }
    case Channel::Rotation: {
        // The quaternion comes back normalised, so the stored key may differ from the file's
        // numbers: [0, 0, 0, 2] is kept as [0, 0, 0, 1].
        const Quat q = f.Rotation();
        key.value[0] = q.x;
        key.value[1] = q.y;
        key.value[2] = q.z;
        key.value[3] = q.w;
        break;
    }
    case Channel::Angle: key.value[0] = float(f.Number(-1e6, 1e6) * kDegrees); break;
    case Channel::Float:
    case Channel::Visibility: key.value[0] = float(f.Number(-1e7, 1e7)); break;
    }
}

// A Bezier key's side: a tangent type by name, or the slope (per tick) of a custom tangent.
void ReadTangent(const Field &f, Channel channel, BezierTangent &type, float slope[3]) {
    if (f.IsString()) {
        // In the order of the words given to Choice, whose result is the index into this table;
        // the two lists must change together.
        const BezierTangent types[] = {BezierTangent::Smooth, BezierTangent::Linear, BezierTangent::Flat,
                                       BezierTangent::Step};
        type = types[f.Choice({"smooth", "linear", "flat", "step"})];
        return;
    }
    type = BezierTangent::Custom;
    const int components = ClassesOf(channel).components;
    if (components == 1) {
        // An angle's slope is in degrees per tick in the file and is converted like its value, so
        // that both are in radians.
        slope[0] = float(f.Number(-1e7, 1e7) * UnitOf(channel));
        return;
    }
    const Point3 p = f.Vector();
    slope[0] = p.x;
    slope[1] = p.y;
    slope[2] = p.z;
}

int ReadOutOfRange(const Field &f) {
    // Matched by position to the words below: "ping_pong" is index 3 and gives ORT_OSCILLATE.
    static const int types[] = {ORT_CONSTANT, ORT_CYCLE,    ORT_LOOP,           ORT_OSCILLATE,
                                ORT_LINEAR,   ORT_IDENTITY, ORT_RELATIVE_REPEAT};
    return types[f.Choice({"constant", "cycle", "loop", "ping_pong", "linear", "identity", "relative_repeat"})];
}

// Key times must increase.
void CheckTime(const Field &f, const Control &control, TimeValue time) {
    // The new time is compared with the last key already in the control, so this must run before
    // AddKey. Equal times fail as well: of 0, 160, 160 the third is refused. The first key has
    // nothing to be compared with.
    if (control.NumKeys() > 0 && time <= control.GetKeyTime(control.NumKeys() - 1)) f.Fail("key times must increase");
}

// The keys here are bare times, not objects, and no value is read for them. Without "keys" the
// controller is returned with none added.
std::unique_ptr<Control> ReadOnOff(const Field &f) {
    // Narrower than the check in ReadController: "before" or "x" passes there but is an unknown
    // field for this type.
    f.Object({"type", "keys", "start"});
    auto control = std::make_unique<Control>(BOOLCNTRL_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    if (f.Has("start")) control->SetOnOffStart(f["start"].Boolean());
    if (f.Has("keys")) {
        const Field keys = f["keys"];
        keys.Array(kMaxKeys);
        for (size_t i = 0; i < keys.Size(); ++i) {
            HostKey key;
            key.time = keys[i].Time();
            CheckTime(keys[i], *control, key.time);
            control->AddKey(key);
        }
    }
    return control;
}

std::unique_ptr<Control> ReadEuler(const Field &f) {
    f.Object({"type", "x", "y", "z"});
    auto control = std::make_unique<Control>(Class_ID(EULER_CONTROL_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    const char *axes[] = {"x", "y", "z"};
    for (int a = 0; a < 3; ++a) {
        // A missing axis is skipped, and no controller is set for it here.
        if (!f.Has(axes[a])) continue;
        const Field axis = f[axes[a]];
        // Each axis is read by ReadController as an angle, so it may be linear, TCB or Bezier. A
        // nested "euler" or "on_off" is refused there, since the channel is neither a rotation nor
        // a visibility.
        std::unique_ptr<Control> angle = ControllerIfAny(axis, Channel::Angle);
        if (!angle) {
            // A plain number still needs a controller for its axis, so it becomes a Bezier float
            // one holding the constant in radians.
            angle = std::make_unique<Control>(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
            angle->SetConstant(float(axis.Number(-1e6, 1e6) * kDegrees));
        }
        // release() gives up ownership here, so this function no longer frees the axis controller.
        control->SetAxisController(a, angle.release());
    }
    return control;
}

}  // namespace

std::unique_ptr<Control> ReadController(const Field &f, Channel channel) {
    // First the fields of all types together, so that a misspelt one is named before the type is
    // looked at. Each type then checks again with its own shorter list.
    f.Object({"type", "keys", "before", "after", "start", "x", "y", "z"});
    if (!f.Has("type")) f.Fail("a controller needs its type");
    const Field typeField = f["type"];
    const size_t type = typeField.Choice({"linear", "tcb", "bezier", "on_off", "euler"});
    // The numbers follow the words above: 0 linear, 1 tcb, 2 bezier, 3 on_off, 4 euler. The last
    // two have their own readers and return early, so the code below handles 0 to 2.
    if (type == 3) {
        if (channel != Channel::Visibility) typeField.Fail("only a visibility track takes an on/off controller");
        return ReadOnOff(f);
    }
    if (type == 4) {
        if (channel != Channel::Rotation) typeField.Fail("only a rotation takes an Euler controller");
        return ReadEuler(f);
    }
    f.Object({"type", "keys", "before", "after"});
    const ChannelClasses classes = ClassesOf(channel);
    const unsigned long classA = type == 0 ? classes.linear : (type == 1 ? classes.tcb : classes.bezier);
    if (classA == 0) typeField.Fail("a rotation has no Bezier controller: an \"euler\" one turns by Bezier angles");
    auto control = std::make_unique<Control>(Class_ID(classA, 0), classes.superClass);
    if (f.Has("before")) control->SetORT(ReadOutOfRange(f["before"]), ORT_BEFORE);
    if (f.Has("after")) control->SetORT(ReadOutOfRange(f["after"]), ORT_AFTER);
    if (!f.Has("keys")) f.Fail("a controller needs its keys (an empty list holds the channel's neutral value)");
    const Field keys = f["keys"];
    // No least length is given, so an empty list passes and yields a controller without keys.
    keys.Array(kMaxKeys);
    for (size_t i = 0; i < keys.Size(); ++i) {
        const Field k = keys[i];
        // The fields allowed depend on the type, so a tangent on a linear key or a tension on a
        // Bezier key is an error rather than ignored.
        if (type == 0) k.Object({"t", "value"});
        if (type == 1) k.Object({"t", "value", "tension", "continuity", "bias", "ease_in", "ease_out"});
        if (type == 2) k.Object({"t", "value", "in", "out"});
        if (!k.Has("t")) k.Fail("a key needs its time t");
        if (!k.Has("value")) k.Fail("a key needs its value");
        HostKey key;
        key.time = k["t"].Time();
        CheckTime(k["t"], *control, key.time);
        ReadValue(k["value"], channel, key);
        // A parameter left out keeps the value a new HostKey starts with.
        if (type == 1) {
            if (k.Has("tension")) key.tens = float(k["tension"].Number(-1, 1));
            if (k.Has("continuity")) key.cont = float(k["continuity"].Number(-1, 1));
            if (k.Has("bias")) key.bias = float(k["bias"].Number(-1, 1));
            if (k.Has("ease_in")) key.easeIn = float(k["ease_in"].Number(0, 50));
            if (k.Has("ease_out")) key.easeOut = float(k["ease_out"].Number(0, 50));
        }
        if (type == 2) {
            if (k.Has("in")) ReadTangent(k["in"], channel, key.inType, key.intan);
            if (k.Has("out")) ReadTangent(k["out"], channel, key.outType, key.outtan);
        }
        // Added once the whole key has been read; the next turn's CheckTime compares against it.
        control->AddKey(key);
    }
    return control;
}

std::unique_ptr<Control> ReadLinearKeys(const Field &f, Channel channel) {
    f.Array(kMaxKeys, 1);
    const ChannelClasses classes = ClassesOf(channel);
    auto control = std::make_unique<Control>(Class_ID(classes.linear, 0), classes.superClass);
    // The count of numbers after the time: a position key has four entries, as in [160, 1, 2, 3],
    // and a float key two.
    const size_t values = channel == Channel::Rotation ? 4 : static_cast<size_t>(classes.components);
    for (size_t i = 0; i < f.Size(); ++i) {
        const Field k = f[i];
        k.Array(values + 1, values + 1);
        HostKey key;
        key.time = k[0].Time();
        CheckTime(k[0], *control, key.time);
        // A single number already stands in a field of its own, so its pointer is right as it is
        // and needs none of the correction below.
        if (values == 1) {
            ReadValue(k[1], channel, key);
        } else {
            // The values follow the time in the same array: read them as one value of their own.
            json value = json::array();
            for (size_t v = 1; v <= values; ++v) value.push_back(k.value.at(v));
            // The field refers to the local array rather than copying it, so that array must
            // outlive the read. It borrows the key's pointer, which makes component errors count
            // from 0 instead of 1.
            const Field whole{value, k.pointer};
            try {
                ReadValue(whole, channel, key);
            } catch (scene_fields::SchemaError &e) {
                // A component's pointer counts from the time, one further on.
                const size_t slash = e.pointer.rfind('/');
                // Only a pointer longer than the key's own names a component. A fault of the whole
                // value, such as a zero scale, carries the key's pointer and is left alone.
                if (slash != std::string::npos && slash + 1 < e.pointer.size() && e.pointer.size() > k.pointer.size()) {
                    const size_t index = std::stoul(e.pointer.substr(slash + 1));
                    // For a bad y of key 5 the pointer ends in /5/1, and becomes /5/2, its true
                    // place after the time.
                    e.pointer = k.pointer + "/" + std::to_string(index + 1);
                }
                // The error was caught by reference, so the rethrow carries the corrected pointer.
                throw;
            }
        }
        control->AddKey(key);
    }
    return control;
}

}  // namespace kirohost::scene_controllers
