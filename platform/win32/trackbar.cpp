// The trackbar control: range, position, tics, selection, custom draw and the user's moves.
#include <algorithm>

#include <wingdi.h>

#include "desktop.h"

namespace kiro::win32 {

namespace {

bool Vertical(const Window &window) { return (window.style & TBS_VERT) != 0; }

// Minimum wins when the range is inverted: with minimum 10 and maximum 5, a value of 7 becomes 5
// and then 10.
LONG Clamp(const TrackbarState &state, LONG value) { return std::max(state.minimum, std::min(state.maximum, value)); }

// Rectangles of the stand-in's fixed geometry (see commctrl.h), horizontal form then swapped when vertical.
RECT ChannelRect(const Desktop &desktop, const Window &window) {
    RECT client = desktop.ClientRect(window);
    // length runs along the direction of travel and across is the other side, so one calculation
    // serves both orientations until the final swap.
    LONG length = Vertical(window) ? client.bottom : client.right;
    LONG across = Vertical(window) ? client.right : client.bottom;
    // Eight pixels stay free at each end. A 200 by 30 client gives {8, 13, 192, 17}; in a client
    // shorter than 16 the far end is held at 8, so the channel is empty rather than reversed.
    RECT rect{8, across / 2 - 2, std::max<LONG>(8, length - 8), across / 2 + 2};
    if (Vertical(window)) rect = {rect.top, rect.left, rect.bottom, rect.right};
    return rect;
}

RECT ThumbRect(const Desktop &desktop, const Window &window) {
    const TrackbarState &state = *window.trackbar;
    RECT client = desktop.ClientRect(window);
    LONG length = Vertical(window) ? client.bottom : client.right;
    LONG across = Vertical(window) ? client.right : client.bottom;
    // The thumb's centre travels between the same eight-pixel margins as the channel, so the two
    // extreme positions lie on the channel's ends.
    LONG span = std::max<LONG>(0, length - 16);
    LONG range = state.maximum - state.minimum;
    // The product is formed in 64 bits because a span times a large position can exceed a LONG.
    // With length 200, range 0 to 100 and position 25, the centre is 8 + 184 * 25 / 100 = 54. An
    // empty or inverted range puts it at 8 and avoids the division.
    LONG centre =
        8 +
        (range > 0 ? static_cast<LONG>(static_cast<long long>(span) * (state.position - state.minimum) / range) : 0);
    RECT rect{centre - 5, 2, centre + 6, std::max<LONG>(2, across - 2)};
    if (Vertical(window)) rect = {rect.top, rect.left, rect.bottom, rect.right};
    return rect;
}

// Tells the parent of a user move. The parent's handler runs inside Send and may destroy the
// trackbar, so callers keep the handle and look the window up again before they use it further.
void Scroll(Desktop &desktop, Window &window, WORD code, LONG position) {
    if (!window.parent) return;
    // The position travels only with the two thumb codes, and only its low 16 bits: 70000 arrives
    // as 4464. For the full value, or after any other code, the parent asks with TBM_GETPOS.
    WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(position) : 0;
    desktop.Send(window.parent, Vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(window.handle));
}

void PaintParts(Desktop &desktop, Window &window, HDC dc);

// The parts are drawn through the trackbar's own device context, handed to the parent's custom draw.
void Paint(Desktop &desktop, Window &window) {
    // Emptied before the first notification, so a parent that skips the default drawing leaves an
    // empty record, not that of the previous paint.
    window.lastPaint.clear();
    // The handle is copied because a custom draw handler may destroy the window, and the device
    // context still has to be released afterwards.
    HWND handle = window.handle;
    HDC dc = GetDC(handle);
    PaintParts(desktop, window, dc);
    ReleaseDC(handle, dc);
}

void PaintParts(Desktop &desktop, Window &window, HDC dc) {
    NMCUSTOMDRAW draw{};
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = dc;
    draw.rc = desktop.ClientRect(window);
    LRESULT answer = desktop.Notify(window, NM_CUSTOMDRAW, &draw.hdr);
    // This first answer governs the whole paint: it can end it here, ask for a notification per
    // part, or ask for one after the last part.
    if (!desktop.FindWindow(window.handle) || (answer & CDRF_SKIPDEFAULT)) return;
    const DWORD parts[] = {TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB};
    for (DWORD part : parts) {
        if (part == TBCD_TICS && (window.style & TBS_NOTICKS)) continue;
        if (part == TBCD_THUMB && (window.style & TBS_NOTHUMB)) continue;
        // Stays true when the parent did not ask for part notifications, so the part counts as
        // drawn by the control.
        bool byDefault = true;
        if (answer & CDRF_NOTIFYITEMDRAW) {
            // The structure is built anew for each part, so nothing the parent wrote into it for
            // the previous one carries over.
            draw = NMCUSTOMDRAW{};
            draw.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.hdc = dc;
            draw.dwItemSpec = part;
            draw.rc = part == TBCD_THUMB     ? ThumbRect(desktop, window)
                      : part == TBCD_CHANNEL ? ChannelRect(desktop, window)
                                             : desktop.ClientRect(window);
            LRESULT item = desktop.Notify(window, NM_CUSTOMDRAW, &draw.hdr);
            if (!desktop.FindWindow(window.handle)) return;
            byDefault = !(item & CDRF_SKIPDEFAULT);
            if (item & CDRF_NOTIFYPOSTPAINT) {
                draw.dwDrawStage = CDDS_ITEMPOSTPAINT;
                desktop.Notify(window, NM_CUSTOMDRAW, &draw.hdr);
            }
        }
        // No drawing call is made for the part; what remains is this record of which parts came
        // up, in order, and whether the parent left them to the control.
        window.lastPaint.push_back({part, byDefault, 0});
    }
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        draw = NMCUSTOMDRAW{};
        draw.dwDrawStage = CDDS_POSTPAINT;
        draw.hdc = dc;
        draw.rc = desktop.ClientRect(window);
        desktop.Notify(window, NM_CUSTOMDRAW, &draw.hdr);
    }
}

}  // namespace

