// A published folder made without the wizard (kiroplay --web): the parameter file of the given settings, the
// copies of the file and its actions, the page's own files and its data scripts, each file staged beside its
// place and renamed into it once whole, so that a failure or a signal leaves no part of one behind.
#pragma once

#include <string>
#include <vector>

#include "kiro/player.h"

namespace kiro::web {

// The name the wizard gives a copy: the part after the last "/" (or, without one, after the last "\"), with
// each control character and line or paragraph separator replaced by "_".
std::string PublishedNameOf(const std::string &path);

// The parameter file's name as the wizard makes it: the published name without its last four characters
// (fewer than four stay whole), then ".ini".
std::string ParameterFileNameOf(const std::string &path);

struct FolderRequest {
    std::string file;                  // the exported file
    std::vector<std::string> actions;  // .act files, listed and copied in this order
    std::string folder;                // made when missing (its parent must exist)
    std::string pageFiles;             // the folder that holds the page's own files
    PlayerSettings settings{};
};

// What was made: the page's path, or what went wrong (nothing of the folder's old files is lost then: each file
// is replaced only once its new content is whole).
struct FolderOutcome {
    bool made = false;
    std::string problem;  // for the user, names escaped as the tools print them
    std::string page;     // the absolute path of play.html
};

FolderOutcome MakePageFolder(const FolderRequest &request);

// The page's address for a browser: file:// and the absolute path, each byte outside the unreserved ones and
// "/" percent-encoded.
std::string FileAddressOf(const std::string &absolutePath);

}  // namespace kiro::web
