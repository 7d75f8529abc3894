// The scene loader's controllers: a controller object of a scene file (linear, TCB, Bezier, on/off or
// Euler, with its keys and out-of-range types) built into a host controller of the class the host gives
// such a track.
#pragma once

#include <memory>

#include <control.h>

#include "scene_json/fields.h"

namespace kirohost::scene_controllers {

// What a controller animates, which decides its value's form and its classes.
enum class Channel {
    Position,    // [x, y, z]
    Rotation,    // [x, y, z, w], normalised
    Scale,       // [x, y, z], none of them zero
    Float,       // a number
    Angle,       // a number of degrees, held in radians
    Colour,      // [r, g, b]
    Visibility,  // a number; the on/off controller too
};

// The controller a controller object describes (the object's pointer names what is wrong).
std::unique_ptr<Control> ReadController(const scene_fields::Field &f, Channel channel);

// The older form of keys: [[t, value...], ...] with times increasing, a linear controller through them.
std::unique_ptr<Control> ReadLinearKeys(const scene_fields::Field &f, Channel channel);

// A field that is either a constant (returned through the caller's reader) or a controller object: the
// controller, or null for a constant.
inline std::unique_ptr<Control> ControllerIfAny(const scene_fields::Field &f, Channel channel) {
    return f.IsObject() ? ReadController(f, channel) : nullptr;
}

}  // namespace kirohost::scene_controllers
