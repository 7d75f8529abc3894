// The controls as the plug-in's pages and dialogs use them: values, returned results and notification order.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "common/small_stack.h"
#include "dialog_fixture.h"

using namespace kiro::testing;

namespace {

// Drives the tree view, trackbar, edit, check box and mouse of a scripted dialog and compares
// their answers and notifications with Win32 behaviour. SetUp opens the dialog with a Recorder and
// looks up the tree and the slider; Insert, Next and StateAsRead wrap the tree messages the tests
// repeat. Notifications end up in the recorder in the order sent, so tests clear its lists between
// steps and replace onNotify to answer or veto. Larger tree tests compare against a plain list,
// bound the time of a deletion, and run on a small stack.
class ControlsTest : public ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        dialog = fixture::OpenOptions(record);
        ASSERT_NE(dialog, nullptr);
        tree = GetDlgItem(dialog, fixture::kTree);
        slider = GetDlgItem(dialog, fixture::kSlider);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        ScriptedDesktopTest::TearDown();
    }

    // Adds an item and returns its handle. By default it goes last under its parent; param is the
    // caller's value stored with the item, which several tests use to recognise it in
    // notifications. The text field is not const, hence the cast.
    HTREEITEM Insert(HTREEITEM parent, const char *text, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<char *>(text);
        insert.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // One step through the tree in the direction of the flag; a null result means there is no such
    // item.
    HTREEITEM Next(UINT flag, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
    }
    // The state as the plug-in reads it: TVIF_STATE with the state-image mask.
    UINT StateAsRead(HTREEITEM item) {
        TVITEMA fields{};
        fields.mask = TVIF_STATE;
        fields.hItem = item;
        fields.stateMask = TVIS_STATEIMAGEMASK;
        SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&fields));
        // The state is returned as the control filled it in, without applying the mask here. The
        // tests on TVIS_EXPANDED depend on that.
        return fields.state;
    }
    // Works on a copy, so the recorder keeps its list. Custom draw codes come from painting and
    // would blur the order of the others.
    std::vector<UINT> Notifications() {
        std::vector<UINT> codes = record.notifyCodes;
        codes.erase(std::remove(codes.begin(), codes.end(), static_cast<UINT>(NM_CUSTOMDRAW)), codes.end());
        return codes;
    }

    fixture::Recorder record;
    HWND dialog = nullptr;
    HWND tree = nullptr;
    HWND slider = nullptr;
};

std::string Lower(std::string text) {
    // The step through unsigned char is needed because tolower is undefined for negative values,
    // which a plain char can hold.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(ControlsTest, SortedInsertionOrdersSiblingsIgnoringCase) {
    std::vector<std::string> names = {"mesh10", "Box02", "box01", "Camera", "_pivot", "Zeta", "camera", "Box02"};
    // The expected outcome is _pivot, box01, Box02, Box02, Camera, camera, mesh10, Zeta. The
    // underscore comes first because it lies below the lower-case letters.
    for (const std::string &name : names) Insert(TVI_ROOT, name.c_str(), TVI_SORT);
    // Reference: a stable sort on the lower-case texts (equal texts keep their insertion order).
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string &a, const std::string &b) { return Lower(a) < Lower(b); });
    std::vector<std::string> actual;
    for (const TreeItemInfo &item : TreeItems(tree)) actual.push_back(item.text);
    EXPECT_EQ(actual, expected);
}

