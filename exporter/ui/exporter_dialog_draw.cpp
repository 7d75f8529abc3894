// The exporter window's pictures: the playback buttons (with their masks in host 3), the time slider's channel
// and thumb, the preview placeholder, and their bitmaps.
#include <commctrl.h>

#include <vector>

#include "host_variant.h"
#include "state/module_handle.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_services.h"

namespace {

// Keeps the window's pictures as handles in theExporterDialog: loaded once per opening, drawn when
// Windows asks, deleted with the window. Loading comes before drawing, and a draw that finds a
// null handle draws nothing or leaves the part to the control. Bitmap access and blitting go
// through theExporterDialogServices, while the choice of picture is made here from the dialog's
// state. In host 3, loading also rewrites the button pictures and makes the masks that the
// two-step transparent draw depends on.
constexpr int kButtonSize = 24;
constexpr size_t kButtonPixels = kButtonSize * kButtonSize;
constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kSrcAnd = 0x008800C6;
constexpr DWORD kSrcPaint = 0x00EE0086;

// (normal, lit) bitmap ids by button id - IDC_SEEK_START.
constexpr int kPlaybackBitmaps[kPlaybackButtonCount][2] = {
    {IDB_SEEK_START, IDB_SEEK_START_LIT}, {IDB_PLAY, IDB_PLAY_LIT},
    {IDB_PAUSE, IDB_PAUSE_LIT},           {IDB_STOP, IDB_STOP_LIT},
    {IDB_SEEK_END, IDB_SEEK_END_LIT},
};

HBITMAP Load(int id) { return LoadBitmapA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(id)); }

// The handle is cleared through the reference, so a second clean-up finds null and does not delete
// the same object twice.
void Delete(HBITMAP &bitmap) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

// Gives null when a picture is missing or cannot be read as 24 × 24 = 576 pixels;
// DrawPlaybackButton then copies the picture opaquely.
HBITMAP MaskFor(HBITMAP normal, HBITMAP lit) {
    std::vector<uint32_t> normalPixels(kButtonPixels), litPixels(kButtonPixels);
    std::vector<uint8_t> mask(kButtonPixels);
    ExporterDialogServices &services = theExporterDialogServices;
    if (!normal || !lit || !services.readBitmap(normal, normalPixels.data(), kButtonPixels) ||
        !services.readBitmap(lit, litPixels.data(), kButtonPixels))
        return nullptr;
    // Both arrays are changed in place and have to go back into their bitmaps: with the key colour
    // still there, the OR step of the draw would mix it into the dialog's background.
    MakeButtonMask(normalPixels.data(), litPixels.data(), mask.data(), kButtonPixels);
    services.writeBitmap(normal, normalPixels.data(), kButtonPixels);
    services.writeBitmap(lit, litPixels.data(), kButtonPixels);
    return services.createMask(kButtonSize, kButtonSize, mask.data());
}

}  // namespace

void MakeButtonMask(uint32_t *normal, uint32_t *lit, uint8_t *mask, size_t count) {
    if (count == 0) return;
    // The normal picture's key decides for both pictures, whatever colour the lit one has there.
    // Normal {5, 9, 5} and lit {7, 8, 6} give the mask {1, 0, 1}, normal {0, 9, 0} and lit {0, 8,
    // 0}.
    const uint32_t key = normal[0];
    for (size_t i = 0; i < count; ++i) mask[i] = normal[i] == key ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (!mask[i]) continue;
        normal[i] = 0;
        lit[i] = 0;
    }
}

void LoadSliderBitmaps() {
    theExporterDialog.sliderThumb = Load(IDB_SLIDER_THUMB);
    theExporterDialog.sliderChannel = Load(IDB_SLIDER_CHANNEL);
    theExporterDialog.sliderSpare = Load(IDB_SLIDER_SPARE);  // loaded with the others, never drawn
    theExporterDialog.placeholder = Load(IDB_PREVIEW_PLACEHOLDER);
}

