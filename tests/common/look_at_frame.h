// The axes the host's look-at controller gives a node, worked in double precision from the host guide's words,
// for the tests' own models of the host.
#pragma once

#include <array>
#include <cmath>

namespace look_at {

using D3 = std::array<double, 3>;

// The rows x, y, z of a node at eye looking at target, rolled by roll radians: z points away from the target,
// x lies level (across the world's z axis and the view) and y = z x x; a target straight above or below keeps
// the world's x axis as x, and a target on the eye leaves the node unturned. The roll then turns x toward y.
inline std::array<D3, 3> Axes(const D3 &eye, const D3 &target, double roll) {
    const D3 d{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    D3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    if (length > 0) {
        z = D3{-d[0] / length, -d[1] / length, -d[2] / length};
        const double level = std::hypot(z[0], z[1]);
        if (d[0] != 0 || d[1] != 0) x = D3{-z[1] / level, z[0] / level, 0};
        y = D3{z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    }
    const double c = std::cos(roll), s = std::sin(roll);
    return {D3{c * x[0] + s * y[0], c * x[1] + s * y[1], c * x[2] + s * y[2]},
            D3{c * y[0] - s * x[0], c * y[1] - s * x[1], c * y[2] - s * x[2]}, z};
}

}  // namespace look_at