// Sorted insertions among siblings that other insertions and new texts put out of order land where the
// control's walk puts them: before the first sibling that sorts after the new text. The reference is
// that walk over a plain list of texts.
TEST_F(ControlsTest, SortedInsertionAmongSiblingsInAnyOrderMatchesTheWalk) {
    // The comparison is strict: an equal text does not count as sorting after, so a new item lands
    // behind its equals.
    const auto after = [](const std::string &a, const std::string &b) { return Lower(a) > Lower(b); };
    const char *const words[] = {"b", "A", "c", "a", "B", "d", "C", "bb", "Ab", ""};
    // A fixed seed, so a failing round and step can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        std::vector<std::string> model;
        std::vector<HTREEITEM> items;  // in model order
        for (int step = 0; step < 30; ++step) {
            const std::string text = words[random() % std::size(words)];
            // Odd rounds mix every insertion; even ones only sorted insertions, new texts and deletions.
            const unsigned pick = random() % 10;
            // Kinds 0 to 4 insert sorted, 5 first, 6 last, 7 behind a chosen item, 8 gives a new
            // text and 9 deletes. Even rounds map the ten picks to 0, 8 and 9 in shares of six,
            // two and two. On an empty list kinds 7 to 9 do nothing.
            const unsigned kind = round % 2 != 0 ? pick : (pick < 6 ? 0 : (pick < 8 ? 8 : 9));
            if (kind < 5) {
                // The first sibling that sorts after the text decides, even if a better place
                // follows: among c, A, b a new B goes before c, to index 0.
                auto at =
                    std::find_if(model.begin(), model.end(), [&](const std::string &o) { return after(o, text); });
                // Taken before the insertion, which may invalidate the iterator. The handle list
                // needs the same index to stay parallel to the texts.
                const auto index = at - model.begin();
                model.insert(at, text);
                items.insert(items.begin() + index, Insert(TVI_ROOT, text.c_str(), TVI_SORT));
            } else if (kind < 7) {
                const bool first = kind == 5;
                model.insert(first ? model.begin() : model.end(), text);
                HTREEITEM item = Insert(TVI_ROOT, text.c_str(), first ? TVI_FIRST : TVI_LAST);
                items.insert(first ? items.begin() : items.end(), item);
            } else if (kind == 7 && !model.empty()) {
                const size_t index = random() % model.size();
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(index) + 1, text);
                // The chosen item's handle is passed as the one to insert behind, so the new item
                // takes the place at index + 1 in both lists.
                items.insert(items.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                             Insert(TVI_ROOT, text.c_str(), items[index]));
            } else if (kind == 8 && !model.empty()) {
                const size_t index = random() % model.size();
                TVITEMA set{};
                set.mask = TVIF_TEXT;
                set.hItem = items[index];
                set.pszText = const_cast<char *>(text.c_str());
                // A new text leaves the item where it is. This is how the siblings get out of
                // order without any unsorted insertion.
                ASSERT_TRUE(SendMessageA(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
                model[index] = text;
            } else if (!model.empty()) {
                const size_t index = random() % model.size();
                ASSERT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[index])));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
            }
            std::vector<std::string> actual;
            for (const TreeItemInfo &item : TreeItems(tree)) actual.push_back(item.text);
            // Compared after every step, so a failure names the operation that caused it and not a
            // later one.
            ASSERT_EQ(actual, model) << "step " << step;
        }
    }
}

TEST_F(ControlsTest, ItemDataKeepsAWholePointer) {
    static int target;
    const LPARAM pointer = reinterpret_cast<LPARAM>(&target);
    // Needs more than 32 bits: a control that kept half of the value would return 0x456789AB.
    const LPARAM wide = static_cast<LPARAM>(0x7123456789ABLL);
    HTREEITEM first = Insert(TVI_ROOT, "first", TVI_LAST, pointer);
    HTREEITEM second = Insert(TVI_ROOT, "second", TVI_LAST, 0);
    TVITEMA set{};
    set.mask = TVIF_PARAM;
    set.hItem = second;
    set.lParam = wide;
    // With just TVIF_PARAM in the mask, the other fields of the structure are ignored. This covers
    // data set after the insertion, while the first item got its data with it.
    EXPECT_TRUE(SendMessageA(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    for (auto [item, value] : {std::pair{first, pointer}, std::pair{second, wide}}) {
        TVITEMA get{};
        get.mask = TVIF_PARAM;
        get.hItem = item;
        ASSERT_TRUE(SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
        EXPECT_EQ(get.lParam, value);
    }
}

TEST_F(ControlsTest, ExpandedStateShowsThroughTheStateImageMask) {
    HTREEITEM group = Insert(TVI_ROOT, "Meshes");
    HTREEITEM leaf = Insert(group, "Box01");
    // A new item with a child starts collapsed.
    EXPECT_EQ(StateAsRead(group) & TVIS_EXPANDED, 0u);
    EXPECT_TRUE(SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group)));
    EXPECT_EQ(StateAsRead(group) & TVIS_EXPANDED, static_cast<UINT>(TVIS_EXPANDED));
    // TVM_GETITEMSTATE does apply its mask, so the expanded bit that StateAsRead lets through is
    // missing here and the result is 0.
    EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_STATEIMAGEMASK), 0);
    EXPECT_TRUE(SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(group)));
    EXPECT_EQ(StateAsRead(group) & TVIS_EXPANDED, 0u);
    // An item without children cannot be expanded.
    EXPECT_FALSE(SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf)));
    EXPECT_EQ(StateAsRead(leaf) & TVIS_EXPANDED, 0u);
}

