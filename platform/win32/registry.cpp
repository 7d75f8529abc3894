// The registry in memory: keys and values with Win32's open, create, query and set semantics, and an optional
// file that keeps it between runs of the test host.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "desktop.h"

namespace kiro::win32 {

namespace {

// Resolve returns this for a handle whose key RegDeleteKeyA removed while the handle was still
// open.
constexpr LONG kKeyDeleted = 1018;  // ERROR_KEY_DELETED

// The names double as the first path component in the saved file: RegistrySave writes them and
// RegistryLoad compares against them exactly, so changing one would make earlier files lose that
// root's keys on load.
const std::pair<uintptr_t, const char *> kRoots[] = {
    {reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT"},
    {reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), "HKEY_CURRENT_USER"},
    {reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE"},
    {reinterpret_cast<uintptr_t>(HKEY_USERS), "HKEY_USERS"},
};

bool Predefined(HKEY key) {
    for (const auto &root : kRoots)
        if (root.first == reinterpret_cast<uintptr_t>(key)) return true;
    return false;
}

// A root comes into being on first use, so after RegistryLoad has cleared the roots each one
// reappears here, empty, when it is next asked for.
std::shared_ptr<RegistryKey> Root(HKEY key) {
    Desktop &desktop = Desktop::Get();
    auto &slot = desktop.registryRoots[reinterpret_cast<uintptr_t>(key)];
    if (!slot) slot = std::make_shared<RegistryKey>();
    return slot;
}

// The key and access behind a handle; error set when it is no key.
std::shared_ptr<RegistryKey> Resolve(HKEY key, REGSAM *access, LONG *error) {
    // The error is written only on failure, so callers test the returned pointer first. A
    // predefined root needs no entry in the handle table and has full access.
    Desktop &desktop = Desktop::Get();
    if (Predefined(key)) {
        *access = KEY_ALL_ACCESS;
        return Root(key);
    }
    auto found = desktop.registryHandles.find(reinterpret_cast<uintptr_t>(key));
    if (found == desktop.registryHandles.end()) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    // The handle shares ownership of its key, so the node outlives its removal from the tree. Only
    // this flag tells that it is gone.
    if (found->second.key->deleted) {
        *error = kKeyDeleted;
        return nullptr;
    }
    *access = found->second.access;
    return found->second.key;
}

std::vector<std::string> Components(const std::string &path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Each open gets a handle of its own with the access asked for at that moment. Two handles to one
// key can therefore allow different operations, and each needs its own RegCloseKey.
HKEY NewHandle(std::shared_ptr<RegistryKey> key, REGSAM access) {
    Desktop &desktop = Desktop::Get();
    uintptr_t handle = desktop.NewObjectHandle();
    desktop.registryHandles[handle] = {std::move(key), access};
    return reinterpret_cast<HKEY>(handle);
}

// Keeps a value name on one line of the file: quotes and backslashes get a backslash in front and
// a line break becomes \n in two characters. RegistryLoad undoes exactly these escapes, so the two
// must change together.
std::string Quote(const std::string &text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Key names may hold any character but '\\': line breaks and '%' are written as %XX so a name cannot start a line.
std::string EncodeKeyName(const std::string &name) {
    std::string encoded;
    char hex[4];
    for (char c : name) {
        // The percent sign is encoded as well, or a name that already holds something like %41
        // would come back as a different name. With it, 50% is stored as 50%25.
        if (c == '%' || c == '\n' || c == '\r' || c == ']') {
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            encoded += hex;
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string DecodeKeyName(const std::string &name) {
    std::string decoded;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned value = 0;
        // A percent sign without two hex digits after it is kept as it stands. The digits are
        // checked first because sscanf would also accept a blank or a sign. In 50%25 the sign is
        // at index 2 and the last digit at 4, inside the size of 5, so the result is 50%.
        if (name[i] == '%' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::sscanf(name.c_str() + i + 1, "%2x", &value) == 1) {
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            decoded += name[i];
        }
    }
    return decoded;
}

// Writes the key's section header, then its values, then its subkeys depth first, so a value
// belongs to the nearest header above it. A key without values still gets its header and so
// survives a reload. A value Size of type 1 with bytes 41 00 becomes "Size"=1:4100. The path must
// arrive already encoded.
void Write(std::ostream &out, const std::string &path, const RegistryKey &key) {
    out << "[" << path << "]\n";
    for (const auto &value : key.values) {
        out << Quote(value.second.first) << "=" << value.second.second.type << ":";
        char hex[3];
        for (uint8_t byte : value.second.second.data) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            out << hex;
        }
        out << "\n";
    }
    for (const auto &sub : key.subkeys) Write(out, path + "\\" + EncodeKeyName(sub.second->name), *sub.second);
}

}  // namespace

// Follows the path from a handle, one component at a time. Keys are found by their lower-case
// name, while the node keeps the spelling it was created with. With create set, all missing
// components are made, and created is true if at least one was. A base that does not resolve gives
// null.
std::shared_ptr<RegistryKey> RegistryWalk(HKEY base, const std::string &path, bool create, bool *created) {
    REGSAM access = 0;
    LONG error = 0;
    std::shared_ptr<RegistryKey> key = Resolve(base, &access, &error);
    if (created) *created = false;
    for (const std::string &part : Components(path)) {
        if (!key) return nullptr;
        // The subscript inserts an empty slot when the name is missing. A pure lookup has to erase
        // it again, or a null subkey would stay in the tree and be dereferenced by RegistrySave.
        auto &slot = key->subkeys[Lower(part)];
        if (!slot) {
            if (!create) {
                key->subkeys.erase(Lower(part));
                return nullptr;
            }
            slot = std::make_shared<RegistryKey>();
            slot->name = part;
            if (created) *created = true;
        }
        key = slot;
    }
    return key;
}

// Rewrites the whole file from the tree, and does nothing when no file is set. The callers run it
// after a change has been made in memory; it reports no result to them.
void RegistrySave() {
    Desktop &desktop = Desktop::Get();
    if (!desktop.registryFile) return;
    std::ostringstream out;
    out << "Kiro registry 1\n";
    for (const auto &root : kRoots) {
        auto found = desktop.registryRoots.find(root.first);
        // A root nobody has touched has no entry, and looking it up with find avoids creating one
        // just to save it.
        if (found == desktop.registryRoots.end()) continue;
        for (const auto &sub : found->second->subkeys)
            Write(out, std::string(root.second) + "\\" + EncodeKeyName(sub.second->name), *sub.second);
    }
    // The text goes to a second file that then takes the real name, so a write that is seen to
    // fail leaves the previous registry file in place. The inner block closes the stream, and so
    // flushes it, before the rename.
    std::string temporary = *desktop.registryFile + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) return;
    }
    std::rename(temporary.c_str(), desktop.registryFile->c_str());
}

// Replaces the tree with the file's content; with no file set, or one that cannot be opened, the
// registry starts empty. Handles opened earlier are not touched and still refer to the old nodes.
// Lines that do not parse are skipped, which is also how the title line is passed over.
void RegistryLoad() {
    Desktop &desktop = Desktop::Get();
    desktop.registryRoots.clear();
    if (!desktop.registryFile) return;
    std::ifstream file(*desktop.registryFile, std::ios::binary);
    std::string line;
    std::shared_ptr<RegistryKey> key;
    while (std::getline(file, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            std::string path = DecodeKeyName(line.substr(1, line.size() - 2));
            size_t split = path.find('\\');
            // Cleared for every section, so values below a header with an unknown root are ignored
            // instead of landing in the section before it.
            key = nullptr;
            for (const auto &root : kRoots) {
                // The comparison covers everything before the first backslash, so the root name
                // must match in full: in HKEY_CURRENT_USER\Software the split is at 17, the length
                // of the name. The rest of the path is created as needed.
                if (split != std::string::npos && path.compare(0, split, root.second) == 0)
                    key = RegistryWalk(reinterpret_cast<HKEY>(root.first), path.substr(split + 1), true);
            }
            continue;
        }
        if (!key || line.empty() || line[0] != '"') continue;
        std::string name;
        size_t i = 1;
        // Reads up to the first unescaped quote and reverses Quote on the way. Afterwards i stands
        // on the closing quote, which the offsets below rely on.
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                name += line[i] == 'n' ? '\n' : line[i];
            } else {
                name += line[i];
            }
        }
        if (i + 1 >= line.size() || line[i + 1] != '=') continue;
        // The search starts behind the equals sign because the name may hold a colon itself. In
        // "a:b"=1:4100 the closing quote is at 4, the type is read from 6 and the colon is found
        // at 7, leaving 4100 as the data.
        size_t colon = line.find(':', i + 2);
        if (colon == std::string::npos) continue;
        RegistryValue value{};
        char *end = nullptr;
        value.type = static_cast<DWORD>(std::strtoul(line.c_str() + i + 2, &end, 10));
        std::string hex = line.substr(colon + 1);
        // Two digits make one byte, so an odd count means a damaged line. No digits at all is
        // valid and gives an empty value.
        if (hex.size() % 2) continue;
        bool good = true;
        for (size_t h = 0; h < hex.size(); h += 2) {
            unsigned byte = 0;
            if (!std::isxdigit(static_cast<unsigned char>(hex[h])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[h + 1])) ||
                std::sscanf(hex.c_str() + h, "%2x", &byte) != 1)
                good = false;
            value.data.push_back(static_cast<uint8_t>(byte));
        }
        // One bad pair rejects the whole value. A later line whose name differs only in case
        // replaces the earlier one.
        if (good) key->values[Lower(name)] = {name, value};
    }
}

}  // namespace kiro::win32

