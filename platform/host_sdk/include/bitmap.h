// Host SDK: loaded images with 16 bits per channel, as a bitmap map hands them out.
#pragma once

#include <vector>

#include "maxtypes.h"

// One pixel: red, green, blue and alpha, 0 to 65535 each.
struct BMM_Color_64 {
    WORD r, g, b, a;
};

// An image held by the host; row 0 is the top row.
class HSDK_API Bitmap {
public:
    Bitmap(int width, int height, std::vector<BMM_Color_64> pixels);
    ~Bitmap();

    int Width() const { return width; }
    int Height() const { return height; }
    // Copies count pixels of row y from column x; 1, or 0 when the run leaves the image (nothing copied).
    int GetPixels(int x, int y, int count, BMM_Color_64 *out) const;

private:
    int width;
    int height;
    std::vector<BMM_Color_64> pixels;
};