TEST_F(ControlsTest, NavigationAddressesTheRootWhenGivenNoItem) {
    HTREEITEM a = Insert(TVI_ROOT, "a");
    // A null parent means the top level, the same as TVI_ROOT.
    HTREEITEM b = Insert(nullptr, "b");
    HTREEITEM a1 = Insert(a, "a1");
    HTREEITEM a2 = Insert(a, "a2");
    EXPECT_EQ(Next(TVGN_ROOT, nullptr), a);
    // Asked for a child of nothing, the tree gives its first top-level item, as it does for
    // TVI_ROOT on the next line.
    EXPECT_EQ(Next(TVGN_CHILD, nullptr), a);
    EXPECT_EQ(Next(TVGN_CHILD, TVI_ROOT), a);
    EXPECT_EQ(Next(TVGN_CHILD, a), a1);
    EXPECT_EQ(Next(TVGN_NEXT, a1), a2);
    EXPECT_EQ(Next(TVGN_NEXT, a2), nullptr);
    EXPECT_EQ(Next(TVGN_NEXT, a), b);
    EXPECT_EQ(Next(TVGN_PARENT, a2), a);
    // A top-level item has no parent: the answer is null, not TVI_ROOT.
    EXPECT_EQ(Next(TVGN_PARENT, a), nullptr);
    // Inserting items selects none of them.
    EXPECT_EQ(Next(TVGN_CARET, nullptr), nullptr);
}

TEST_F(ControlsTest, DeletingTheRootEmptiesTheTreeAndReportsEachItem) {
    HTREEITEM a = Insert(TVI_ROOT, "a");
    Insert(a, "a1");
    Insert(TVI_ROOT, "b");
    // One item is selected so that the deletion also has a selection to drop. The notifications of
    // selecting are cleared next.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    record.notifyCodes.clear();
    EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(TVGN_CARET, nullptr), nullptr);
    // One report each for a, a1 and b, and no selection change among them, although the selected
    // item was deleted.
    EXPECT_EQ(Notifications(), std::vector<UINT>(3, TVN_DELETEITEM));
    // A deleted item's handle is dead.
    TVITEMA get{};
    get.mask = TVIF_TEXT;
    get.hItem = a;
    EXPECT_FALSE(SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
}

// An item of many children (a Log page that notes every vertex of a skin) is deleted, each child reported, in a
// time that grows with its children; a list that searched and shifted its items for every child deleted took
// the square of them, some sixty times as long at eight times the children.
TEST_F(ControlsTest, DeletingAnItemOfManyChildrenTakesTimeThatGrowsWithThem) {
    // Counts the processor time of this thread, so waiting while other programs run does not enter
    // the measurement.
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    // Empties the tree, builds an item with the given number of children, and times nothing but
    // its deletion. The sibling added after it shows that the neighbours survive.
    const auto deleteSeconds = [&](int children) {
        SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        HTREEITEM group = Insert(TVI_ROOT, "Meshes");
        HTREEITEM body = Insert(group, "Body");
        for (int i = 0; i < children; ++i) Insert(body, "a note");
        HTREEITEM after = Insert(group, "Arm");
        record.notifyCodes.clear();
        const double start = threadSeconds();
        EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(body)));
        const double seconds = threadSeconds() - start;
        // The children and the item itself are reported, hence one more than the number of
        // children.
        EXPECT_EQ(Notifications(), std::vector<UINT>(size_t(children) + 1, TVN_DELETEITEM));
        // The item's sibling and parent stay, the sibling first under the parent now.
        EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(Next(TVGN_CHILD, group), after);
        return seconds;
    };
    // Larger than any real measurement, so the first round replaces both values.
    double few = 1e9, many = 1e9;
    // The best of three rounds counts, as a disturbance can make a run longer but not shorter.
    for (int round = 0; round < 3; ++round) {
        few = std::min(few, deleteSeconds(5000));
        many = std::min(many, deleteSeconds(40000));
    }
    // Eight times the children should take about 8 times as long, and about 64 times with
    // quadratic work; 24 lies between the two. The lower bound on the divisor keeps a tiny
    // measurement from inflating the ratio.
    EXPECT_LT(many / std::max(few, 1e-4), 24.0) << few << " s for 5000 children, " << many << " s for 40000";
}

