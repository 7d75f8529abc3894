// The JSON scene loader: the file's text and syntax, the scene's top-level fields and its registry values;
// materials and nodes are built by materials.cpp and nodes.cpp.
#include "scene_json/scene_json.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include <maxapi.h>
#include <windows.h>

#include "input_file.h"
#include "scene_json/repeated_fields.h"
#include "scene_json/scene_builder.h"
#include "support/printable.h"

namespace kirohost {

using json = nlohmann::json;
using kiro::testing::HostScene;
using scene_fields::Field;
using scene_fields::SchemaError;

namespace {

// The length of the "/nodes/N" a pointer starts with, with the node's index in *index; 0 when the pointer leads
// into no node by an index a scene can have.
size_t NodePrefix(const std::string &pointer, size_t *index) {
    const std::string nodes = "/nodes/";
    if (pointer.compare(0, nodes.size(), nodes) != 0) return 0;
    const size_t end = std::min(pointer.find('/', nodes.size()), pointer.size());
    const std::string digits = pointer.substr(nodes.size(), end - nodes.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    *index = std::stoul(digits);
    return end;
}

// Text of the file as an error shows it: a control character (a NUL, a line break, an escape that would drive
// the terminal) is written as every tool writes it (support/printable.h), and in a pointer, whose keys are the
// file's, a backslash is doubled.
std::string Shown(const std::string &text, bool backslashes) {
    std::string doubled;
    for (const char c : text) doubled += c == '\\' && backslashes ? std::string("\\\\") : std::string(1, c);
    return kiro::support::Printable(doubled);
}

}  // namespace

std::string SceneError::Text() const {
    std::string text = Shown(file, false);
    if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
    text += ": ";
    if (!pointer.empty()) {
        // The node's index is followed by its name: /nodes/1 ("Box")/positon.
        size_t index = 0;
        const size_t end = nodeName.empty() ? 0 : NodePrefix(pointer, &index);
        if (end > 0)
            text += pointer.substr(0, end) + " (" +
                    Shown(json(nodeName).dump(-1, ' ', false, json::error_handler_t::replace), false) + ")" +
                    Shown(pointer.substr(end), true);
        else text += Shown(pointer, true);
        text += ": ";
    }
    // A message may quote the file's names and words.
    return text + Shown(message, false);
}

void LineAndColumn(const std::string &text, size_t offset, int &line, int &column) {
    line = 1;
    column = 1;
    const size_t end = offset < text.size() ? offset : text.size();
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

void SceneBuilder::Build(const Field &root) {
    root.Object({"ticks_per_frame", "range", "ambient", "background", "registry", "materials", "nodes"});
    int ticksPerFrame = 160;
    if (root.Has("ticks_per_frame")) ticksPerFrame = static_cast<int>(root["ticks_per_frame"].Integer(1, 4800));
    SetTicksPerFrame(ticksPerFrame);
    if (root.Has("range")) {
        const Field range = root["range"];
        range.Array(2, 2);
        const TimeValue start = range[0].Time();
        const TimeValue end = range[1].Time();
        if (end < start) range[1].Fail("the range ends before it starts");
        // Every frame of the range is sampled: a range longer than a day of frames would keep "Run" busy for
        // minutes.
        const int64_t frames = (int64_t(end) - int64_t(start)) / ticksPerFrame;
        if (frames > kMaxRangeFrames)
            range[1].Fail("a range spans at most " + std::to_string(kMaxRangeFrames) +
                          " frames (24 hours at 30 frames a second), found " + std::to_string(frames));
        scene.Host().SetAnimRange(Interval(start, end));
    }
    if (root.Has("ambient")) {
        const Color c = root["ambient"].Colour();
        summary.ambient = Point3(c.r, c.g, c.b);
        scene.Host().SetAmbient(0, summary.ambient);
    }
    if (root.Has("background")) {
        const Color c = root["background"].Colour();
        summary.background = Point3(c.r, c.g, c.b);
        scene.Host().SetBackGround(0, summary.background);
    }
    if (root.Has("registry")) ReadRegistry(root["registry"]);
    if (root.Has("materials")) {
        const Field materials = root["materials"];
        materials.Array(kMaxMaterials);
        for (size_t i = 0; i < materials.Size(); ++i) AddMaterial(materials[i]);
    }
    if (root.Has("nodes")) {
        const Field nodes = root["nodes"];
        nodes.Array(kMaxNodes);
        pending.reserve(nodes.Size());
        for (size_t i = 0; i < nodes.Size(); ++i) AddNode(nodes[i]);
        LinkParents();
        for (PendingNode &p : pending) FinishNode(p);
    }
    summary.nodes = static_cast<int>(pending.size());
    summary.materials = static_cast<int>(materialsByName.size());
    ApplyRegistry();
}

// "registry": null stands for a user on whose machine the plug-in has no key at all; an object gives the
// values an installer ("install_path", null for none) and earlier runs ("preferences", "bone_sample_rate")
// left under the plug-in's key.
void SceneBuilder::ReadRegistry(const Field &f) {
    registry.given = true;
    if (f.IsNull()) {
        registry.removeKey = true;
        return;
    }
    f.Object({"install_path", "preferences", "bone_sample_rate"});
    if (f.Has("install_path")) {
        registry.installPathGiven = true;
        const Field path = f["install_path"];
        if (!path.IsNull()) registry.installPath = path.Text(1000);
    }
    if (f.Has("preferences")) registry.preferences = static_cast<uint32_t>(f["preferences"].Integer(0, 0xFFFFFFFF));
    if (f.Has("bone_sample_rate"))
        registry.boneSampleRate = static_cast<uint32_t>(f["bone_sample_rate"].Integer(0, 0xFFFFFFFF));
}

// Through the registry functions, as an installer and the plug-in write them.
void SceneBuilder::ApplyRegistry() const {
    if (!registry.given) return;
    if (registry.removeKey) {
        RegDeleteKeyA(HKEY_CURRENT_USER, kPluginRegistryKey);
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPluginRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("the registry key of the plug-in cannot be made");
    if (registry.installPathGiven) {
        if (registry.installPath) {
            RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE *>(registry.installPath->c_str()),
                           static_cast<DWORD>(registry.installPath->size() + 1));
        } else {
            RegDeleteValueA(key, "InstallPath");
        }
    }
    auto dword = [&](const char *name, const std::optional<uint32_t> &value) {
        if (!value) return;
        const DWORD word = *value;
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&word), sizeof word);
    };
    dword("KiroPreferences", registry.preferences);
    dword("KiroBoneSampleRate", registry.boneSampleRate);
    RegCloseKey(key);
}

namespace {

// Brackets nested deeper than kMaxNesting, found before the text is parsed: the offset of the first bracket
// too deep, or npos.
size_t TooDeep(const std::string &text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// The name of the node a pointer leads into ("/nodes/1/..."), when the node has a name a scene may give; empty
// otherwise.
std::string NodeNameAt(const json &document, const std::string &pointer) {
    size_t index = 0;
    if (NodePrefix(pointer, &index) == 0) return {};
    if (!document.is_object() || !document.contains("nodes")) return {};
    const json &list = document.at("nodes");
    if (!list.is_array() || index >= list.size() || !list.at(index).is_object() || !list.at(index).contains("name"))
        return {};
    const json &name = list.at(index).at("name");
    if (!name.is_string()) return {};
    const std::string &text = name.get_ref<const std::string &>();
    if (text.empty() || text.size() > 255 || text.find('\0') != std::string::npos) return {};
    return text;
}

}  // namespace

std::optional<SceneError> BuildSceneFromText(const std::string &text, const std::string &fileName,
                                             const std::string &baseFolder, HostScene &scene, SceneSummary &summary) {
    SceneError error;
    error.file = fileName;
    if (const size_t deep = TooDeep(text); deep != std::string::npos) {
        LineAndColumn(text, deep, error.line, error.column);
        error.message = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return error;
    }
    json document;
    std::optional<std::string> repeated;
    try {
        repeated = ParseFindingRepeatedFields(text, document);
    } catch (const json::parse_error &e) {
        // The parser's byte is the one it stopped at (1-based); the message without nlohmann's prefix, which
        // mostly says "syntax error" itself.
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, error.line, error.column);
        std::string message = e.what();
        const size_t colon = message.find(": ", message.find("parse error"));
        if (colon != std::string::npos) message = message.substr(colon + 2);
        error.message = message.rfind("syntax error", 0) == 0 ? message : "syntax error: " + message;
        return error;
    } catch (const json::exception &e) {
        // A number too large for a double: the parser names the number but not where it stands.
        std::string message = e.what();
        const size_t quote = message.find("parsing '");
        if (quote != std::string::npos) {
            const size_t begin = quote + 9, end = message.find('\'', begin);
            const size_t at =
                end == std::string::npos ? std::string::npos : text.find(message.substr(begin, end - begin));
            if (at != std::string::npos) LineAndColumn(text, at, error.line, error.column);
        }
        const size_t bracket = message.find("] ");
        error.message = bracket != std::string::npos ? message.substr(bracket + 2) : message;
        return error;
    }
    // The format is strict: a key given twice is refused as an unknown one is, before anything is built.
    if (repeated) {
        error.pointer = *repeated;
        error.message = "field given twice";
        error.nodeName = NodeNameAt(document, error.pointer);
        return error;
    }
    try {
        SceneBuilder(scene, summary, baseFolder).Build(Field{document, ""});
    } catch (const SchemaError &e) {
        error.pointer = e.pointer;
        error.message = e.message;
        error.nodeName = NodeNameAt(document, error.pointer);
        return error;
    } catch (const std::exception &e) {
        error.message = std::string("cannot build the scene: ") + e.what();
        return error;
    }
    return std::nullopt;
}

std::optional<SceneError> BuildSceneFromFile(const std::string &path, HostScene &scene, SceneSummary &summary) {
    SceneError error;
    error.file = path;
    const std::optional<std::string> text = ReadInputFile(path, "scene file", kMaxSceneFileBytes, error.message);
    if (!text) return error;
    std::error_code ec;
    const std::string folder = std::filesystem::absolute(path, ec).parent_path().string();
    return BuildSceneFromText(*text, path, folder, scene, summary);
}

}  // namespace kirohost
