// The preferences dialog driven as a user would: what it shows for a word and a rate, what OK stores,
// and that the close box keeps everything as it was.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <kiro_dialog_template.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kiro_testing/desktop_test.h"
#include "plugin/dialogs.h"
#include "plugin/plugin_entry.h"
#include "resources/resource.h"
#include "state/export_context.h"
#include "state/module_handle.h"
#include "ui/preferences.h"

extern "C" const ModuleResources *KiroModuleResources(void);

namespace {

using kiro::testing::ModalDialog;

struct Box {
    int id;
    uint32_t bit;
    const char *text;
    bool visible;
};

const Box kBoxes[] = {
    {1113, 0x1, "Display the Nodes Grid", true},
    {1114, 0x2, "Display the Bones Grid", true},
    {1122, 0x4, "Show Lights", true},
    {1121, 0x8, "Show Cameras", true},
    {1123, 0x10, "Show Dummies", false},
    {1124, 0x20, "Show Bounding Boxes", false},
    {1125, 0x400, "Create a Name log", true},
    {1126, 0x400, "Create a Synchro log", true},
    {1110, 0x1000000, "Enable Depth Buffer", true},
    {1112, 0x2000000, "Enable Depth complexity Material", true},
    {1127, 0x4000000, "Enable Antialiasing", true},
    {1107, 0x10000000, "Insert Texture In File", true},
    {1109, 0x20000000, "Texture Dithering on Load", true},
};

class PreferencesDialogTest : public kiro::testing::ScriptedDesktopTest {
protected:
    // The plug-in's own resource table, so the dialog runs from the template the module publishes.
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        InitCommonControls();  // as the plug-in's entry routine does
        module_ = RegisterModuleResources(nullptr, KiroModuleResources());
        ASSERT_NE(module_, nullptr);
        context_ = std::make_unique<ExportContext>();
        theExportContext = context_.get();
    }
    void TearDown() override {
        theExportContext = nullptr;
        UnregisterModuleResources(module_);
        ScriptedDesktopTest::TearDown();
    }

    // Runs the dialog with a handler; the handler's dialog must end.
    INT_PTR Run(const std::function<void(ModalDialog &)> &drive) {
        kiro::testing::OnDialog(IDD_PREFERENCES, drive);
        return ShowPreferencesDialog(module_, nullptr);
    }

    static int TrackbarPos(const ModalDialog &dialog) {
        return static_cast<int>(SendMessageA(dialog.Item(1128), TBM_GETPOS, 0, 0));
    }

    std::optional<DWORD> StoredDword(const char *name) {
        const auto value = kiro::testing::ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, name);
        if (!value || value->data.size() != 4) return std::nullopt;
        DWORD word;
        std::memcpy(&word, value->data.data(), 4);
        return word;
    }

    // Sets the word and the rate the dialog will show.
    void Hold(uint32_t word, uint32_t rate) {
        context_->preferences = word;
        context_->boneSampleRate = rate;
    }
    uint32_t Word() const { return context_->preferences; }
    uint32_t Rate() const { return context_->boneSampleRate; }

    HINSTANCE module_ = nullptr;

private:
    std::unique_ptr<ExportContext> context_;
};

TEST_F(PreferencesDialogTest, ShowsTheBitsAndTheRate) {
    struct Case {
        uint32_t word;
        uint32_t rate;
        int position;  // of the trackbar, and the number beside it
    };
    const Case cases[] = {
        {0x3100000F, 1, 1}, {0, 0, 1}, {0xFFFFFFFF, 3, 3}, {0x400, 5, 5}, {0x30, 7, 5}, {0x2000002, 0xFFFFFFFF, 5},
    };
    for (const Case &c : cases) {
        Hold(c.word, c.rate);
        const INT_PTR result = Run([&](ModalDialog &dialog) {
            for (const Box &box : kBoxes) {
                EXPECT_EQ(dialog.IsChecked(box.id), (c.word & box.bit) != 0)
                    << box.text << " for " << std::hex << c.word;
            }
            EXPECT_EQ(TrackbarPos(dialog), c.position);
            EXPECT_EQ(dialog.ItemText(1129), std::to_string(c.position));
            dialog.Close();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Word(), c.word) << "closing keeps the word";
        EXPECT_EQ(Rate(), c.rate) << "closing keeps the rate, even outside 1..5";
    }
    EXPECT_FALSE(kiro::testing::RegistryKeyExists(HKEY_CURRENT_USER, kPreferencesKey)) << "closing stores nothing";
}

TEST_F(PreferencesDialogTest, TemplateControls) {
    Run([&](ModalDialog &dialog) {
        const auto info = kiro::testing::WindowInfoOf(dialog.Window());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text, "Vendrel Exporter Preferences");
        for (const Box &box : kBoxes) {
            const auto control = kiro::testing::WindowInfoOf(dialog.Item(box.id));
            ASSERT_TRUE(control) << box.id;
            EXPECT_EQ(control->text, box.text);
            EXPECT_EQ(control->visible, box.visible) << box.text;
            EXPECT_EQ(control->style & 0xF, DWORD{BS_AUTOCHECKBOX}) << box.text;
        }
        const auto rate = kiro::testing::WindowInfoOf(dialog.Item(1129));
        ASSERT_TRUE(rate);
        EXPECT_TRUE(rate->style & ES_READONLY);
        EXPECT_TRUE(rate->style & ES_CENTER);
        EXPECT_EQ(kiro::testing::WindowInfoOf(dialog.Item(1108))->text, "OK");
        EXPECT_EQ(dialog.Item(IDCANCEL), nullptr) << "no Cancel button";
        dialog.Close();
    });
}

