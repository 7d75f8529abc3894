// Host SDK: axis-aligned boxes.
#pragma once

#include "point3.h"

// Grows an axis-aligned box around points. A default box starts inverted, so the first point added
// becomes both corners; += handles all axes together, which lets IsEmpty test x alone.
class Box3 {
public:
    Point3 pmin, pmax;
    Box3() : pmin(1e30f, 1e30f, 1e30f), pmax(-1e30f, -1e30f, -1e30f) {}
    // The corners are kept as given, not sorted: a.x above b.x makes an empty box.
    Box3(const Point3 &a, const Point3 &b) : pmin(a), pmax(b) {}
    int IsEmpty() const { return pmin.x > pmax.x; }
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return pmax - pmin; }
    Box3 &operator+=(const Point3 &p) {
        for (int i = 0; i < 3; ++i) {
            if (p[i] < pmin[i]) pmin[i] = p[i];
            if (p[i] > pmax[i]) pmax[i] = p[i];
        }
        return *this;
    }
};