void LoadPlaybackBitmaps() {
    for (int i = 0; i < kPlaybackButtonCount; ++i) {
        theExporterDialog.playback[i][0] = Load(kPlaybackBitmaps[i][0]);
        theExporterDialog.playback[i][1] = Load(kPlaybackBitmaps[i][1]);
        // In the other builds the masks stay null from the reset in OpenExporterDialog, which
        // deleting them allows for.
        if constexpr (host_variant::Host3Variant)
            theExporterDialog.masks[i] = MaskFor(theExporterDialog.playback[i][0], theExporterDialog.playback[i][1]);
    }
}

void DeleteExporterBitmaps() {
    for (int i = 0; i < kPlaybackButtonCount; ++i) {
        Delete(theExporterDialog.playback[i][0]);
        Delete(theExporterDialog.playback[i][1]);
        Delete(theExporterDialog.masks[i]);
    }
    Delete(theExporterDialog.sliderThumb);
    Delete(theExporterDialog.sliderChannel);
    Delete(theExporterDialog.sliderSpare);
    Delete(theExporterDialog.placeholder);
    // An icon needs DestroyIcon; DeleteObject, used for the bitmaps, does not free it.
    if (theExporterDialog.smallIcon) DestroyIcon(theExporterDialog.smallIcon);
    theExporterDialog.smallIcon = nullptr;
}

void DrawPlaybackButton(const DRAWITEMSTRUCT &item) {
    // The ids are consecutive, so IDC_STOP gives 20003 - 20000 = 3; a control outside 0 to 4 is
    // ignored.
    const int index = static_cast<int>(item.CtlID) - IDC_SEEK_START;
    if (index < 0 || index >= kPlaybackButtonCount) return;
    bool lit;
    // Play and Pause stay lit for as long as their state says so; the other buttons light only
    // while pressed.
    if (item.CtlID == IDC_PLAY) lit = theExporterDialog.playing == 1;
    else if (item.CtlID == IDC_PAUSE) lit = theExporterDialog.paused == 1;
    else lit = (item.itemState & ODS_SELECTED) != 0;
    HBITMAP bitmap = theExporterDialog.playback[index][lit ? 1 : 0];
    if (!bitmap) return;
    ExporterDialogServices &services = theExporterDialogServices;
    if (host_variant::Host3Variant && theExporterDialog.masks[index]) {
        // The key colour's pixels are black in the bitmap and 1 in the mask: the dialog shows through them.
        services.drawBitmap(item.hDC, item.rcItem, theExporterDialog.masks[index], kSrcAnd);
        // The AND has left black where the picture belongs, so the OR brings in its colours
        // unchanged, and its black pixels leave the background alone. The order cannot be swapped.
        services.drawBitmap(item.hDC, item.rcItem, bitmap, kSrcPaint);
    } else {
        services.drawBitmap(item.hDC, item.rcItem, bitmap, kSrcCopy);
    }
}

LRESULT DrawTimeSlider(const NMCUSTOMDRAW &draw) {
    // The slider announces its single parts only after this answer; without it the channel and
    // thumb stage below would never come.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    HBITMAP bitmap = draw.dwItemSpec == TBCD_CHANNEL ? theExporterDialog.sliderChannel
                     : draw.dwItemSpec == TBCD_THUMB ? theExporterDialog.sliderThumb
                                                     : nullptr;
    if (!bitmap) return CDRF_DODEFAULT;  // tick marks are drawn by the slider
    theExporterDialogServices.drawBitmap(draw.hdc, draw.rc, bitmap, kSrcCopy);
    // Keeps the slider from drawing its own part over the bitmap.
    return CDRF_SKIPDEFAULT;
}

void PaintPreviewPlaceholder(HWND dialog) {
    if (theExporterDialog.renderPreviewOpen == 1 && theExporterDialog.placeholder)
        theExporterDialogServices.drawBitmapInWindow(dialog, 263, 38, theExporterDialog.placeholder);
}
