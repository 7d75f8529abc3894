// Preferences in the registry: first use, stored values, missing and damaged values, and the
// installer's folder read safely whatever it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kiro_testing/desktop_test.h"
#include "state/export_context.h"
#include "ui/preferences.h"

namespace {

using kiro::testing::ReadRegistryValue;
using kiro::testing::RegistryValue;
using kiro::testing::WriteRegistryDword;
using kiro::testing::WriteRegistryString;
using kiro::testing::WriteRegistryValue;

// Each test gets its own ExportContext, published through theExportContext, the global by which
// the load and save functions reach it, since they take no arguments. The fixture keeps ownership
// in context_, so a test may repoint or clear the global without losing the object.
class PreferencesStoreTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        context_ = std::make_unique<ExportContext>();
        theExportContext = context_.get();
        // A folder that is not empty lets a test tell a load that leaves it alone from one that
        // clears it.
        std::strcpy(context_->lastSaveFolder, "Z:\\exports\\");
    }
    void TearDown() override {
        // The global is cleared while context_ still owns the object, so it never points at a
        // destroyed context.
        theExportContext = nullptr;
        ScriptedDesktopTest::TearDown();
    }
    ExportContext &Context() { return *context_; }

    // Gives nullopt for a missing value, another type or a size other than 4, so a comparison with
    // a number fails instead of reading partial bytes.
    static std::optional<DWORD> StoredDword(const char *name) {
        const auto value = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, name);
        if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
        DWORD word;
        std::memcpy(&word, value->data.data(), 4);
        return word;
    }

private:
    std::unique_ptr<ExportContext> context_;
};

TEST_F(PreferencesStoreTest, FirstUseStoresTheDefaults) {
    ExportContext &c = Context();
    // Both numbers differ from the defaults, 0x3100000F and 1, so a load that wrongly filled them
    // in would show.
    c.preferences = 0x12345678;
    c.boneSampleRate = 9;
    EXPECT_EQ(LoadPreferences(), 0);
    EXPECT_EQ(c.preferences, 0x12345678u) << "a missing key changes nothing";
    EXPECT_EQ(c.boneSampleRate, 9u);
    EXPECT_STREQ(c.lastSaveFolder, "Z:\\exports\\");

    // With no key to load, this call falls back to the defaults and also writes them, which is why
    // the later LoadPreferences returns 1 instead of 0.
    LoadPreferencesOrDefaults();
    EXPECT_EQ(c.preferences, 0x3100000Fu);
    EXPECT_EQ(c.boneSampleRate, 1u);
    EXPECT_EQ(StoredDword(kPreferencesValue), 0x3100000Fu);
    EXPECT_EQ(StoredDword(kBoneSampleRateValue), 1u);
    EXPECT_STREQ(c.installPath, "") << "the installation folder stays empty";
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue))
        << "the installer's value is never written by the exporter";
    EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u);

    // The next load finds them, and forgets the last save folder.
    c.preferences = 0;
    // The word was zeroed just before, so 0x3100000F can only have come from the registry.
    EXPECT_EQ(LoadPreferences(), 1);
    EXPECT_EQ(c.preferences, 0x3100000Fu);
    EXPECT_STREQ(c.lastSaveFolder, "");
}

TEST_F(PreferencesStoreTest, StoredWordAndRate) {
    struct Case {
        const char *name;
        // nullopt means the value is not written at all, as opposed to one written with the wrong
        // type or size.
        std::optional<RegistryValue> word;
        std::optional<RegistryValue> rate;
        uint32_t expectedWord;
        uint32_t expectedRate;
    };
    auto dword = [](DWORD v) {
        RegistryValue value{REG_DWORD, std::vector<uint8_t>(4)};
        std::memcpy(value.data.data(), &v, 4);
        return value;
    };
    // Fields before each load: word 0xAAAA, rate 4.
    const Case cases[] = {
        {"both stored", dword(0x400), dword(3), 0x400, 3},
        {"rate outside the dialog's range stays", dword(0), dword(7), 0, 7},
        {"largest rate read unsigned", dword(1), dword(0xFFFFFFFF), 1, 0xFFFFFFFF},
        {"rate 0 counts as 1", dword(1), dword(0), 1, 1},
        // The installer's key alone is a first use: the defaults, stored.
        {"both missing: the defaults", std::nullopt, std::nullopt, 0x3100000F, 1},
        {"word missing, rate kept", std::nullopt, dword(3), 0x3100000F, 3},
        {"word as a string is not a word", RegistryValue{REG_SZ, {'1', 0}}, dword(2), 0x3100000F, 2},
        {"two-byte word is not a word", RegistryValue{REG_BINARY, {0xFF, 0xFF}}, dword(2), 0x3100000F, 2},
        {"eight-byte rate is not a rate", dword(5), RegistryValue{REG_QWORD, std::vector<uint8_t>(8, 1)}, 5, 4},
    };
    ExportContext &context = Context();
    // An unusable rate has two outcomes. Beside a good word the field keeps what it held: the
    // eight-byte rate leaves 4. When the word is missing as well, the rate becomes the default 1,
    // although the field held 4.
    for (const Case &c : cases) {
        kiro::testing::ResetDesktop();
        // This value makes the key exist even when a case writes neither word nor rate. Without
        // it, "both missing" would be a missing key and LoadPreferences would return 0.
        WriteRegistryString(HKEY_CURRENT_USER, kPreferencesKey, "Unrelated", "x");
        if (c.word) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, *c.word);
        if (c.rate) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kBoneSampleRateValue, *c.rate);
        context.preferences = 0xAAAA;
        context.boneSampleRate = 4;
        EXPECT_EQ(LoadPreferences(), 1) << c.name;
        EXPECT_EQ(context.preferences, c.expectedWord) << c.name;
        EXPECT_EQ(context.boneSampleRate, c.expectedRate) << c.name;
        // No case stores the default word itself, so this expectation picks out exactly the cases
        // whose word was missing or malformed. StoredDword accepts only a REG_DWORD, so the string
        // and two-byte words must have been replaced by a proper one.
        if (c.expectedWord == kDefaultPreferences) {  // a first use stores what it used
            EXPECT_EQ(StoredDword(kPreferencesValue), kDefaultPreferences) << c.name;
            EXPECT_EQ(StoredDword(kBoneSampleRateValue), c.expectedRate) << c.name;
        }
        EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u) << c.name;
    }
    // With the fields cleared first, as the rollup's reset leaves them, a missing rate counts as 1.
    kiro::testing::ResetDesktop();
    WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 0x10);
    context.preferences = 0;
    context.boneSampleRate = 0;
    LoadPreferences();
    // The field is 0 and no rate is stored, so the result is 1; the same load with 4 in the field
    // would keep 4.
    EXPECT_EQ(context.boneSampleRate, 1u);
    EXPECT_EQ(context.preferences, 0x10u);
}