// Plays a whole drag at once: track, final position, end of tracking, then the release of the
// capture. The position is stored before the first message, so a parent that reads it while
// handling TB_THUMBTRACK already sees the new one.
void TrackbarDrag(Window &window, int position) {
    Desktop &desktop = Desktop::Get();
    HWND handle = window.handle;
    TrackbarState &state = *window.trackbar;
    state.position = Clamp(state, position);
    // Kept apart from the state because the parent may move the trackbar while it handles the
    // first message; both thumb messages must carry the same value.
    LONG reached = state.position;
    Scroll(desktop, window, TB_THUMBTRACK, reached);
    Window *alive = desktop.FindWindow(handle);
    if (!alive) return;
    Scroll(desktop, *alive, TB_THUMBPOSITION, reached);
    if (!(alive = desktop.FindWindow(handle))) return;
    Scroll(desktop, *alive, TB_ENDTRACK, 0);
    if (!(alive = desktop.FindWindow(handle))) return;
    NMHDR header{};
    desktop.Notify(*alive, NM_RELEASEDCAPTURE, &header);
}

void TrackbarKey(Window &window, UINT key) {
    Desktop &desktop = Desktop::Get();
    HWND handle = window.handle;
    TrackbarState &state = *window.trackbar;
    WORD code;
    LONG position = state.position;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        code = TB_LINEUP;
        position -= state.lineSize;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        code = TB_LINEDOWN;
        position += state.lineSize;
        break;
    case VK_PRIOR:
        code = TB_PAGEUP;
        position -= state.pageSize;
        break;
    case VK_NEXT:
        code = TB_PAGEDOWN;
        position += state.pageSize;
        break;
    case VK_HOME:
        code = TB_TOP;
        position = state.minimum;
        break;
    case VK_END:
        code = TB_BOTTOM;
        position = state.maximum;
        break;
    default: return;
    }
    // The step may leave the range and is brought back here: position 3 less a page of 10 becomes
    // 0 in a range from 0 to 100. The messages follow even when the position did not change.
    state.position = Clamp(state, position);
    Scroll(desktop, window, code, state.position);
    // A key press ends with TB_ENDTRACK but, unlike a drag, sends no NM_RELEASEDCAPTURE.
    if (Window *alive = desktop.FindWindow(handle)) Scroll(desktop, *alive, TB_ENDTRACK, 0);
}

