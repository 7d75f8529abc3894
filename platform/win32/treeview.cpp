// The tree view control: items with pointer-sized data, sorted insertion, expansion, selection, hit tests,
// custom draw, and the notifications of the user's clicks.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "desktop.h"

namespace kiro::win32 {

namespace {

// Painting, hit tests, row rectangles and the count of visible rows all divide the client area by
// this height, so they agree on where an item lies.
constexpr LONG kRowHeight = 16;

// Callers may name the root level by null or by TVI_ROOT, and both must lead to the same list.
bool IsRoot(HTREEITEM handle) { return handle == nullptr || handle == TVI_ROOT; }

// Returned by reference, as insertion and deletion change the list through it. The pointers in it
// do not own the items; tree.items does.
std::vector<TreeItem *> &Siblings(TreeState &tree, TreeItem *parent) { return parent ? parent->children : tree.roots; }

// Whether the siblings under parent are in sorted order. A page of thousands of nodes is filled by
// sorted insertions; in a list known to be sorted the first sibling that sorts after the new one is
// found by halves, with the same result as the walk the control makes over a list in any order.
bool &SiblingsSorted(TreeState &tree, TreeItem *parent) { return parent ? parent->childrenSorted : tree.rootsSorted; }

// The items on view from the top: each item, then the items below it when it is expanded. The lists on
// the way down are kept on the heap, so that a tree of any depth is walked.
std::vector<TreeItem *> VisibleItems(const TreeState &tree) {
    std::vector<TreeItem *> out;
    struct Level {
        const std::vector<TreeItem *> *items;
        size_t next;
    };
    std::vector<Level> path{{&tree.roots, 0}};
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next >= level.items->size()) {
            path.pop_back();
            continue;
        }
        // The index is advanced before a deeper level is pushed, because push_back may move the
        // levels and leave the reference dangling. With A expanded over B and C, and D beside A,
        // the result is A, B, C, D.
        TreeItem *item = (*level.items)[level.next++];
        out.push_back(item);
        if (item->state & TVIS_EXPANDED) path.push_back({&item->children, 0});
    }
    return out;
}

int Depth(const TreeItem *item) {
    int depth = 0;
    for (const TreeItem *parent = item->parent; parent; parent = parent->parent) ++depth;
    return depth;
}

// Fills the item part of a notification with handle, state and data, but no text. A null item, as
// when nothing was selected before, leaves the handle null and the other values zero.
void Describe(const TreeItem *item, TVITEMA &out) {
    out = TVITEMA{};
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    if (!item) return;
    out.hItem = item->handle;
    out.state = item->state;
    out.stateMask = 0xFFFF;
    out.lParam = item->param;
}