// A chain of items, each under the one before (the Bones page of a long chain of bones), is shown, listed
// and deleted on a stack of one mebibyte, far less than a walk by recursion over it takes.
TEST_F(ControlsTest, AChainOfItemsDeeperThanTheStackIsShownListedAndDeleted) {
    constexpr int kDepth = 100000;
    // A failed ASSERT inside the lambda leaves just the lambda. This flag, set on its last line,
    // shows that it got to the end.
    bool ran = false;
    ASSERT_TRUE(RunOnStackOf(kSmallStackBytes, [&] {
        std::vector<HTREEITEM> chain;
        HTREEITEM parent = TVI_ROOT;
        // Each new item becomes the parent of the next, so the stored number i is also the depth
        // of the item.
        for (int i = 0; i < kDepth; ++i) chain.push_back(parent = Insert(parent, "link", TVI_LAST, i));
        HTREEITEM after = Insert(TVI_ROOT, "after", TVI_LAST, kDepth);
        for (HTREEITEM item : chain) SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        // With the whole chain expanded, the next visible item after the deepest is the top-level
        // one inserted last.
        EXPECT_EQ(Next(TVGN_NEXTVISIBLE, chain.back()), after);
        EXPECT_EQ(Next(TVGN_LASTVISIBLE, nullptr), after);

        const std::vector<TreeItemInfo> items = TreeItems(tree);
        ASSERT_EQ(items.size(), size_t(kDepth) + 1);
        for (int i = 0; i <= kDepth; ++i) {
            // The chain items have a depth equal to their number; the last item, number 100000, is
            // at depth 0. The first mismatch ends the loop, so one fault does not print a hundred
            // thousand messages.
            if (items[i].param == i && items[i].depth == (i < kDepth ? i : 0)) continue;
            ADD_FAILURE() << "item " << i << " listed as " << items[i].param << " at depth " << items[i].depth;
            break;
        }

        // The deepest item goes first, each item after the items below it.
        std::vector<LPARAM> deleted;
        record.onNotify = [&](NMHDR *header) -> LRESULT {
            // For a deletion the item's data arrives in itemOld.
            if (header->code == TVN_DELETEITEM)
                deleted.push_back(reinterpret_cast<NMTREEVIEWA *>(header)->itemOld.lParam);
            return 0;
        };
        EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(chain.front())));
        // The handler refers to the local vector, so it is taken out before that vector goes away.
        record.onNotify = nullptr;
        std::vector<LPARAM> expected(kDepth);
        // From 99999 down to 0: children before their parents.
        for (int i = 0; i < kDepth; ++i) expected[i] = kDepth - 1 - i;
        EXPECT_EQ(deleted, expected);
        EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(Next(TVGN_ROOT, nullptr), after);
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

TEST_F(ControlsTest, SelectingAHiddenItemExpandsItsParentsAndNotifies) {
    HTREEITEM group = Insert(TVI_ROOT, "Bones");
    HTREEITEM bone = Insert(group, "Bip01", TVI_LAST, 1234);
    LPARAM changedTo = 0;
    record.onNotify = [&](NMHDR *header) -> LRESULT {
        // Remembers which item the selection moved to; for TVN_SELCHANGED that is in itemNew.
        if (header->code == TVN_SELCHANGED) changedTo = reinterpret_cast<NMTREEVIEWA *>(header)->itemNew.lParam;
        return 0;
    };
    // Unlike the tab control's own message, selecting in a tree by program does notify the parent.
    EXPECT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bone)));
    EXPECT_EQ(Notifications(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(changedTo, 1234);
    EXPECT_EQ(StateAsRead(group) & TVIS_EXPANDED, static_cast<UINT>(TVIS_EXPANDED));
    EXPECT_EQ(Next(TVGN_CARET, nullptr), bone);
    // A change the parent refuses does not happen.
    record.onNotify = [](NMHDR *header) -> LRESULT { return header->code == TVN_SELCHANGING; };
    // The handler answers nonzero to TVN_SELCHANGING, which refuses the change: the message
    // returns FALSE and the old item stays selected.
    EXPECT_FALSE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(group)));
    EXPECT_EQ(Next(TVGN_CARET, nullptr), bone);
}

