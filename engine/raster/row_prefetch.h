// Prefetching the pixels beside a drawn row, on the side the triangles are moving to.
//
// A large frame's colour and depth rows are not in the cache when a triangle first reaches them (the
// clear before the frame and the scene pass have pushed them out), and a small triangle's rows are too
// short for the processor to fetch them ahead in time. A mesh's triangles mostly come in strips, each
// beside the last, so the next triangles draw the line just past the side of each row the strip is
// moving to: after each drawn row the common Gouraud walk asks for that line of both buffers (the
// textured walk was measured no faster with it). The side is taken from the first columns of
// successive triangles. A prefetch reads nothing into the program and never faults, so the pixels are
// the same whichever line it asks for, inside the buffers or not.
#pragma once

#include <cstdint>

#include <xmmintrin.h>

#include "kiro/render_flags.h"
#include "raster/raster_state.h"

// The side a triangle's rows are prefetched on, chosen when its walk starts: left when its long edge
// starts (topColumn) left of the previous triangle's, right when right of it, and as before when in the
// same column (the two halves of a quad mostly do). The walk takes the side as a template parameter, so
// that a row's prefetch addresses are its buffers' rows plus a column and a constant.
[[gnu::always_inline]] inline bool StartRowPrefetch(RasterState &rs, int32_t topColumn) {
    if (topColumn != rs.prefetchColumn) rs.prefetchLeftward = topColumn < rs.prefetchColumn;
    rs.prefetchColumn = topColumn;
    return rs.prefetchLeftward;
}

// Asks for the line beside the drawn row [left, right) of both buffers (of colour only when the walk has
// no depth): the line 64 bytes before the left column when Leftward, else 64 bytes past the right end.
template <bool Leftward, bool DepthTested>
[[gnu::always_inline]] inline void PrefetchBesideRow(const TrueColorPixel *colorRow, const DepthBufferValue *depthRow,
                                                     int32_t left, int32_t right) {
    // In integers: the line may lie outside the buffers, which a pointer may not point at.
    const int64_t at = static_cast<int64_t>(Leftward ? left : right) * 4 + (Leftward ? -64 : 64);
    _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(colorRow) + static_cast<uintptr_t>(at)),
                 _MM_HINT_T0);
    if constexpr (DepthTested) {
        _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(depthRow) + static_cast<uintptr_t>(at)),
                     _MM_HINT_T0);
    }
}
