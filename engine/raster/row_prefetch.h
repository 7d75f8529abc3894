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

// One triangle's prefetch side, chosen when its walk starts.
struct RowPrefetch {
    int64_t offsetBytes;  // from the row's left column (-64) or right end (+64)
    bool leftward;

    // The side for a triangle whose long edge starts at topColumn: left when it starts left of the
    // previous triangle, right when it starts right of it, and as before when in the same column (the
    // two halves of a quad mostly do).
    [[gnu::always_inline]] static RowPrefetch Start(RasterState &rs, int32_t topColumn) {
        if (topColumn != rs.prefetchColumn) rs.prefetchLeftward = topColumn < rs.prefetchColumn;
        rs.prefetchColumn = topColumn;
        return {rs.prefetchLeftward ? -64 : 64, rs.prefetchLeftward};
    }

    // Asks for the line beside the drawn row [left, right) of both buffers (of colour only when the
    // walk has no depth).
    template <bool DepthTested>
    [[gnu::always_inline]] void Beside(const TrueColorPixel *colorRow, const DepthBufferValue *depthRow, int32_t left,
                                       int32_t right) const {
        // In integers: the line may lie outside the buffers, which a pointer may not point at.
        const int64_t at = static_cast<int64_t>(leftward ? left : right) * 4 + offsetBytes;
        _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(colorRow) + static_cast<uintptr_t>(at)),
                     _MM_HINT_T0);
        if constexpr (DepthTested) {
            _mm_prefetch(
                reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(depthRow) + static_cast<uintptr_t>(at)),
                _MM_HINT_T0);
        }
    }
};