int CompareNoCase(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char
        // above 127 can be.
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text begins the other, the shorter sorts first: "ab" comes before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Builds the item, finds its place among its siblings, then hands ownership to tree.items. An
// unknown parent handle yields null before anything has changed.
TreeItem *Insert(Desktop &desktop, Window &window, const TVINSERTSTRUCTA &insert) {
    TreeState &tree = *window.tree;
    TreeItem *parent = nullptr;
    if (!IsRoot(insert.hParent)) {
        parent = FindTreeItem(window, insert.hParent);
        if (!parent) return nullptr;
    }
    auto item = std::make_unique<TreeItem>();
    item->handle = reinterpret_cast<HTREEITEM>(desktop.NewObjectHandle());
    item->parent = parent;
    const TVITEMA &fields = insert.item;
    if (fields.mask & TVIF_TEXT) {
        if (fields.pszText == LPSTR_TEXTCALLBACKA) desktop.Error("tree view: text call-backs are not offered");
        else if (fields.pszText) item->text = fields.pszText;
    }
    if (fields.mask & TVIF_PARAM) item->param = fields.lParam;
    // Only bits named in stateMask are taken. The selected bit is dropped because it has to agree
    // with tree.caret, which an insertion does not move.
    if (fields.mask & TVIF_STATE) item->state = fields.state & fields.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    if (fields.mask & TVIF_IMAGE) item->image = fields.iImage;
    if (fields.mask & TVIF_SELECTEDIMAGE) item->selectedImage = fields.iSelectedImage;

    auto &siblings = Siblings(tree, parent);
    bool &sorted = SiblingsSorted(tree, parent);
    // The end is the place for TVI_LAST, for a null hInsertAfter and for a handle that is not
    // among these siblings.
    auto at = siblings.end();
    // The comparison is strict, so an equal text goes behind those already there: "b" sorted into
    // "a", "B", "c" lands between "B" and "c".
    const auto sortsAfter = [&](const TreeItem *other) { return CompareNoCase(other->text, item->text) > 0; };
    if (insert.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert.hInsertAfter == TVI_SORT) {
        // Before the first sibling whose text sorts after the new one (letter case ignored).
        at = sorted ? std::partition_point(siblings.begin(), siblings.end(),
                                           [&](const TreeItem *other) { return !sortsAfter(other); })
                    : std::find_if(siblings.begin(), siblings.end(), sortsAfter);
    } else if (insert.hInsertAfter && insert.hInsertAfter != TVI_LAST) {
        auto after = std::find_if(siblings.begin(), siblings.end(),
                                  [&](const TreeItem *other) { return other->handle == insert.hInsertAfter; });
        if (after != siblings.end()) at = after + 1;
    }
    // A sorted insertion keeps a sorted list sorted; any other keeps it so only between its neighbours.
    if (sorted && insert.hInsertAfter != TVI_SORT) {
        // In a list that was sorted, comparing with the two neighbours is enough. Appending "b" to
        // "a", "c" finds "c" before it and clears the flag, and later sorted insertions then walk
        // the list. This has to come before the insertion, which may invalidate the iterator, and
        // before the move that empties item.
        sorted = (at == siblings.begin() || !sortsAfter(*(at - 1))) &&
                 (at == siblings.end() || CompareNoCase(item->text, (*at)->text) <= 0);
    }
    TreeItem *raw = item.get();
    siblings.insert(at, raw);
    tree.items[reinterpret_cast<uintptr_t>(raw->handle)] = std::move(item);
    return raw;
}

// One item whose children are gone, told to the parent; withSiblings takes it out of its own list too.
void DeleteItemAlone(Desktop &desktop, Window &window, TreeItem *item, bool withSiblings) {
    // The descendants have already left tree.items without being taken out of this list, so it is
    // cleared before the parent is told and can look at the item. An empty list counts as sorted.
    item->children.clear();
    item->childrenSorted = true;
    NMTREEVIEWA note{};
    Describe(item, note.itemOld);
    // Sent while the item is still in tree.items, so the parent can query it by handle during the
    // notification.
    desktop.Notify(window, TVN_DELETEITEMA, &note.hdr);
    TreeState &tree = *window.tree;
    if (withSiblings) {
        auto &siblings = Siblings(tree, item->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
        if (siblings.empty()) SiblingsSorted(tree, item->parent) = true;
    }
    // The caret and the drop highlight must not outlive their item. They are simply cleared; no
    // selection change is announced.
    if (tree.caret == item) tree.caret = nullptr;
    if (tree.dropHilite == item) tree.dropHilite = nullptr;
    auto entry = tree.items.find(reinterpret_cast<uintptr_t>(item->handle));
    if (entry != tree.items.end()) {
        // The item is moved aside, not destroyed here, because callers further up may still hold
        // its raw pointer; the copied list of roots in TVM_DELETEITEM is one such place.
        TreeGraveyard().push_back(std::move(entry->second));
        tree.items.erase(entry);
    }
}

// The item and everything below it, children first, each told to the parent as it goes; each item's
// children are the ones it had when the deletion reached it. The children leave their list all at once
// when the last of them is gone, so that an item of many children (a Log page of a note for every vertex)
// is deleted in time that grows with them, not with their square; withSiblings takes the item out of its
// own list too. The way down is kept on the heap, so that a tree of any depth is deleted; a window that a
// notification destroyed ends the deletion.
void Delete(Desktop &desktop, Window &window, TreeItem *item, bool withSiblings = true) {
    HWND handle = window.handle;
    struct Level {
        TreeItem *item;
        // A copy, so that a handler that changes the item's children does not disturb the walk.
        std::vector<TreeItem *> children;
        size_t next;
    };
    std::vector<Level> path;
    path.push_back({item, item->children, 0});
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next < level.children.size()) {
            if (!desktop.FindWindow(handle)) return;
            TreeItem *child = level.children[level.next++];
            path.push_back({child, child->children, 0});
            continue;
        }
        TreeItem *done = level.item;
        // Only the item the caller named sits at the bottom of the path, and only it is taken out
        // of its siblings' list. For A over B and D, with C below B, the order is C, B, D, A, and
        // A alone is erased singly.
        const bool own = path.size() == 1 && withSiblings;
        path.pop_back();
        if (!desktop.FindWindow(handle)) return;
        DeleteItemAlone(desktop, window, done, own);
    }
}

