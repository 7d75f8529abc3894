// The exporter window's pictures: playback glyphs (black, lit yellow) on the buttons' grey key colour, the
// toolbar's 25 images, the slider's thumb and channel, the grey placeholder and the window's small icon.
#include <cstdlib>

#include "resources/exporter_dialog_template.h"

namespace {

// Fills caller-supplied buffers of 32-bit pixels, stored row after row without padding, with
// simple drawn shapes and flat colours. The button painters ask a per-pixel glyph test and choose
// between the glyph colour and the key grey, while the others compute their colour directly. The
// functions after the anonymous namespace only forward to these helpers and share one signature,
// which lets a resource table hold them as function pointers. No state is kept between calls, so
// they may run in any order.
constexpr uint32_t kKeyGrey = 0x00C0C0C0;  // the playback bitmaps' background: their key colour
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kYellow = 0x00FFFF00;

enum Glyph { SeekStart, Play, Pause, Stop, SeekEnd };

// Whether pixel (x, y) of a 24 by 24 button lies on the glyph.
bool OnGlyph(Glyph glyph, int x, int y) {
    const bool band = y >= 6 && y < 18;
    // The distance is 6 at the top row of the band and 5 at its last row, 17, so the triangles
    // below come to their point at row 12.
    const int half = std::abs(y - 12);  // 0 at the middle row
    switch (glyph) {
    // A bar at x 6 to 7, then a triangle pointing left: row 12 covers x 9 to 17, row 6 only x 15
    // to 17.
    case SeekStart: return band && ((x >= 6 && x < 8) || (x >= 9 + half && x < 18));
    // Row 12 covers x 8 to 17, row 6 only x 8 to 11, which makes the point face right.
    case Play: return band && x >= 8 && x < 18 - half;
    case Pause: return band && ((x >= 7 && x < 10) || (x >= 14 && x < 17));
    case Stop: return band && x >= 6 && x < 18;
    // The exact mirror of SeekStart under x to 23 - x.
    case SeekEnd: return band && ((x >= 6 && x < 15 - half) || (x >= 16 && x < 18));
    }
    return false;
}

// Glyph and colour are template arguments, so each instantiation keeps the plain painter
// signature. Nothing is scaled: in a larger bitmap the glyph stays at the top left and the rest is
// key grey.
template <Glyph glyph, bool lit>
void PaintButton(uint32_t *pixels, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = OnGlyph(glyph, x, y) ? (lit ? kYellow : kBlack) : kKeyGrey;
}

// Image n of the toolbar strip: a frame and a fill of its own colour, so that images tell apart.
void PaintToolbar(uint32_t *pixels, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Column 50, for example, is column 2 of image 2.
            const int image = x / 24, u = x % 24;
            const bool frame = u == 2 || u == 21 || y == 2 || y == 21;
            // Image 24 gets 0x00E8B888. No colour channel carries into the next up to image 27; at
            // 28 the top one would pass 255.
            const uint32_t fill = 0x00404040u + static_cast<uint32_t>(image) * 0x00070503u;
            // The margin is tested before the frame, because the frame test also holds for margin
            // pixels such as u = 2, y = 0.
            pixels[y * width + x] = (u < 2 || u > 21 || y < 2 || y > 21) ? kKeyGrey : frame ? kBlack : fill;
        }
    }
}

void PaintThumb(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00E0A000;
}

void PaintChannel(uint32_t *pixels, int width, int height) {
    // The first and last rows form a darker edge; at height 10 these are rows 0 and 9.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = (y == 0 || y == height - 1) ? 0x00404040 : 0x00A0A0A0;
}

void PaintGrey(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00808080;
}

void PaintIcon(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00203060;
}

}  // namespace

// This and the functions below have external linkage, so other sources can take their addresses
// while the helpers stay private.
void PaintSeekStartButton(uint32_t *pixels, int width, int height) {
    PaintButton<SeekStart, false>(pixels, width, height);
}
void PaintSeekStartButtonLit(uint32_t *pixels, int width, int height) {
    PaintButton<SeekStart, true>(pixels, width, height);
}
void PaintPlayButton(uint32_t *pixels, int width, int height) { PaintButton<Play, false>(pixels, width, height); }
void PaintPlayButtonLit(uint32_t *pixels, int width, int height) { PaintButton<Play, true>(pixels, width, height); }
void PaintPauseButton(uint32_t *pixels, int width, int height) { PaintButton<Pause, false>(pixels, width, height); }
void PaintPauseButtonLit(uint32_t *pixels, int width, int height) { PaintButton<Pause, true>(pixels, width, height); }
void PaintStopButton(uint32_t *pixels, int width, int height) { PaintButton<Stop, false>(pixels, width, height); }
void PaintStopButtonLit(uint32_t *pixels, int width, int height) { PaintButton<Stop, true>(pixels, width, height); }
void PaintSeekEndButton(uint32_t *pixels, int width, int height) { PaintButton<SeekEnd, false>(pixels, width, height); }
void PaintSeekEndButtonLit(uint32_t *pixels, int width, int height) {
    PaintButton<SeekEnd, true>(pixels, width, height);
}
void PaintToolbarImages(uint32_t *pixels, int width, int height) { PaintToolbar(pixels, width, height); }
void PaintSliderThumb(uint32_t *pixels, int width, int height) { PaintThumb(pixels, width, height); }
void PaintSliderChannel(uint32_t *pixels, int width, int height) { PaintChannel(pixels, width, height); }
void PaintPlaceholderImage(uint32_t *pixels, int width, int height) { PaintGrey(pixels, width, height); }
void PaintExporterIcon(uint32_t *pixels, int width, int height) { PaintIcon(pixels, width, height); }