TEST_F(PreferencesStoreTest, InstallPathIsReadSafely) {
    struct Case {
        const char *name;
        std::optional<RegistryValue> stored;
        std::string expected;  // the folder after the load; "C:\Old" is what it held before
    };
    // The flag decides whether the stored size counts the terminator, as registry strings may lack
    // one.
    auto bytes = [](const std::string &text, bool terminated) {
        std::vector<uint8_t> data(text.begin(), text.end());
        if (terminated) data.push_back(0);
        return data;
    };
    // The limit is 260 stored bytes: 259 characters plus terminator fit, and so do 260 characters
    // without one, but 260 plus terminator make 261 and are refused. The accepted 260 still need a
    // terminator added by the load, so the field must hold 261 bytes.
    const std::string longest(260, 'p');
    const Case cases[] = {
        {"missing", std::nullopt, "C:\\Old"},
        {"terminated string", RegistryValue{REG_SZ, bytes("C:\\Program Files\\Kiro", true)}, "C:\\Program Files\\Kiro"},
        {"string without terminator", RegistryValue{REG_SZ, bytes("D:\\Kiro", false)}, "D:\\Kiro"},
        {"259 characters and terminator", RegistryValue{REG_SZ, bytes(longest.substr(1), true)}, longest.substr(1)},
        {"260 characters, no terminator", RegistryValue{REG_SZ, bytes(longest, false)}, longest},
        {"260 characters and terminator: too long", RegistryValue{REG_SZ, bytes(longest, true)}, "C:\\Old"},
        {"far too long", RegistryValue{REG_SZ, bytes(std::string(5000, 'q'), true)}, "C:\\Old"},
        {"empty string", RegistryValue{REG_SZ, bytes("", true)}, ""},
        {"binary value", RegistryValue{REG_BINARY, bytes("E:\\Kiro", true)}, "C:\\Old"},
        {"number value", RegistryValue{REG_DWORD, {1, 0, 0, 0}}, "C:\\Old"},
        {"nul inside", RegistryValue{REG_SZ, {'F', ':', 0, 'x', 'y', 0}}, "F:"},
    };
    ExportContext &context = Context();
    for (const Case &c : cases) {
        kiro::testing::ResetDesktop();
        // A stored word creates the key and keeps the load off the first-use path, so only the
        // folder varies.
        WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 1);
        if (c.stored) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue, *c.stored);
        // The fields on either side must come through untouched.
        context.fileNameChosen = 0x5A5A5A5A;
        // The filler leaves no stray zero to hide a missing terminator. "D:\Kiro" has 7 characters
        // and overwrites the zero that ends "C:\Old" at index 6, so an unterminated copy would
        // read on into 0x7E bytes.
        std::memset(context.installPath, 0x7E, sizeof context.installPath);
        std::strcpy(context.installPath, "C:\\Old");
        std::memset(context.currentPath, 0x7E, sizeof context.currentPath);
        EXPECT_EQ(LoadPreferences(), 1);
        EXPECT_EQ(std::string(context.installPath), c.expected) << c.name;
        EXPECT_EQ(context.fileNameChosen, 0x5A5A5A5A) << c.name;
        // The length is given explicitly because the filler has no terminator to stop at.
        EXPECT_EQ(std::string(context.currentPath, 16), std::string(16, 0x7E)) << c.name;
        EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u) << c.name;
    }
}

// The word exists beforehand and the rate does not, so one save has to overwrite a value and
// create another.
TEST_F(PreferencesStoreTest, SaveReplacesBothValues) {
    WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 0x1);
    WriteRegistryString(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue, "C:\\Kiro");
    Context().preferences = 0x20000400;
    Context().boneSampleRate = 5;
    SavePreferences();
    EXPECT_EQ(StoredDword(kPreferencesValue), 0x20000400u);
    EXPECT_EQ(StoredDword(kBoneSampleRateValue), 5u);
    const auto install = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue);
    ASSERT_TRUE(install);
    EXPECT_EQ(install->type, DWORD{REG_SZ}) << "the installer's value is left alone";
    EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u);
}

TEST_F(PreferencesStoreTest, NoContextNoChange) {
    // Without a context the load reports 0, and neither the defaults nor a save may create the
    // key.
    theExportContext = nullptr;
    EXPECT_EQ(LoadPreferences(), 0);
    LoadPreferencesOrDefaults();
    SavePreferences();
    EXPECT_FALSE(kiro::testing::RegistryKeyExists(HKEY_CURRENT_USER, kPreferencesKey));
}

}  // namespace