// OK builds the word from the boxes alone: bits no box shows are dropped, hidden boxes keep theirs.
TEST_F(PreferencesDialogTest, OkRebuildsTheWordFromZero) {
    struct Case {
        uint32_t before;
        std::vector<int> clicks;
        uint32_t after;
    };
    const Case cases[] = {
        {0x3100000F, {}, 0x3100000F}, {0xFFFFFFFF, {}, 0x3700043F},  // stray bits go; hidden 0x10 and 0x20 stay
        {0x0, {1126}, 0x400},                                        // the synchro log box alone sets the log bit
        {0x400, {1125}, 0x400},                                      // one log box cleared, the other still set
        {0x400, {1125, 1126}, 0x0},   {0x3100000F, {1113, 1114, 1110, 1127}, 0x3400000C},
    };
    for (const Case &c : cases) {
        kiro::testing::ResetDesktop();
        Hold(c.before, 2);
        const INT_PTR result = Run([&](ModalDialog &dialog) {
            for (int id : c.clicks) dialog.Click(id);
            dialog.Click(1108);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Word(), c.after) << std::hex << c.before;
        EXPECT_EQ(StoredDword(kPreferencesValue), c.after);
        EXPECT_EQ(StoredDword(kBoneSampleRateValue), 2u);
        EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u);
    }

    // Reopened after the synchro log alone: both log boxes show the bit.
    Hold(0x400, 1);
    Run([&](ModalDialog &dialog) {
        EXPECT_TRUE(dialog.IsChecked(1125));
        EXPECT_TRUE(dialog.IsChecked(1126));
        dialog.Close();
    });
}

TEST_F(PreferencesDialogTest, RateFollowsTheTrackbar) {
    // A stored 7 shows as 5 and stays 7 until OK, which stores the trackbar's 5.
    Hold(0x1, 7);
    Run([&](ModalDialog &dialog) { dialog.Close(); });
    EXPECT_EQ(Rate(), 7u);
    Run([&](ModalDialog &dialog) { dialog.Click(1108); });
    EXPECT_EQ(Rate(), 5u);
    EXPECT_EQ(StoredDword(kBoneSampleRateValue), 5u);

    // The number follows a drag when the mouse is released, and a key move only at the next release.
    Hold(0x1, 1);
    Run([&](ModalDialog &dialog) {
        kiro::testing::DragTrackbar(dialog.Item(1128), 3);
        EXPECT_EQ(dialog.ItemText(1129), "3");
        kiro::testing::PressTrackbarKey(dialog.Item(1128), VK_RIGHT);
        EXPECT_EQ(TrackbarPos(dialog), 4);
        EXPECT_EQ(dialog.ItemText(1129), "3");
        kiro::testing::DragTrackbar(dialog.Item(1128), 9);
        EXPECT_EQ(dialog.ItemText(1129), "5");
        dialog.Click(1108);
    });
    EXPECT_EQ(Rate(), 5u);

    // A changed rate is dropped by the close box.
    Hold(0x1, 2);
    Run([&](ModalDialog &dialog) {
        kiro::testing::DragTrackbar(dialog.Item(1128), 4);
        dialog.Click(1113);
        dialog.Close();
    });
    EXPECT_EQ(Rate(), 2u);
    EXPECT_EQ(Word(), 0x1u);
}

}  // namespace

namespace {

// The rollup's "Preferences": the stored preferences (the defaults on first use) shown over the rollup.
TEST_F(PreferencesDialogTest, RollupButtonOpensThePreferences) {
    DllMain(module_, DLL_PROCESS_ATTACH, nullptr);
    ASSERT_EQ(GetModuleHandleOfPlugin(), module_);
    Hold(0, 0);
    bool shown = false;
    kiro::testing::OnDialog(IDD_PREFERENCES, [&](ModalDialog &dialog) {
        shown = true;
        EXPECT_TRUE(dialog.IsChecked(IDC_PREF_NODES_GRID));
        EXPECT_FALSE(dialog.IsChecked(IDC_PREF_NAME_LOG));
        EXPECT_EQ(dialog.ItemText(IDC_PREF_SAMPLE_RATE_TEXT), "1");
        dialog.Click(IDC_PREF_NAME_LOG);
        dialog.Click(IDC_PREF_OK);
    });
    EXPECT_EQ(RollupDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(IDC_PREFERENCES, BN_CLICKED), 0), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Word(), 0x3100040Fu);
    EXPECT_EQ(StoredDword(kPreferencesValue), 0x3100040Fu);

    // The next click shows what the registry holds, not what memory held.
    Hold(0x1, 3);
    kiro::testing::OnDialog(IDD_PREFERENCES, [&](ModalDialog &dialog) {
        EXPECT_TRUE(dialog.IsChecked(IDC_PREF_SYNCHRO_LOG));
        EXPECT_EQ(dialog.ItemText(IDC_PREF_SAMPLE_RATE_TEXT), "1");
        dialog.Close();
    });
    RollupDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(IDC_PREFERENCES, BN_CLICKED), 0);
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), (std::vector<int>{IDD_PREFERENCES, IDD_PREFERENCES}));
}

}  // namespace

namespace {

// The dialog opens centred on the window that owns it.
TEST_F(PreferencesDialogTest, CentredOnItsOwner) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 50, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    kiro::testing::OnDialog(IDD_PREFERENCES, [&](ModalDialog &dialog) {
        RECT box, around;
        GetWindowRect(dialog.Window(), &box);
        GetWindowRect(owner, &around);
        EXPECT_NEAR((box.left + box.right) / 2, (around.left + around.right) / 2, 1);
        EXPECT_NEAR((box.top + box.bottom) / 2, (around.top + around.bottom) / 2, 1);
        dialog.Close();
    });
    EXPECT_EQ(ShowPreferencesDialog(module_, owner), 0);
    DestroyWindow(owner);
}

}  // namespace
