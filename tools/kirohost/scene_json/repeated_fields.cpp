// The parse that follows where it stands in the document, so that a repeated key is named by its pointer. It
// builds the document itself from the parser's events: each value is placed once, where it belongs, so the
// cost grows with the text's size alone.
#include "scene_json/repeated_fields.h"

#include <vector>

#include "scene_json/fields.h"

namespace kirohost {

using json = nlohmann::json;

namespace {

// The document under construction, and where the parse stands in it.
class DocumentBuilder {
public:
    explicit DocumentBuilder(json &document) : document(document) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const json::string_t &) { return Put(value); }
    bool string(json::string_t &value) { return Put(std::move(value)); }
    bool binary(json::binary_t &) { return Put(nullptr); }  // a JSON text holds none

    bool start_object(size_t) {
        Put(json::object());
        levels.push_back(Level{last, true, {}});
        return true;
    }
    bool key(json::string_t &name) {
        Level &level = levels.back();
        level.key = name;
        // The object holds every key read so far in it: a key it has is given twice.
        if (!repeated && level.value->contains(name)) repeated = Pointer();
        return true;
    }
    bool end_object() {
        levels.pop_back();
        return true;
    }
    bool start_array(size_t) {
        Put(json::array());
        levels.push_back(Level{last, false, {}});
        return true;
    }
    bool end_array() {
        levels.pop_back();
        return true;
    }

    // The parser's own exception, of its own type, as nlohmann::json::parse throws it.
    template <class Exception>
    bool parse_error(size_t, const std::string &, const Exception &error) {
        throw error;
    }

    std::optional<std::string> repeated;

private:
    // An object or array being read. Its place stays put while it is read: its parent takes no other value
    // until it ends.
    struct Level {
        json *value;
        bool object;
        std::string key;  // in an object, the key whose value is read next
    };

    // Puts a value where the parse stands: the document itself, the next element of an array, or the value
    // of the key just read (a key given twice keeps its later value, as the parser alone would).
    bool Put(json value) {
        if (levels.empty()) {
            document = std::move(value);
            last = &document;
        } else if (Level &level = levels.back(); level.object) {
            last = &((*level.value)[level.key] = std::move(value));
        } else {
            level.value->push_back(std::move(value));
            last = &level.value->back();
        }
        return true;
    }

    // The JSON pointer of the key just read.
    std::string Pointer() const {
        std::string pointer;
        for (const Level &level : levels)
            pointer +=
                "/" + (level.object ? scene_fields::Field::Escape(level.key) : std::to_string(level.value->size() - 1));
        return pointer;
    }

    json &document;
    std::vector<Level> levels;
    json *last = nullptr;  // the value put last
};

}  // namespace

std::optional<std::string> ParseFindingRepeatedFields(const std::string &text, json &document) {
    DocumentBuilder builder(document);
    json::sax_parse(text, &builder);
    return builder.repeated;
}

}  // namespace kirohost
