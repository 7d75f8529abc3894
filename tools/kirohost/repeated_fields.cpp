// The parse that follows where it stands in the document, so that a repeated key is named by its pointer.
#include "repeated_fields.h"

#include <set>
#include <vector>

#include "scene_file_fields.h"

namespace kirohost {

using json = nlohmann::json;

namespace {

// One object or array being read: the keys seen so far, or the index of the element being read.
struct Level {
    bool object = false;
    std::set<std::string> keys;
    std::string key;   // the key whose value is being read
    size_t index = 0;  // the element being read
    size_t elements = 0;
};

std::string PointerOf(const std::vector<Level> &levels) {
    std::string pointer;
    for (const Level &level : levels)
        pointer += "/" + (level.object ? scene_fields::Field::Escape(level.key) : std::to_string(level.index));
    return pointer;
}

// A value starts in the level on top: in an array it is the next element.
void ValueStarts(std::vector<Level> &levels) {
    if (!levels.empty() && !levels.back().object) levels.back().index = levels.back().elements++;
}

}  // namespace

std::optional<std::string> ParseFindingRepeatedFields(const std::string &text, json &document) {
    std::vector<Level> levels;
    std::optional<std::string> repeated;
    const json::parser_callback_t track = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            ValueStarts(levels);
            levels.push_back(Level{event == json::parse_event_t::object_start, {}, {}, 0, 0});
            break;
        case json::parse_event_t::key: {
            Level &level = levels.back();
            level.key = parsed.get<std::string>();
            if (!level.keys.insert(level.key).second && !repeated) repeated = PointerOf(levels);
            break;
        }
        case json::parse_event_t::value: ValueStarts(levels); break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end: levels.pop_back(); break;
        }
        return true;
    };
    document = json::parse(text, track);
    return repeated;
}

}  // namespace kirohost