TEST_F(ControlsTest, ClicksNotifyInTheOrderOfTheControl) {
    HTREEITEM group = Insert(TVI_ROOT, "Cameras");
    HTREEITEM camera = Insert(group, "Cam");
    HTREEITEM target = Insert(group, "Cam.Target");
    // The children have to be visible before they can be clicked.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));

    ClickTreeItem(tree, camera);
    // The selection changes before the click itself is reported.
    EXPECT_EQ(Notifications(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));

    record.notifyCodes.clear();
    DoubleClickTreeItem(tree, group);  // an item with children toggles when the parent lets it
    EXPECT_EQ(Notifications(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK, NM_DBLCLK,
                                                  TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(StateAsRead(group) & TVIS_EXPANDED, 0u);
    // The double click has collapsed the group, and the next step needs its child in view again.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));

    // Right click: NM_RCLICK with the cursor over the item, then WM_CONTEXTMENU from the tree; no selection.
    record.notifyCodes.clear();
    HTREEITEM underCursor = nullptr;
    record.onNotify = [&](NMHDR *header) -> LRESULT {
        if (header->code == NM_RCLICK) {
            TVHITTESTINFO hit{};
            // The cursor is read while the notification is handled, as a program does that looks
            // for the item to show a menu for. The hit test wants client coordinates, hence the
            // conversion.
            GetCursorPos(&hit.pt);
            ScreenToClient(tree, &hit.pt);
            underCursor =
                reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        }
        return 0;
    };
    StartMessageLog();
    RightClickTreeItem(tree, target);
    EXPECT_EQ(underCursor, target);
    EXPECT_EQ(record.contextMenuFrom, tree);
    // The selection is still on the group, where the double click put it.
    EXPECT_EQ(Next(TVGN_CARET, nullptr), group);
    std::vector<UINT> order;
    // Keeps two kinds of message, the WM_NOTIFY that carries NM_RCLICK and WM_CONTEXTMENU, so
    // their order can be compared.
    for (const LoggedMessage &message : MessagesTo(dialog))
        if (message.message == WM_CONTEXTMENU || message.notifyCode == NM_RCLICK) order.push_back(message.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_NOTIFY, WM_CONTEXTMENU}));

    // A parent that handles NM_RCLICK gets no WM_CONTEXTMENU.
    record.contextMenuFrom = nullptr;
    record.onNotify = [](NMHDR *) -> LRESULT { return 1; };
    RightClickTreeItem(tree, camera);
    EXPECT_EQ(record.contextMenuFrom, nullptr);
}

