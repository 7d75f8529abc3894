// The triangle function each queue entry is drawn with, looked up in the draw-mode table only when an
// entry's flags differ from the last entry's.
#pragma once

#include "kiro/render_flags.h"
#include "kiro/render_queue.h"
#include "raster/draw_mode_table.h"
#include "raster/triangle_entries.h"

// Hands each visited entry to draw(entry, function) with LookupDrawMode(entry->flags,
// depthBuffered).draw. The table is constant and its entry depends on nothing but the flags and the
// mode, which is the same for every entry of one walk; neighbours in a queue nearly always share
// their flags, so most entries skip the lookup.
template <typename Draw>
struct EntryDrawer {
    Draw draw;
    RenderFlags lastFlags;
    TriangleEntry lastFunction;  // the function of lastFlags in the walk's mode

    EntryDrawer(Draw drawWith, bool depthBuffered)
        : draw(drawWith), lastFlags(0), lastFunction(LookupDrawMode(0, depthBuffered).draw) {}

    // depthBuffered is the mode the drawer was made with.
    void operator()(const RenderQueueEntry *entry, bool depthBuffered) {
        const RenderFlags flags = entry->flags;
        if (flags != lastFlags) {
            lastFlags = flags;
            lastFunction = LookupDrawMode(flags, depthBuffered).draw;
        }
        draw(entry, lastFunction);
    }
};
