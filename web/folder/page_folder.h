// The published folder's page: the names of the page's own files, and the scripts that carry the parameter
// file and the published files to a page opened from the disk, where it may read no file of its folder.
// The publish wizard and kiroplay --web both write them through this code. Needs nothing but the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kiro::web {

// The page's own files, copied into the folder from the program's own folder: the page, its style, its
// script and the player compiled to WebAssembly.
const std::vector<std::string> &PageFileNames();

// The script that tells the page which parameter file and which files it plays.
inline constexpr const char *kDataScriptName = "play_data.js";

// The page's first file, the one to open.
inline constexpr const char *kPageName = "play.html";

// The script that carries the index-th published file (from 1).
std::string FileScriptName(size_t index);

// Whether a copied file under this name would take the place of one of the page's (a file script's name
// among them).
bool IsPageName(std::string_view name);

// One published file as the data script lists it.
struct ListedFile {
    std::string name;  // its name in the folder, as the parameter file names it (bytes)
    uint64_t size = 0;
};

// play_data.js: the parameter file's name and bytes and the files, the index-th (from 1) carried by
// FileScriptName(index). Names go into the script as JSON text, so that no name can end its string.
std::string DataScript(std::string_view parameterFileName, std::string_view parameterText,
                       const std::vector<ListedFile> &files);

// Reads up to size bytes into data, returns how many (0 at the end); false from the writer stops the copy.
using ReadBytes = std::function<bool(char *data, size_t size, size_t &got)>;
using WriteBytes = std::function<bool(const char *data, size_t size)>;

// A file script: the index-th file's bytes, read in pieces and written as base64 in pieces, so that a file's
// size never decides the memory it takes. False when reading or writing failed.
bool WriteFileScript(size_t index, const ReadBytes &read, const WriteBytes &write);

// Base64 of bytes (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

}  // namespace kiro::web