TEST_F(ControlsTest, CustomDrawColoursApplyOnlyWithNewFont) {
    HTREEITEM noted = Insert(TVI_ROOT, "Noted", TVI_LAST, 1);
    HTREEITEM plain = Insert(TVI_ROOT, "Plain", TVI_LAST, 0);
    // The handler sets the same colour in both passes; just the answer for the item differs.
    for (LRESULT itemAnswer : {static_cast<LRESULT>(CDRF_NEWFONT), static_cast<LRESULT>(CDRF_DODEFAULT)}) {
        record.onNotify = [&](NMHDR *header) -> LRESULT {
            auto *draw = reinterpret_cast<NMTVCUSTOMDRAW *>(header);
            // Asks for a notification per item. Without it the stage that sets the colour would
            // not come.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            // lItemlParam is the value given at insertion, so 1 marks "Noted" for red and 0 leaves
            // "Plain" as it is.
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.lItemlParam) draw->clrText = RGB(255, 0, 0);
            return itemAnswer;
        };
        PaintWindow(tree);
        std::vector<CustomDrawRecord> painted = LastPaint(tree);
        ASSERT_EQ(painted.size(), 2u);
        EXPECT_EQ(painted[0].itemSpec, reinterpret_cast<DWORD_PTR>(noted));
        // Red counts when the answer was CDRF_NEWFONT. With CDRF_DODEFAULT the colour written into
        // the structure is ignored and the text stays black.
        EXPECT_EQ(painted[0].textColor, itemAnswer == CDRF_NEWFONT ? RGB(255, 0, 0) : RGB(0, 0, 0));
        EXPECT_EQ(painted[1].itemSpec, reinterpret_cast<DWORD_PTR>(plain));
        EXPECT_EQ(painted[1].textColor, RGB(0, 0, 0));
    }
}

TEST_F(ControlsTest, TrackbarRangeIsSixteenBitAndThePositionStaysInside) {
    struct Case {
        LPARAM range;  // TBM_SETRANGE's packed words
        LONG position;
        LONG expectedMax;
        LONG expectedPosition;
    };
    // The position is clamped to the range: 500 in 0..300 becomes 300, and 0 in 1..5 becomes 1. In
    // the last case MAKELONG cuts 70000 to 16 bits, which leaves 4464 as the maximum.
    const Case cases[] = {
        {MAKELONG(0, 300), 500, 300, 300},
        {MAKELONG(1, 5), 0, 5, 1},
        {MAKELONG(1, 5), 7, 5, 5},
        {MAKELONG(0, 70000), 10, 70000 - 65536, 10},  // only the low 16 bits of each end
    };
    for (const Case &c : cases) {
        SendMessageA(slider, TBM_SETRANGE, TRUE, c.range);
        SendMessageA(slider, TBM_SETPOS, TRUE, c.position);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), c.expectedMax);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), c.expectedPosition);
    }
    SendMessageA(slider, TBM_SETRANGEMAX, TRUE, 70000);  // the full-width setter keeps all bits
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 70000);
    SendMessageA(slider, TBM_SETPOS, TRUE, 69000);
    // 69000 no longer fits in 0..100, so the position moves to 100 without a TBM_SETPOS.
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELONG(0, 100));  // a narrower range pulls the position in
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 100);
}

TEST_F(ControlsTest, TrackbarTicsCountTheControlsOwnEnds) {
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELONG(0, 500));
    EXPECT_TRUE(SendMessageA(slider, TBM_SETTIC, 0, 150));
    EXPECT_TRUE(SendMessageA(slider, TBM_SETTIC, 0, 320));
    // 900 lies outside 0..500, so this tic is refused and does not count below.
    EXPECT_FALSE(SendMessageA(slider, TBM_SETTIC, 0, 900));
    // The two tics set above and the two at the ends of the range.
    EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 4);
    // TBM_GETTIC counts from zero and leaves the end tics out: index 0 is 150 and index 1 is 320.
    EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 1, 0), 320);
    SendMessageA(slider, TBM_CLEARTICS, TRUE, 0);
    // Clearing removes the tics that were set; those at the ends stay.
    EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 2);
}