// Moves the selection, asking the parent first and telling it afterwards. A null item clears the
// selection; choosing the item already selected succeeds without any notification.
BOOL Select(Desktop &desktop, Window &window, TreeItem *item, UINT action) {
    TreeState &tree = *window.tree;
    if (tree.caret == item) return TRUE;
    HWND handle = window.handle;
    NMTREEVIEWA note{};
    note.action = action;
    Describe(tree.caret, note.itemOld);
    Describe(item, note.itemNew);
    // A nonzero answer refuses the change, and nothing has been altered up to this point.
    if (desktop.Notify(window, TVN_SELCHANGINGA, &note.hdr)) return FALSE;
    if (!desktop.FindWindow(handle)) return FALSE;
    // Read again after the notification, since the handler may itself have moved the selection;
    // the selected bit must be taken from the item that holds it now.
    TreeItem *old = tree.caret;
    if (old) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    if (item) {
        item->state |= TVIS_SELECTED;
        // Every ancestor is opened so that the new selection is on view. This happens without the
        // expansion notifications that a double click sends.
        for (TreeItem *parent = item->parent; parent; parent = parent->parent)
            if (!parent->children.empty()) parent->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    }
    tree.caret = item;
    // Described a second time so that the notification carries the states after the change.
    Describe(old, note.itemOld);
    Describe(item, note.itemNew);
    note.action = action;
    desktop.Notify(window, TVN_SELCHANGEDA, &note.hdr);
    return TRUE;
}

// Changes the state only; the notifications around an expansion are sent by TreeClick. An item
// without children is refused, while expanding one already expanded still returns TRUE.
BOOL Expand(TreeItem *item, UINT flag) {
    if (!item || item->children.empty()) return FALSE;
    // The action lies in the two low bits, and any further flags are ignored. Collapsing leaves
    // TVIS_EXPANDEDONCE set.
    switch (flag & 3) {
    case TVE_EXPAND: item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE; return TRUE;
    case TVE_COLLAPSE: item->state &= ~static_cast<UINT>(TVIS_EXPANDED); return TRUE;
    case TVE_TOGGLE:
        item->state ^= TVIS_EXPANDED;
        item->state |= (item->state & TVIS_EXPANDED) ? TVIS_EXPANDEDONCE : 0;
        return TRUE;
    default: return FALSE;
    }
}

