// A parameter file read from the disk and given to a player, with its first action.
#include "parameter_use.h"

#include "reader/file_bytes.h"
#include "support/printable.h"

namespace kiro::web {
namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An action line's file as a name in the folder: its last part only, so that no line leads out of it.
std::string FileInFolder(const std::string &folder, const std::string &name) {
    const size_t separator = name.find_last_of("/\\");
    const std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
    if (base.empty() || base == "." || base == "..") return {};
    return folder + "/" + base;
}

}  // namespace

ParameterUse UseParameterFile(Player *player, const std::string &path) {
    ParameterUse use;
    const kiro::reader::FileBytes file = kiro::reader::ReadFileBytes(path, "read");
    if (!file.ok) {
        use.problem = kiro::support::Printable(file.message);
        return use;
    }
    PlayerParameters *parameters = nullptr;
    if (ReadPlayerParameters(reinterpret_cast<const char *>(file.bytes.data()), file.bytes.size(), &parameters) !=
        PlayerStatusOk) {
        use.problem = "the parameter file " + kiro::support::Printable(path) + " could not be read";
        return use;
    }
    GetPlayerParameterSettings(parameters, &use.settings);
    for (int32_t i = 0; i < GetPlayerParameterNoteCount(parameters); ++i)
        use.notes.push_back(kiro::support::Printable(GetPlayerParameterNote(parameters, i)));
    std::vector<std::string> actions;
    for (int32_t i = 0; i < GetPlayerParameterActionCount(parameters); ++i)
        actions.push_back(GetPlayerParameterActionFile(parameters, i));
    FreePlayerParameters(parameters);

    // The first action line whose file is there and plays, as the page plays it first.
    if (GetPlayerFileKind(player) == PlayerFileSkinnedMesh) {
        for (const std::string &action : actions) {
            if (action.empty()) continue;
            const std::string actionPath = FileInFolder(FolderOf(path), action);
            if (!actionPath.empty() && AttachPlayerMotionFile(player, actionPath.c_str()) == PlayerStatusOk) {
                use.action = actionPath;
                break;
            }
            use.notes.push_back("the action " + kiro::support::Printable(action) + " is left out: " +
                                (actionPath.empty() ? std::string("it names no file") : GetPlayerMessage(player)));
        }
    }
    if (SetPlayerSettings(player, &use.settings) != PlayerStatusOk) {
        use.problem = kiro::support::Printable(path) + ": " + GetPlayerMessage(player);
        return use;
    }
    use.ok = true;
    return use;
}

}  // namespace kiro::web