using kiro::win32::Desktop;
using kiro::win32::Lower;
using kiro::win32::RegistryKey;

extern "C" {

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    (void)ulOptions;
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    LONG error = 0;
    // RegistryWalk only returns null, so the handle is resolved here first to tell a bad or
    // deleted handle from a path that does not exist.
    if (!kiro::win32::Resolve(hKey, &access, &error)) return error;
    auto key = kiro::win32::RegistryWalk(hKey, lpSubKey ? lpSubKey : "", false);
    if (!key) return ERROR_FILE_NOT_FOUND;
    *phkResult = kiro::win32::NewHandle(key, samDesired);
    return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
    (void)Reserved;
    (void)lpClass;
    (void)dwOptions;
    (void)lpSecurityAttributes;
    if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    LONG error = 0;
    if (!kiro::win32::Resolve(hKey, &access, &error)) return error;
    // Looks without creating, so that a handle lacking KEY_CREATE_SUB_KEY is turned away before
    // the tree changes. The right is needed only when something is missing; opening an existing
    // key this way does not ask for it.
    bool missing = !kiro::win32::RegistryWalk(hKey, lpSubKey, false);
    if (missing && !(access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    bool created = false;
    auto key = kiro::win32::RegistryWalk(hKey, lpSubKey, true, &created);
    if (!key) return ERROR_FILE_NOT_FOUND;
    *phkResult = kiro::win32::NewHandle(key, samDesired);
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    if (created) kiro::win32::RegistrySave();
    return ERROR_SUCCESS;
}

// Usually called twice: with no buffer to learn the size, then with one to get the bytes. A null
// name means the value with the empty name. The bytes are returned as stored, with no terminator
// added to text.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    LONG error = 0;
    auto key = kiro::win32::Resolve(hKey, &access, &error);
    if (!key) return error;
    if (!(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    auto found = key->values.find(Lower(lpValueName ? lpValueName : ""));
    if (found == key->values.end()) return ERROR_FILE_NOT_FOUND;
    const auto &value = found->second.second;
    DWORD size = static_cast<DWORD>(value.data.size());
    if (lpType) *lpType = value.type;
    if (!lpData) {
        if (lpcbData) *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part: a 10-byte value with a 4-byte buffer sets the size to 10 and
    // returns ERROR_MORE_DATA. The type has been filled in by then.
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(lpData, value.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE *lpData,
                           DWORD cbData) {
    (void)Reserved;
    REGSAM access = 0;
    LONG error = 0;
    auto key = kiro::win32::Resolve(hKey, &access, &error);
    if (!key) return error;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // Null data is accepted with a count of zero and stores an empty value.
    if (!lpData && cbData) return 998;  // ERROR_NOACCESS
    std::string name = lpValueName ? lpValueName : "";
    kiro::testing::RegistryValue value{dwType, std::vector<uint8_t>(lpData, lpData + cbData)};
    // The bytes have been copied, so the caller may reuse its buffer. An existing value is
    // replaced whole, including its type and the spelling of its name.
    key->values[Lower(name)] = {name, value};
    kiro::win32::RegistrySave();
    return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    REGSAM access = 0;
    LONG error = 0;
    auto key = kiro::win32::Resolve(hKey, &access, &error);
    if (!key) return error;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!key->values.erase(Lower(lpValueName ? lpValueName : ""))) return ERROR_FILE_NOT_FOUND;
    kiro::win32::RegistrySave();
    return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey || !*lpSubKey) return ERROR_INVALID_PARAMETER;
    std::string path = lpSubKey;
    // The last component is cut off because the entry has to be erased from its parent: A\B gives
    // parent A and name B, while a plain B has the empty parent path, which is the handle's own
    // key.
    size_t split = path.find_last_of('\\');
    std::string parentPath = split == std::string::npos ? "" : path.substr(0, split);
    std::string name = split == std::string::npos ? path : path.substr(split + 1);
    REGSAM access = 0;
    LONG error = 0;
    if (!kiro::win32::Resolve(hKey, &access, &error)) return error;
    auto parent = kiro::win32::RegistryWalk(hKey, parentPath, false);
    auto key = parent ? kiro::win32::RegistryWalk(hKey, path, false) : nullptr;
    if (!key) return ERROR_FILE_NOT_FOUND;
    // Only a key without subkeys can be deleted, so a tree has to be removed from the leaves up.
    if (!key->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Open handles share this node, so the mark is what makes their next use fail with kKeyDeleted
    // once the parent has let go of it.
    key->deleted = true;
    parent->subkeys.erase(Lower(name));
    kiro::win32::RegistrySave();
    return ERROR_SUCCESS;
}

// Predefined roots are not in the handle table and closing them has no effect. For others this
// drops the handle's share in the key; a key already deleted is freed with its last handle.
LONG WINAPI RegCloseKey(HKEY hKey) {
    if (kiro::win32::Predefined(hKey)) return ERROR_SUCCESS;
    return Desktop::Get().registryHandles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                                   : ERROR_INVALID_HANDLE;
}

}  // extern "C"