TreeItem *Next(Window &window, UINT flag, HTREEITEM handle) {
    TreeState &tree = *window.tree;
    TreeItem *item = IsRoot(handle) ? nullptr : FindTreeItem(window, handle);
    switch (flag) {
    case TVGN_ROOT: return tree.roots.empty() ? nullptr : tree.roots.front();
    case TVGN_CARET: return tree.caret;
    case TVGN_DROPHILITE: return tree.dropHilite;
    case TVGN_CHILD: {
        // item is null both for the root level and for an unknown handle. This test parts them:
        // the root level goes on to the first root, the unknown handle yields null.
        if (!IsRoot(handle) && !item) return nullptr;
        auto &children = Siblings(tree, item);
        return children.empty() ? nullptr : children.front();
    }
    case TVGN_PARENT: return item ? item->parent : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!item) return nullptr;
        auto &siblings = Siblings(tree, item->parent);
        auto self = std::find(siblings.begin(), siblings.end(), item);
        if (flag == TVGN_NEXT) return self + 1 < siblings.end() ? *(self + 1) : nullptr;
        return self > siblings.begin() ? *(self - 1) : nullptr;
    }
    case TVGN_FIRSTVISIBLE:
    case TVGN_LASTVISIBLE: {
        // There is no scroll position, so the first and last visible items are the ends of the
        // whole expanded list, however small the client area.
        auto visible = VisibleItems(tree);
        if (visible.empty()) return nullptr;
        return flag == TVGN_FIRSTVISIBLE ? visible.front() : visible.back();
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        // An item below a collapsed ancestor is not in this list and so has no visible neighbours.
        auto visible = VisibleItems(tree);
        auto self = std::find(visible.begin(), visible.end(), item);
        if (!item || self == visible.end()) return nullptr;
        if (flag == TVGN_NEXTVISIBLE) return self + 1 < visible.end() ? *(self + 1) : nullptr;
        return self > visible.begin() ? *(self - 1) : nullptr;
    }
    default: return nullptr;
    }
}

