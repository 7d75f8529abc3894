// The Materials page: the used materials with their engine properties and textures, the export, store and
// dither ticks, the texture preview, and the materials shown in the four material-preview quadrants.
#include <cstdio>
#include <vector>

#include "preview/material_views.h"
#include "state/exporter_utility.h"
#include "ui/pages/page_state.h"
#include "ui/preview_windows.h"
#include "ui/tab_pages.h"

namespace {

constexpr uint32_t kSeparateSpecularBit = 0x80000;
constexpr uint32_t kTwoSidedBit = 0x8;
// The primitive kind is a three-bit field at bits 20 to 22, so it is masked and compared as a
// whole. Wire is the value 3 there (3 << 20 = 0x300000); a field of 7 contains the same bits but
// is not wire.
constexpr uint32_t kPrimitiveMask = 0x700000;
constexpr uint32_t kPrimitiveWire = 0x300000;

// The order is that of MaterialRecord's textureSlots. The names are more than labels:
// IsTextureItem recognises a texture item by them, so no other line below a material may consist
// of one of these words.
const char *const kSlotNames[3] = {"DIFFUSE", "OPACITY", "REFLECT"};

// Decides whether an item's record may be cast to TextureRecord or to MaterialRecord. The parent
// test comes first so that a material at the root that happens to be called "Diffuse" is not taken
// for a texture; the comparison ignores case.
bool IsTextureItem(HTREEITEM item) {
    if (!item || !ParentItem(item)) return false;
    const char *text = ItemText(item);
    for (const char *name : kSlotNames)
        if (CompareStringsNoCase(text, name) == 0) return true;
    return false;
}

// Passed to AnswerCustomDraw as its test for an item with notes. Property lines carry no record
// and texture items carry a TextureRecord, so both are ruled out before the cast.
bool MaterialHasLog(HTREEITEM item, LPARAM record) {
    return record != 0 && !IsTextureItem(item) && reinterpret_cast<const MaterialRecord *>(record)->log.count > 0;
}

void AddColour(HTREEITEM item, const char *format, const float *colour) {
    AddTreeLine(item, format, RoundComponent(colour[0]), RoundComponent(colour[1]), RoundComponent(colour[2]));
}

// Writes one line for each property that applies. The specular colour, shininess and level appear
// only when the separate specular bit is set, and "Two Sided" only when its bit is.
void AddProperties(HTREEITEM item, const Material &material) {
    AddColour(item, "Ambient   (%d,%d,%d)", material.ambient);
    AddColour(item, "Diffuse   (%d,%d,%d)", material.diffuse);
    AddColour(item, "SelfIllum (%d,%d,%d)", material.emissive);
    if (material.flags & kSeparateSpecularBit) {
        AddColour(item, "Specular  (%d,%d,%d)", material.specular);
        AddTreeLine(item, "Shininess  %d", RoundComponent(material.shininess));
        AddTreeLine(item, "Spec Level %d", RoundComponent(material.specularLevel));
    }
    if (material.flags & kTwoSidedBit) AddTreeLine(item, "Two Sided");
    AddTreeLine(item, (material.flags & kPrimitiveMask) == kPrimitiveWire ? "Render  Wire" : "Render  Solid");
    // The low three bits are read as one value, not as separate flags: 3 gives Lambert and 7
    // Gouraud, and a value other than 1, 3 or 7 adds no line.
    switch (material.flags & 7) {
    case 1: AddTreeLine(item, "Shading None"); break;
    case 3: AddTreeLine(item, "Shading Lambert"); break;
    case 7: AddTreeLine(item, "Shading Gouraud"); break;
    default: break;
    }
    switch (material.alphaMode) {
    case AlphaModeNone: AddTreeLine(item, "Blend   None"); break;
    case AlphaModeAdd: AddTreeLine(item, "Blend   Add"); break;
    case AlphaModeBlend: AddTreeLine(item, "Blend   Blend %d", material.alphaLevel); break;
    case AlphaModeSub: AddTreeLine(item, "Blend   Sub"); break;
    default: break;
    }
}

void AddTextures(HTREEITEM item, const MaterialRecord &record) {
    for (int slot = 0; slot < 3; ++slot) {
        // Slots hold the texture's index plus one, so that 0 can mean an empty slot: a slot value
        // of 3 gives record 2, and 0 gives -1, which is never looked up.
        const int index = record.textureSlots[slot] - 1;
        TextureRecord *texture = index >= 0 ? theExporterUtility.GetTextureRecord(index) : nullptr;
        if (!texture || !texture->image) continue;
        HTREEITEM textureItem = AddTreeItem(item, kSlotNames[slot], reinterpret_cast<LPARAM>(texture));
        // A texture used in several places gets an item in each of them; pageItem then refers to
        // the last one added.
        texture->pageItem = textureItem;
        // With a file size of -1 the item stays, without its name, dimensions and size lines.
        if (texture->fileSize == -1) continue;
        AddTreeLine(textureItem, "%s", theExporterUtility.GetTextureMapName(index));
        AddTreeLine(textureItem, "Width  %d", texture->image->width);
        AddTreeLine(textureItem, "Height %d", texture->image->height);
        AddTreeLine(textureItem, "Size   %d", texture->fileSize);
    }
}

void FillMaterialsPage() {
    for (int i = 0; i < theExporterUtility.GetMaterialCount(); ++i) {
        MaterialRecord *record = theExporterUtility.GetMaterialRecordAt(i);
        if (!(record->flags & MAT_USED)) continue;
        HTREEITEM item = AddTreeItem(nullptr, record->name, reinterpret_cast<LPARAM>(record), true);
        record->pageItem = item;
        // A used material without an engine material is still listed, with its textures but no
        // property lines.
        if (record->engineMaterial) AddProperties(item, *record->engineMaterial);
        AddTextures(item, *record);
    }
}

HTREEITEM NextSibling(HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(thePageState.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM FirstRootItem() {
    return reinterpret_cast<HTREEITEM>(SendMessageA(thePageState.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

// thePageState is shared by the pages, so a live tree is not enough: the flag tells that the tree
// is the one holding materials.
bool MaterialsTree() { return thePageState.materialsPage && thePageState.tree && IsWindow(thePageState.tree); }

// Collects up to four materials, starting at first and going on through its siblings; null starts
// at the top of the tree. There is no wrapping round: with six usable materials, starting at the
// fifth fills two places. Without the Materials page the choice falls back to table order.
void FillMaterialViewsFrom(HTREEITEM first) {
    if (!theExportContext) return;
    if (!MaterialsTree()) {
        FillMaterialViewsInTableOrder();
        return;
    }
    std::vector<Material *> materials;
    // The start is remembered so that a later refill begins at the same material and
    // PageSelectedMaterialView counts from the same place.
    thePageState.firstQuadrantItem = first ? first : FirstRootItem();
    for (HTREEITEM item = thePageState.firstQuadrantItem; item && materials.size() < 4; item = NextSibling(item)) {
        // Only a material item stands for a material record.
        if (IsTextureItem(item)) continue;
        // An item for which QuadrantMaterial gives null takes up no quadrant; the walk goes on to
        // the next sibling.
        if (Material *material = QuadrantMaterial(static_cast<MaterialRecord *>(ItemRecord(item))))
            materials.push_back(material);
    }
    FillQuadrants(materials.data(), materials.size());
}

// The page's choice of the quadrants, in force while the page exists.
void FillPageMaterialViews() { FillMaterialViewsFrom(MaterialsTree() ? thePageState.firstQuadrantItem : nullptr); }

// Finds the selected material's position by counting used materials from firstQuadrantItem. With B
// at the start and D selected, B is 0, C is 1 and the result is 2. The result is -1 when nothing
// is selected, the material table is empty or the material is not among the first four counted.
int32_t PageSelectedMaterialView() {
    ExportContext *context = theExportContext;
    const MaterialRecord *selected = context ? context->selectedMaterial : nullptr;
    if (!selected || theExporterUtility.GetMaterialCount() == 0) return -1;
    if (!MaterialsTree()) return SelectedMaterialViewInTableOrder();
    int32_t count = 0;
    for (HTREEITEM item = thePageState.firstQuadrantItem; item && count < 4; item = NextSibling(item)) {
        if (IsTextureItem(item)) continue;
        const auto *record = static_cast<const MaterialRecord *>(ItemRecord(item));
        if (!record || !(record->flags & MAT_USED)) continue;
        if (record == selected) return count;
        ++count;
    }
    return -1;
}

// Property lines have no record and so no menu. The last argument of AddMenuEntry is the tick,
// read from the record's flags each time the menu is built.
void BuildMenu(HWND page, LPARAM point) {
    HTREEITEM item = SelectedItem();
    void *record = ItemRecord(item);
    if (!record) return;
    StartPageMenu();
    if (IsTextureItem(item)) {
        const auto *texture = static_cast<const TextureRecord *>(record);
        AddMenuEntry(ID_PREVIEW_TEXTURE, "Preview Texture");
        AddMenuEntry(ID_EXPORT_NODE, "Export Texture", (texture->flags & NODE_EXPORT) != 0);
        AddMenuEntry(ID_STORE_IN_FILE, "Store In File", (texture->flags & TEX_STORE_IN_FILE) != 0);
        AddMenuEntry(ID_DITHER_TEXTURE, "Dithered", (texture->flags & TEX_DITHER) != 0);
    } else {
        const auto *material = static_cast<const MaterialRecord *>(record);
        AddMenuEntry(ID_EXPORT_NODE, "Export Material", (material->flags & NODE_EXPORT) != 0);
    }
    TrackPageMenu(page, point);
}

void RunCommand(int command) {
    HTREEITEM item = SelectedItem();
    void *record = ItemRecord(item);
    if (!record) return;
    const bool textureItem = IsTextureItem(item);
    // Stays null for a material item, so the texture commands below do nothing when one reaches a
    // material.
    auto *texture = textureItem ? static_cast<TextureRecord *>(record) : nullptr;
    switch (command) {
    case ID_EXPORT_NODE:
        // The tick of a texture item shows the record's flag but only a material at the root changes.
        if (!ParentItem(item)) static_cast<MaterialRecord *>(record)->flags ^= NODE_EXPORT;
        break;
    case ID_PREVIEW_TEXTURE:
        if (texture && texture->image)
            OpenTexturePreview(texture->image->pixels, texture->image->width, texture->image->height);
        break;
    case ID_STORE_IN_FILE:
        // Only the flag changes here; the tick follows when BuildMenu next reads it.
        if (texture) texture->flags ^= TEX_STORE_IN_FILE;
        break;
    case ID_DITHER_TEXTURE:
        if (texture) texture->flags ^= TEX_DITHER;
        break;
    default: break;
    }
}

// Keeps the context's selection in step with the tree. Selecting a texture leaves the selected
// material alone, while any other item clears the selected texture. A property line therefore
// drops the texture but, having no record, keeps the material.
void SelectionChanged(HTREEITEM item) {
    ExportContext &context = *theExportContext;
    void *record = ItemRecord(item);
    if (IsTextureItem(item)) {
        if (record) context.selectedTexture = static_cast<TextureRecord *>(record);
        return;
    }
    context.selectedTexture = nullptr;
    if (record) {
        context.selectedMaterial = static_cast<MaterialRecord *>(record);
        context.selectedMaterialItem = item;
    }
}

}  // namespace

INT_PTR CALLBACK MaterialsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        StartPage(page);
        // The flag has to be set before FillMaterialViewsFrom below, which would otherwise use
        // table order, and the tree has to be filled before it too, since the walk starts at the
        // first root item.
        thePageState.materialsPage = true;
        // From here on the quadrants follow this page's tree through these two functions;
        // WM_DESTROY takes them out again.
        theMaterialViewChooser = {PageSelectedMaterialView, FillPageMaterialViews};
        FillMaterialsPage();
        FillMaterialViewsFrom(nullptr);
        return 1;
    case WM_DESTROY:
        EndPage(page);
        thePageState.materialsPage = false;
        // The handle belongs to the tree that goes away with the page, so it must not serve as the
        // starting point when the page is opened again.
        thePageState.firstQuadrantItem = nullptr;
        theMaterialViewChooser = {nullptr, nullptr};
        return 1;
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (!header || header->hwndFrom != thePageState.tree || !theExportContext) return 0;
        switch (header->code) {
        case NM_RCLICK: SelectItemUnderCursor(); return 0;
        case NM_CUSTOMDRAW: return AnswerCustomDraw(page, reinterpret_cast<NMTVCUSTOMDRAW *>(lParam), MaterialHasLog);
        case TVN_SELCHANGEDA: {
            HTREEITEM item = reinterpret_cast<NMTREEVIEWA *>(lParam)->itemNew.hItem;
            thePageState.lastItem = item;
            SelectionChanged(item);
            return 0;
        }
        case NM_DBLCLK: {
            HTREEITEM item = SelectedItem();
            // A double-clicked material becomes the first quadrant, followed by the materials
            // after it.
            if (item && !IsTextureItem(item)) FillMaterialViewsFrom(item);
            return 0;
        }
        default: return 0;
        }
    }
    case WM_CONTEXTMENU:
    case WM_COMMAND: return AnswerPageMenu(page, message, wParam, lParam, BuildMenu, RunCommand);
    default: return 0;
    }
}