LRESULT CALLBACK TrackbarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window || !window->trackbar) return 0;
    TrackbarState &state = *window->trackbar;
    switch (message) {
    case TBM_GETPOS: return state.position;
    // A move made by the program is clamped like the user's but sends the parent no scroll
    // message.
    case TBM_SETPOS: state.position = Clamp(state, static_cast<LONG>(lParam)); return 0;
    case TBM_GETRANGEMIN: return state.minimum;
    case TBM_GETRANGEMAX: return state.maximum;
    case TBM_SETRANGE:
        // Both ends are unsigned 16-bit words of lParam: 0 to 65535 at most.
        state.minimum = LOWORD(lParam);
        state.maximum = HIWORD(lParam);
        state.position = Clamp(state, state.position);
        return 0;
    case TBM_SETRANGEMIN:
        state.minimum = static_cast<LONG>(lParam);
        // The position follows whenever an end of the range moves, since ThumbRect counts on it
        // lying within the range. The tick marks already set are left as they are.
        state.position = Clamp(state, state.position);
        return 0;
    case TBM_SETRANGEMAX:
        state.maximum = static_cast<LONG>(lParam);
        state.position = Clamp(state, state.position);
        return 0;
    case TBM_SETTIC: {
        LONG tic = static_cast<LONG>(lParam);
        if (tic < state.minimum || tic > state.maximum) return FALSE;
        // The list stays sorted and free of duplicates. With 10 and 30 present, 20 goes between
        // them; a second 30 adds nothing but still reports TRUE.
        auto at = std::lower_bound(state.tics.begin(), state.tics.end(), tic);
        if (at == state.tics.end() || *at != tic) state.tics.insert(at, tic);
        return TRUE;
    }
    // The index counts only the marks set with TBM_SETTIC, not the two end marks that
    // TBM_GETNUMTICS adds; past the end the answer is -1.
    case TBM_GETTIC: return wParam < state.tics.size() ? state.tics[wParam] : -1;
    case TBM_GETNUMTICS:
        // The first and last tick marks are the control's own.
        return (window->style & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(state.tics.size() + 2);
    case TBM_CLEARTICS: state.tics.clear(); return 0;
    case TBM_SETSEL:
        // The selection is stored as given, without being held to the range.
        state.selStart = LOWORD(lParam);
        state.selEnd = HIWORD(lParam);
        return 0;
    case TBM_SETSELSTART: state.selStart = static_cast<LONG>(lParam); return 0;
    case TBM_SETSELEND: state.selEnd = static_cast<LONG>(lParam); return 0;
    case TBM_GETSELSTART: return state.selStart;
    case TBM_GETSELEND: return state.selEnd;
    case TBM_CLEARSEL: state.selStart = state.selEnd = 0; return 0;
    case TBM_SETPAGESIZE: {
        LONG previous = state.pageSize;
        state.pageSize = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETPAGESIZE: return state.pageSize;
    case TBM_SETLINESIZE: {
        LONG previous = state.lineSize;
        state.lineSize = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETLINESIZE: return state.lineSize;
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT *>(lParam) = ThumbRect(desktop, *window);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT *>(lParam) = ChannelRect(desktop, *window);
        return 0;
    case WM_PAINT: Paint(desktop, *window); return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32