TEST_F(ControlsTest, TrackbarDragEndsWithReleasedCaptureButKeysDoNot) {
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELONG(1, 5));
    SendMessageA(slider, TBM_SETPOS, TRUE, 1);
    DragTrackbar(slider, 4);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 4);
    // The high word carries the position while tracking and at the drop; TB_ENDTRACK carries 0, so
    // the final position has to be asked from the control.
    EXPECT_EQ(record.scrolls, (std::vector<WPARAM>{MAKEWPARAM(TB_THUMBTRACK, 4), MAKEWPARAM(TB_THUMBPOSITION, 4),
                                                   MAKEWPARAM(TB_ENDTRACK, 0)}));
    EXPECT_EQ(Notifications(), std::vector<UINT>{NM_RELEASEDCAPTURE});

    record.scrolls.clear();
    record.notifyCodes.clear();
    // Goes from 4 to 5, the end of the range, where the second press has no further to go.
    PressTrackbarKey(slider, VK_RIGHT);
    PressTrackbarKey(slider, VK_RIGHT);  // stops at the end of the range
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 5);
    // A key press reports a line step, and its high word holds no position.
    EXPECT_EQ(record.scrolls.front(), MAKEWPARAM(TB_LINEDOWN, 0));
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ControlsTest, DialogItemNumbersFollowWin32Parsing) {
    struct Case {
        const char *text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // The limits depend on the sign flag: 4294967295 is the largest unsigned value and 2147483648
    // is one too many for a signed one. Leading blanks are skipped, but a trailing letter makes
    // the whole text fail. A failure gives 0 with the flag FALSE, which sets it apart from a real
    // zero.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE},
        {"   42", FALSE, 42, TRUE},
        {"-7", TRUE, static_cast<UINT>(-7), TRUE},
        {"-7", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"12a", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
        {" ", FALSE, 0, FALSE},
    };
    for (const Case &c : cases) {
        // Set by program, so letters and signs get into the field that a user could not type
        // there.
        SetDlgItemTextA(dialog, fixture::kNumber, c.text);
        // Starts as the opposite of the expected flag, so a call that did not write it would fail
        // the check.
        BOOL translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(dialog, fixture::kNumber, &translated, c.isSigned), c.value) << '"' << c.text << '"';
        EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
    }
    SetDlgItemInt(dialog, fixture::kNumber, static_cast<UINT>(-3), TRUE);
    char text[16];
    GetDlgItemTextA(dialog, fixture::kNumber, text, sizeof text);
    EXPECT_STREQ(text, "-3");
    // The same 32 bits taken as unsigned: 4294967296 - 3 = 4294967293.
    SetDlgItemInt(dialog, fixture::kNumber, static_cast<UINT>(-3), FALSE);
    GetDlgItemTextA(dialog, fixture::kNumber, text, sizeof text);
    EXPECT_STREQ(text, "4294967293");
}

