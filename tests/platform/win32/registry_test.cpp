// The registry with Win32's query semantics, and its file for the test host.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace kiro::testing;

namespace {

// These tests check the registry calls against Win32's rules and the file that keeps the registry
// between runs. Values are planted with the Write helpers and read through the Reg functions, or
// written through those and read back with ReadRegistryValue. Most tests share this key path and
// rely on each test starting with an empty registry. PersistRegistry ties the registry to a
// folder, and ResetDesktop drops what is in memory, so a second PersistRegistry has to load
// everything from the file.
const char *const kKey = "Software\\Vendrel\\Vendrel Exporter";

class RegistryTest : public ScriptedDesktopTest {
protected:
    // Keys are counted before the base class tears down, so a test that leaves a handle open fails
    // here.
    void TearDown() override {
        EXPECT_EQ(OpenRegistryKeyCount(), 0u);
        ScriptedDesktopTest::TearDown();
    }
};

TEST_F(RegistryTest, QueryFollowsWin32SizeAndTypeRules) {
    // The number is stored lowest byte first, as 0F 00 00 31, which is the byte order the expected
    // buffers below use.
    WriteRegistryDword(HKEY_CURRENT_USER, kKey, "KiroPreferences", 0x3100000F);
    // An installer's string without terminator: the query adds none.
    WriteRegistryValue(HKEY_CURRENT_USER, kKey, "InstallPath", {REG_SZ, {'C', ':', '\\', 'K'}});
    HKEY key = nullptr;
    // The key is opened with query rights only, which the refused write at the end of the test
    // depends on.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);

    struct Case {
        const char *name;
        DWORD bufferSize;  // 0: no buffer, only the size is asked
        LONG result;
        DWORD sizeAfter;
        DWORD typeAfter;
        std::string bufferAfter;  // the first 8 bytes, starting from "########"
    };
    // With room for 2 bytes, the 4-byte number gives ERROR_MORE_DATA: size becomes 4 and the type
    // is set, but the buffer keeps its filler. Buffers holding zero bytes are built with an
    // explicit length, since a plain literal would end at the first zero.
    const Case cases[] = {
        {"KiroPreferences", 4, ERROR_SUCCESS, 4, REG_DWORD, std::string("\x0F\0\0\x31####", 8)},
        {"kiropreferences", 8, ERROR_SUCCESS, 4, REG_DWORD, std::string("\x0F\0\0\x31####", 8)},  // any letter case
        {"KiroPreferences", 2, ERROR_MORE_DATA, 4, REG_DWORD, "########"},
        {"KiroPreferences", 0, ERROR_SUCCESS, 4, REG_DWORD, "########"},
        {"InstallPath", 8, ERROR_SUCCESS, 4, REG_SZ, "C:\\K####"},
        {"InstallPath", 3, ERROR_MORE_DATA, 4, REG_SZ, "########"},
        {"KiroBoneSampleRate", 4, ERROR_FILE_NOT_FOUND, 4, 99, "########"},  // missing: nothing changes
    };
    for (const Case &c : cases) {
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        // Without a buffer a size must still be passed. The 4 and the type 99 are also what the
        // missing value has to leave unchanged.
        DWORD size = c.bufferSize ? c.bufferSize : 4;
        DWORD type = 99;
        LONG result = RegQueryValueExA(key, c.name, nullptr, &type,
                                       c.bufferSize ? reinterpret_cast<BYTE *>(buffer) : nullptr, &size);
        EXPECT_EQ(result, c.result) << c.name << " " << c.bufferSize;
        EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.bufferSize;
        EXPECT_EQ(type, c.typeAfter) << c.name << " " << c.bufferSize;
        EXPECT_EQ(std::string(buffer, 8), c.bufferAfter) << c.name << " " << c.bufferSize;
    }
    // A key opened for queries only cannot be written.
    DWORD value = 2;
    EXPECT_EQ(RegSetValueExA(key, "KiroBoneSampleRate", 0, REG_DWORD, reinterpret_cast<BYTE *>(&value), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing ends the handle for good, so a second close is an error.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatingReportsWhatHappened) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    // The failed open must not have created the key as a side effect.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kKey));
    // The first turn creates the key and the second finds it again, since closing a key does not
    // remove it.
    for (DWORD expected : {static_cast<DWORD>(REG_CREATED_NEW_KEY), static_cast<DWORD>(REG_OPENED_EXISTING_KEY)}) {
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, expected);
        DWORD rate = 1;
        EXPECT_EQ(RegSetValueExA(key, "KiroBoneSampleRate", 0, REG_DWORD, reinterpret_cast<BYTE *>(&rate), sizeof rate),
                  ERROR_SUCCESS);
        // The next turn overwrites the handle, so each one is closed before that.
        RegCloseKey(key);
    }
    std::optional<RegistryValue> stored = ReadRegistryValue(HKEY_CURRENT_USER, kKey, "KiroBoneSampleRate");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored->data, (std::vector<uint8_t>{1, 0, 0, 0}));
    // Letter case of key names does not matter either.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\vendrel\\VENDREL EXPORTER", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, PersistedRegistryComesBackAndSkipsDamagedLines) {
    // mkdtemp writes the final name into this array, so it has to be modifiable.
    char folder[] = "/tmp/kiro_registry_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    PersistRegistry(folder);
    WriteRegistryDword(HKEY_CURRENT_USER, kKey, "KiroPreferences", 0x400);
    WriteRegistryString(HKEY_CURRENT_USER, kKey, "Install \"Path\"", "C:\\Program Files\\Kiro");
    // A hostile key name cannot plant values in another key of the file.
    WriteRegistryDword(HKEY_CURRENT_USER, "Software\\odd]\n[HKEY_CURRENT_USER\\Planted]\n\"x\"=4:01000000 %41", "v", 9);
    {
        // The inner block closes the stream, so the damage is on disk before the file is read
        // again.
        std::ofstream damage(RegistryFilePath(folder), std::ios::app);
        // There are two kinds of damage: a value with a digit that is not hexadecimal, and a
        // section under an unknown root whose value line is well formed.
        damage << "\"Broken\"=4:0g\n[HKEY_NOWHERE\\x]\n\"Lost\"=4:01000000\n";
    }
    ResetDesktop();  // forgets the registry
    // This shows that memory is empty, so whatever is found later came from the file.
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kKey, "KiroPreferences"));
    PersistRegistry(folder);
    std::optional<RegistryValue> word = ReadRegistryValue(HKEY_CURRENT_USER, kKey, "KiroPreferences");
    ASSERT_TRUE(word);
    // 0x400 is 00 04 00 00 with the lowest byte first.
    EXPECT_EQ(word->data, (std::vector<uint8_t>{0, 4, 0, 0}));
    std::optional<RegistryValue> path = ReadRegistryValue(HKEY_CURRENT_USER, kKey, "Install \"Path\"");
    ASSERT_TRUE(path);
    // The path has 21 characters, and the 22nd byte is the terminator that WriteRegistryString
    // stored with it.
    EXPECT_EQ(std::string(path->data.begin(), path->data.end()), std::string("C:\\Program Files\\Kiro\0", 22));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kKey, "Broken"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Planted"));
    std::optional<RegistryValue> odd =
        ReadRegistryValue(HKEY_CURRENT_USER, "Software\\odd]\n[HKEY_CURRENT_USER\\Planted]\n\"x\"=4:01000000 %41", "v");
    // The name holds a bracket, line breaks, quotes and %41, and must come back character for
    // character, with %41 not turned into a letter.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->data, (std::vector<uint8_t>{9, 0, 0, 0}));
    ResetDesktop();
    // A folder can be removed only when empty, so the file goes first, then its subfolder, then
    // the temporary folder.
    std::remove(RegistryFilePath(folder).c_str());
    std::remove((std::string(folder) + "/kiro").c_str());
    std::remove(folder);
}

TEST_F(RegistryTest, DefaultFileLivesInTheUsersConfigurationFolder) {
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set, so an unset one is not restored as empty.
    std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(RegistryFilePath(), "/somewhere/config/kiro/registry");
    if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
