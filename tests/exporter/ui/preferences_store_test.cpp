// Preferences in the registry: first use, stored values, missing and damaged values, and the
// installer's folder read safely whatever it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kiro_testing/desktop_test.h"
#include "ui/preferences.h"

namespace {

using kiro::testing::ReadRegistryValue;
using kiro::testing::RegistryValue;
using kiro::testing::WriteRegistryDword;
using kiro::testing::WriteRegistryString;
using kiro::testing::WriteRegistryValue;

class PreferencesStoreTest : public kiro::testing::ScriptedDesktopTest {
protected:
    static std::optional<DWORD> StoredDword(const char *name) {
        const auto value = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, name);
        if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
        DWORD word;
        std::memcpy(&word, value->data.data(), 4);
        return word;
    }

    Preferences preferences;
    char installFolder[kInstallPathBufferSize] = {};
    char lastSaveFolder[1024] = "Z:\\exports\\";
};

TEST_F(PreferencesStoreTest, FirstUseStoresTheDefaults) {
    preferences.word = 0x12345678;
    preferences.boneSampleRate = 9;
    EXPECT_EQ(LoadPreferences(preferences, installFolder, sizeof installFolder, lastSaveFolder), 0);
    EXPECT_EQ(preferences.word, 0x12345678u) << "a missing key changes nothing";
    EXPECT_EQ(preferences.boneSampleRate, 9u);
    EXPECT_STREQ(lastSaveFolder, "Z:\\exports\\");

    LoadPreferencesOrDefaults(preferences, installFolder, sizeof installFolder, lastSaveFolder);
    EXPECT_EQ(preferences.word, 0x3100000Fu);
    EXPECT_EQ(preferences.boneSampleRate, 1u);
    EXPECT_EQ(StoredDword(kPreferencesValue), 0x3100000Fu);
    EXPECT_EQ(StoredDword(kBoneSampleRateValue), 1u);
    EXPECT_STREQ(installFolder, "") << "the installer's value is never written by the exporter";
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue));
    EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u);

    // The next load finds them.
    Preferences again;
    EXPECT_EQ(LoadPreferences(again, installFolder, sizeof installFolder, lastSaveFolder), 1);
    EXPECT_EQ(again.word, 0x3100000Fu);
    EXPECT_STREQ(lastSaveFolder, "") << "a load forgets the last save folder";
}

TEST_F(PreferencesStoreTest, StoredWordAndRate) {
    struct Case {
        const char *name;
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
        {"both missing: word kept", std::nullopt, std::nullopt, 0xAAAA, 4},
        {"word as a string is not a word", RegistryValue{REG_SZ, {'1', 0}}, dword(2), 0xAAAA, 2},
        {"two-byte word is not a word", RegistryValue{REG_BINARY, {0xFF, 0xFF}}, dword(2), 0xAAAA, 2},
        {"eight-byte rate is not a rate", dword(5), RegistryValue{REG_QWORD, std::vector<uint8_t>(8, 1)}, 5, 4},
    };
    for (const Case &c : cases) {
        kiro::testing::ResetDesktop();
        WriteRegistryString(HKEY_CURRENT_USER, kPreferencesKey, "Unrelated", "x");
        if (c.word) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, *c.word);
        if (c.rate) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kBoneSampleRateValue, *c.rate);
        preferences.word = 0xAAAA;
        preferences.boneSampleRate = 4;
        EXPECT_EQ(LoadPreferences(preferences, installFolder, sizeof installFolder, lastSaveFolder), 1) << c.name;
        EXPECT_EQ(preferences.word, c.expectedWord) << c.name;
        EXPECT_EQ(preferences.boneSampleRate, c.expectedRate) << c.name;
    }
    // With the fields cleared first, as at the rollup's reset, a missing rate counts as 1.
    kiro::testing::ResetDesktop();
    WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 0x10);
    Preferences cleared;
    LoadPreferences(cleared, installFolder, sizeof installFolder, lastSaveFolder);
    EXPECT_EQ(cleared.boneSampleRate, 1u);
}

TEST_F(PreferencesStoreTest, InstallPathIsReadSafely) {
    struct Case {
        const char *name;
        std::optional<RegistryValue> stored;
        std::string expected;  // the folder after the load; "C:\Old" is what it held before
    };
    auto bytes = [](const std::string &text, bool terminated) {
        std::vector<uint8_t> data(text.begin(), text.end());
        if (terminated) data.push_back(0);
        return data;
    };
    const std::string longest(260, 'p');
    const Case cases[] = {
        {"missing", std::nullopt, "C:\\Old"},
        {"terminated string", RegistryValue{REG_SZ, bytes("C:\\Program Files\\Kiro", true)},
         "C:\\Program Files\\Kiro"},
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
    for (const Case &c : cases) {
        kiro::testing::ResetDesktop();
        WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 1);
        if (c.stored) WriteRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue, *c.stored);
        // Canaries around the folder: nothing may be written outside its bytes.
        struct {
            char before[8];
            char folder[kInstallPathBufferSize];
            char after[8];
        } guarded;
        std::memset(&guarded, 0x7E, sizeof guarded);
        std::strcpy(guarded.folder, "C:\\Old");
        EXPECT_EQ(LoadPreferences(preferences, guarded.folder, sizeof guarded.folder, nullptr), 1);
        EXPECT_EQ(std::string(guarded.folder), c.expected) << c.name;
        EXPECT_EQ(std::string(guarded.before, 8), std::string(8, 0x7E)) << c.name;
        EXPECT_EQ(std::string(guarded.after, 8), std::string(8, 0x7E)) << c.name;
        EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u) << c.name;
    }

    // A folder too small for the stored value keeps what it had.
    kiro::testing::ResetDesktop();
    WriteRegistryString(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue, "C:\\A rather long folder");
    char small[8] = "C:\\Old";
    LoadPreferences(preferences, small, sizeof small, nullptr);
    EXPECT_STREQ(small, "C:\\Old");
}

TEST_F(PreferencesStoreTest, SaveReplacesBothValues) {
    WriteRegistryDword(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue, 0x1);
    WriteRegistryString(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue, "C:\\Kiro");
    preferences.word = 0x20000400;
    preferences.boneSampleRate = 5;
    SavePreferences(preferences);
    EXPECT_EQ(StoredDword(kPreferencesValue), 0x20000400u);
    EXPECT_EQ(StoredDword(kBoneSampleRateValue), 5u);
    const auto install = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kInstallPathValue);
    ASSERT_TRUE(install);
    EXPECT_EQ(install->type, DWORD{REG_SZ}) << "the installer's value is left alone";
    EXPECT_EQ(kiro::testing::OpenRegistryKeyCount(), 0u);
}

}  // namespace