TEST_F(ControlsTest, ProgramSetTextOfAnEditReportsAChange) {
    StartMessageLog();
    SetDlgItemTextA(dialog, fixture::kNumber, "15");
    std::vector<WORD> codes;
    // WM_COMMAND has the control's id in its low word and the notification code in the high word.
    for (const LoggedMessage &message : MessagesTo(dialog, WM_COMMAND))
        if (LOWORD(message.wParam) == fixture::kNumber) codes.push_back(HIWORD(message.wParam));
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(ControlsTest, CheckBoxesAndClicksAsTheUserSeesThem) {
    CheckDlgButton(dialog, fixture::kCheck, BST_INDETERMINATE);  // a two-state box has no third state
    // The third state asked for ends up as checked, and the user's click then unchecks the box.
    EXPECT_EQ(IsDlgButtonChecked(dialog, fixture::kCheck), static_cast<UINT>(BST_CHECKED));
    ClickButton(GetDlgItem(dialog, fixture::kCheck));
    EXPECT_EQ(IsDlgButtonChecked(dialog, fixture::kCheck), static_cast<UINT>(BST_UNCHECKED));

    EnableWindow(GetDlgItem(dialog, fixture::kCheck), FALSE);
    ClickButton(GetDlgItem(dialog, fixture::kCheck));  // refused: a user cannot click it
    EXPECT_EQ(IsDlgButtonChecked(dialog, fixture::kCheck), static_cast<UINT>(BST_UNCHECKED));
    // The count runs on over the two refused actions: one error for the disabled box here, a
    // second for the letter below.
    EXPECT_EQ(DesktopErrors().size(), 1u);
    TypeText(GetDlgItem(dialog, fixture::kNumber), "12x");  // digits only
    EXPECT_EQ(DesktopErrors().size(), 2u);
    ClearDesktopErrors();
}

TEST_F(ControlsTest, CapturedMouseFollowsTheDragOutsideTheWindow) {
    // A borderless popup, so its client area starts exactly at screen point 500, 500; the expected
    // move below is worked out from that.
    HWND elsewhere =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    MouseDown(dialog, 0, {10, 10});
    EXPECT_EQ(GetCapture(), dialog);
    // Point 0, 0 of the other window is screen point 500, 500. The dialog sees it as 500 minus its
    // own client origin.
    MouseMove(elsewhere, {0, 0});  // over another window: the capture still gets it, in its own coordinates
    MouseMove(dialog, {-20, -5});  // left of and above the client area: negative 16-bit coordinates
    // A second button pressed and released during the drag must not end the capture: the left
    // release after it still reaches the dialog.
    MouseDown(dialog, 1, {-20, -5});
    MouseUp(dialog, 1, {-20, -5});
    MouseUp(dialog, 0, {12, 12});
    EXPECT_EQ(GetCapture(), nullptr);
    MouseMove(elsewhere, {1, 1});  // released: the dialog hears nothing more
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    using M = fixture::Recorder::Mouse;
    // The key flags describe the buttons after the event: the right release still shows the left
    // button held, and the left release shows none.
    const std::vector<M> expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 10}, {WM_MOUSEMOVE, MK_LBUTTON, 500 - origin.x, 500 - origin.y},
        {WM_MOUSEMOVE, MK_LBUTTON, -20, -5},  {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, -20, -5},
        {WM_RBUTTONUP, MK_LBUTTON, -20, -5},  {WM_LBUTTONUP, 0, 12, 12},
    };
    // Also proves that the move after the release did not arrive. It has to hold before the
    // entries are indexed.
    ASSERT_EQ(record.mouse.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(record.mouse[i].message, expected[i].message) << i;
        EXPECT_EQ(record.mouse[i].keys, expected[i].keys) << i;
        EXPECT_EQ(record.mouse[i].x, expected[i].x) << i;
        EXPECT_EQ(record.mouse[i].y, expected[i].y) << i;
    }
    // The popup does not belong to the dialog, so TearDown would not destroy it with the dialog.
    DestroyWindow(elsewhere);
}

TEST_F(ControlsTest, WindowTreeListsTheDialogAndItsControls) {
    std::optional<WindowInfo> info = WindowInfoOf(dialog);
    ASSERT_TRUE(info);
    // The window class Windows uses for dialogs.
    EXPECT_EQ(info->className, "#32770");
    EXPECT_EQ(info->text, "Options");
    EXPECT_EQ(info->dialogTemplate, fixture::kOptionsDialog);
    std::optional<WindowInfo> treeInfo = WindowInfoOf(tree);
    ASSERT_TRUE(treeInfo);
    EXPECT_EQ(treeInfo->className, WC_TREEVIEWA);
    EXPECT_EQ(treeInfo->parent, dialog);
    EXPECT_EQ(treeInfo->id, fixture::kTree);
    EXPECT_TRUE(treeInfo->style & TVS_HASBUTTONS);
    // The client area lies inside the frame, which a captioned modal frame makes 3 pixels wide and 19 taller.
    EXPECT_EQ(info->clientRect.left - info->rect.left, 3);
    // The upper edge has the 3 pixels of frame and the 19 of the caption, 22 together.
    EXPECT_EQ(info->clientRect.top - info->rect.top, 22);
    EXPECT_EQ(FindControl(dialog, fixture::kSlider), slider);
    std::vector<WindowInfo> all = Windows();
    // Counts the windows directly under the dialog. There must be as many as the dialog's item
    // table has entries, which the next line gets from the array's size.
    size_t controls = std::count_if(all.begin(), all.end(), [&](const WindowInfo &w) { return w.parent == dialog; });
    EXPECT_EQ(controls, sizeof fixture::kOptionsItems / sizeof fixture::kOptionsItems[0]);
}

}  // namespace