void Paint(Desktop &desktop, Window &window) {
    window.lastPaint.clear();
    HWND handle = window.handle;
    HDC dc = reinterpret_cast<HDC>(desktop.NewObjectHandle());
    NMTVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = desktop.ClientRect(window);
    LRESULT answer = desktop.Notify(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    if (!desktop.FindWindow(handle) || (answer & CDRF_SKIPDEFAULT)) return;
    // A stored colour of 0xFFFFFFFF falls back to black text or a white background.
    COLORREF text = window.tree->textColor == 0xFFFFFFFF ? RGB(0, 0, 0) : window.tree->textColor;
    COLORREF back = window.tree->background == 0xFFFFFFFF ? RGB(255, 255, 255) : window.tree->background;
    // The list is built once, so an expansion made by a handler during the paint does not change
    // which items are walked.
    for (TreeItem *item : VisibleItems(*window.tree)) {
        bool byDefault = true;
        COLORREF used = text;
        if (answer & CDRF_NOTIFYITEMDRAW) {
            draw = NMTVCUSTOMDRAW{};
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.hdc = dc;
            draw.nmcd.rc = TreeRow(window, item);
            draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item->handle);
            draw.nmcd.uItemState = (item->state & TVIS_SELECTED) ? CDIS_SELECTED : 0;
            draw.nmcd.lItemlParam = item->param;
            // The colours in force are filled in beforehand, so a parent that answers CDRF_NEWFONT
            // without touching them keeps them.
            draw.clrText = text;
            draw.clrTextBk = back;
            draw.iLevel = Depth(item);
            LRESULT itemAnswer = desktop.Notify(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
            if (!desktop.FindWindow(handle)) return;
            byDefault = !(itemAnswer & CDRF_SKIPDEFAULT);
            // The colours the parent wrote take effect only when it answers CDRF_NEWFONT.
            if (itemAnswer & CDRF_NEWFONT) used = draw.clrText;
            if (itemAnswer & CDRF_NOTIFYPOSTPAINT) {
                draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                desktop.Notify(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
            }
        }
        // The record holds, for each item, whether the control was left to draw it and the text
        // colour that applied; the background is offered to the parent but not recorded.
        window.lastPaint.push_back({reinterpret_cast<DWORD_PTR>(item->handle), byDefault, used});
    }
}

}  // namespace

// Deletion erases the entry, so a handle kept across a notification yields null once its item is
// gone. That is why code that must survive a handler keeps the handle rather than the pointer.
TreeItem *FindTreeItem(Window &window, HTREEITEM handle) {
    if (!window.tree) return nullptr;
    auto found = window.tree->items.find(reinterpret_cast<uintptr_t>(handle));
    return found == window.tree->items.end() ? nullptr : found->second.get();
}

RECT TreeRow(const Window &window, const TreeItem *item) {
    auto visible = VisibleItems(*window.tree);
    auto self = std::find(visible.begin(), visible.end(), item);
    // An item hidden by a collapsed ancestor gets an empty rectangle. Callers test for bottom ==
    // 0, which no visible row can have: the first ends at 16, the third runs from 32 to 48.
    if (self == visible.end()) return {0, 0, 0, 0};
    LONG row = static_cast<LONG>(self - visible.begin());
    LONG width = Desktop::Get().ClientRect(window).right;
    return {0, row * kRowHeight, width, (row + 1) * kRowHeight};
}

namespace {

// Puts the cursor at the middle of the row in screen coordinates, for handlers that ask where the
// click fell, as the click notifications carry a bare header. With the client origin at (100, 50)
// and a width of 200, the third row gives (200, 90).
void PointAt(Desktop &desktop, Window &window, const TreeItem *item) {
    RECT row = TreeRow(window, item);
    POINT origin = desktop.ClientOrigin(window);
    desktop.cursor = {origin.x + (row.left + row.right) / 2, origin.y + (row.top + row.bottom) / 2};
}

bool Reachable(Desktop &desktop, Window &window, TreeItem *item) {
    if (!item || TreeRow(window, item).bottom == 0) {
        desktop.Error("tree view " + std::to_string(window.id) + ": the item clicked is not visible");
        return false;
    }
    return true;
}

}  // namespace

// Plays a click in a fixed order: cursor, focus, selection, NM_CLICK, and for a double click
// NM_DBLCLK and the expansion. After each notification the window may be gone, so it is looked up
// before the next step.
void TreeClick(Window &window, TreeItem *item, bool twice) {
    Desktop &desktop = Desktop::Get();
    HWND handle = window.handle;
    if (!Reachable(desktop, window, item)) return;
    HTREEITEM itemHandle = item->handle;
    PointAt(desktop, window, item);
    desktop.focus = handle;
    // The result is not used: NM_CLICK follows even when the parent refused the selection.
    Select(desktop, window, item, TVC_BYMOUSE);
    if (!desktop.FindWindow(handle)) return;
    NMHDR header{};
    desktop.Notify(window, NM_CLICK, &header);
    if (!twice || !desktop.FindWindow(handle)) return;
    LRESULT handled = desktop.Notify(window, NM_DBLCLK, &header);
    item = desktop.FindWindow(handle) ? FindTreeItem(window, itemHandle) : nullptr;
    // A nonzero answer to NM_DBLCLK means the parent dealt with it, and the item is then neither
    // expanded nor collapsed.
    if (handled || !item || item->children.empty()) return;
    NMTREEVIEWA note{};
    // Announces the opposite of the current state, which is what the toggle below brings about
    // unless the parent refuses with a nonzero answer.
    note.action = (item->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    Describe(item, note.itemNew);
    if (desktop.Notify(window, TVN_ITEMEXPANDINGA, &note.hdr)) return;
    if (!desktop.FindWindow(handle) || !(item = FindTreeItem(window, itemHandle))) return;
    Expand(item, TVE_TOGGLE);
    // Filled in again so that the parent receives the state after the toggle.
    Describe(item, note.itemNew);
    desktop.Notify(window, TVN_ITEMEXPANDEDA, &note.hdr);
}

// A right click leaves the selection and the focus alone. The context menu message follows only if
// the parent answers NM_RCLICK with zero.
void TreeRightClick(Window &window, TreeItem *item) {
    Desktop &desktop = Desktop::Get();
    HWND handle = window.handle;
    if (!Reachable(desktop, window, item)) return;
    PointAt(desktop, window, item);
    NMHDR header{};
    LRESULT handled = desktop.Notify(window, NM_RCLICK, &header);
    if (handled || !desktop.FindWindow(handle)) return;
    // Sent to the tree itself, with the cursor's screen position packed into two 16-bit words;
    // TreeViewProc passes it on to DefWindowProcA.
    desktop.Send(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle),
                 MAKELPARAM(desktop.cursor.x, desktop.cursor.y));
}

LRESULT CALLBACK TreeViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(hWnd);
    if (!window || !window->tree) return 0;
    TreeState &tree = *window->tree;
    switch (message) {
    case TVM_INSERTITEMA: {
        auto *insert = reinterpret_cast<const TVINSERTSTRUCTA *>(lParam);
        TreeItem *item = insert ? Insert(desktop, *window, *insert) : nullptr;
        return reinterpret_cast<LRESULT>(item ? item->handle : nullptr);
    }
    case TVM_DELETEITEM: {
        HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        if (IsRoot(handle)) {
            // Copied because each deletion takes its item out of tree.roots. A handler may also
            // delete other roots meanwhile, so each one is looked up again before its turn.
            std::vector<TreeItem *> roots = tree.roots;
            for (TreeItem *item : roots) {
                if (!desktop.FindWindow(hWnd)) break;
                if (FindTreeItem(*window, item->handle)) Delete(desktop, *window, item);
            }
            return TRUE;
        }
        TreeItem *item = FindTreeItem(*window, handle);
        if (!item) return FALSE;
        Delete(desktop, *window, item);
        return TRUE;
    }
    case TVM_EXPAND:
        return Expand(FindTreeItem(*window, reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
    case TVM_GETITEMA:
    case TVM_SETITEMA: {
        auto *fields = reinterpret_cast<TVITEMA *>(lParam);
        TreeItem *item = fields ? FindTreeItem(*window, fields->hItem) : nullptr;
        if (!item) return FALSE;
        if (message == TVM_GETITEMA) {
            if ((fields->mask & TVIF_TEXT) && fields->pszText && fields->cchTextMax > 0) {
                // One place is kept for the terminating zero: with cchTextMax 5, "Trackbar" is
                // returned as "Trac".
                size_t count = std::min(item->text.size(), static_cast<size_t>(fields->cchTextMax - 1));
                std::memcpy(fields->pszText, item->text.data(), count);
                fields->pszText[count] = 0;
            }
            if (fields->mask & TVIF_PARAM) fields->lParam = item->param;
            if (fields->mask & TVIF_STATE) fields->state = item->state;  // the whole state, whatever stateMask
            if (fields->mask & TVIF_IMAGE) fields->iImage = item->image;
            if (fields->mask & TVIF_SELECTEDIMAGE) fields->iSelectedImage = item->selectedImage;
            if (fields->mask & TVIF_CHILDREN) fields->cChildren = item->children.empty() ? 0 : 1;
            return TRUE;
        }
        if ((fields->mask & TVIF_TEXT) && fields->pszText && fields->pszText != LPSTR_TEXTCALLBACKA) {
            item->text = fields->pszText;
            // The item is not moved; clearing the flag makes the next sorted insertion walk the
            // list instead of halving it.
            SiblingsSorted(*window->tree, item->parent) = false;  // a new text may stand out of order
        }
        if (fields->mask & TVIF_PARAM) item->param = fields->lParam;
        if (fields->mask & TVIF_STATE)
            item->state = (item->state & ~fields->stateMask) | (fields->state & fields->stateMask);
        if (fields->mask & TVIF_IMAGE) item->image = fields->iImage;
        if (fields->mask & TVIF_SELECTEDIMAGE) item->selectedImage = fields->iSelectedImage;
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        TreeItem *item = FindTreeItem(*window, reinterpret_cast<HTREEITEM>(wParam));
        return item ? (item->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETNEXTITEM: {
        TreeItem *item = Next(*window, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        return reinterpret_cast<LRESULT>(item ? item->handle : nullptr);
    }
    case TVM_SELECTITEM: {
        HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        TreeItem *item = handle ? FindTreeItem(*window, handle) : nullptr;
        // A null handle is a valid request to clear the selection or highlight; a handle that
        // finds no item is an error.
        if (handle && !item) return FALSE;
        if (wParam == TVGN_CARET) return Select(desktop, *window, item, TVC_UNKNOWN);
        if (wParam == TVGN_DROPHILITE) {
            // The old item loses its bit before the new one gains it, so choosing the same item
            // again leaves it highlighted.
            if (tree.dropHilite) tree.dropHilite->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
            tree.dropHilite = item;
            if (item) item->state |= TVIS_DROPHILITED;
            return TRUE;
        }
        // Scrolling an item to the top is accepted without effect, as rows are always counted from
        // the first item; other codes are refused.
        return wParam == TVGN_FIRSTVISIBLE;
    }
    case TVM_ENSUREVISIBLE: {
        TreeItem *item = FindTreeItem(*window, reinterpret_cast<HTREEITEM>(lParam));
        if (!item) return FALSE;
        // Opening the ancestors is all that is needed to give the item a row; nothing is scrolled.
        for (TreeItem *parent = item->parent; parent; parent = parent->parent) parent->state |= TVIS_EXPANDED;
        return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(tree.items.size());
    // Counts whole rows only: a client height of 100 gives 6.
    case TVM_GETVISIBLECOUNT: return desktop.ClientRect(*window).bottom / kRowHeight;
    case TVM_GETINDENT: return 19;
    case TVM_SETINDENT: return 0;
    case TVM_GETITEMRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        if (!rect) return FALSE;
        HTREEITEM handle;
        // The caller passes the item's handle in the first bytes of the rectangle that receives
        // the answer. It is copied out bytewise because a RECT need not be aligned for a pointer,
        // and before the rectangle is overwritten.
        std::memcpy(&handle, rect, sizeof handle);
        TreeItem *item = FindTreeItem(*window, handle);
        RECT row = item ? TreeRow(*window, item) : RECT{};
        if (!item || row.bottom == 0) return FALSE;
        *rect = row;
        return TRUE;
    }
    case TVM_HITTEST: {
        auto *test = reinterpret_cast<TVHITTESTINFO *>(lParam);
        if (!test) return 0;
        RECT client = desktop.ClientRect(*window);
        test->hItem = nullptr;
        // The vertical tests come first, so a point both above and to the left is reported as
        // above only.
        if (test->pt.y < 0) test->flags = TVHT_ABOVE;
        else if (test->pt.y >= client.bottom) test->flags = TVHT_BELOW;
        else if (test->pt.x < 0) test->flags = TVHT_TOLEFT;
        else if (test->pt.x >= client.right) test->flags = TVHT_TORIGHT;
        else {
            auto visible = VisibleItems(tree);
            // The tests before this leave y at zero or more, so the cast cannot wrap. A y of 40
            // falls in row 2, the third visible item.
            size_t row = static_cast<size_t>(test->pt.y / kRowHeight);
            if (row < visible.size()) {
                test->hItem = visible[row]->handle;
                test->flags = TVHT_ONITEMLABEL;
            } else {
                test->flags = TVHT_NOWHERE;
            }
        }
        return reinterpret_cast<LRESULT>(test->hItem);
    }
    case TVM_SETBKCOLOR: {
        COLORREF previous = tree.background;
        tree.background = static_cast<COLORREF>(lParam);
        // Passing through a signed 32-bit value widens 0xFFFFFFFF to -1 in a 64-bit result, so a
        // caller that compares with -1 recognises an unset colour.
        return static_cast<LRESULT>(static_cast<int32_t>(previous));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<int32_t>(tree.background));
    case TVM_SETTEXTCOLOR: {
        COLORREF previous = tree.textColor;
        tree.textColor = static_cast<COLORREF>(lParam);
        return static_cast<LRESULT>(static_cast<int32_t>(previous));
    }
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<int32_t>(tree.textColor));
    case WM_PAINT: Paint(desktop, *window); return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

}  // namespace kiro::win32
