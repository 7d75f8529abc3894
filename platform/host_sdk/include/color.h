// Host SDK: colours as three floats, 0 to 1 per channel.
#pragma once

class Color {
public:
    float r, g, b;
    Color() : r(0.0f), g(0.0f), b(0.0f) {}
    Color(float R, float G, float B) : r(R), g(G), b(B) {}
    bool operator==(const Color &c) const { return r == c.r && g == c.g && b == c.b; }
};
