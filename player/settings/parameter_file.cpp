// The parameter file's keys in one table: each key's section, kind, field and range, which both the reader and
// the writer walk, so that a key is read back as it was written.
#include "settings/parameter_file.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kiro::player {
namespace {

// What a key's value is.
enum class ValueKind {
    Resolution,  // width "," height
    Whole,       // a whole number
    Flag,        // 0 or 1
    Colour,      // r "," g "," b, each 0 to 255
    Choice,      // the index of a list item, 0 to highest
    Triple,      // x "," y "," z, numbers
    Number,      // one number
    Intensity,   // one number, written as the wizard writes tenths divided by ten
    FileName,    // the published file's name
    Actions      // the action lines: action01=, action02=, ...
};

struct KeyRule {
    const char *section;
    const char *key;  // the debug name too
    ValueKind kind;
    size_t offset;  // of the field in PlayerSettings
    double lowest;  // the range a value must lie in
    double highest;
    bool lowestIncluded;
};

constexpr double kFar = 1e6;  // positions, angles and distances lie within this of 0

#define KIRO_FIELD(name) offsetof(PlayerSettings, name)

// In the order the wizard writes them.
constexpr KeyRule kKeys[] = {
    {"script", "resolution", ValueKind::Resolution, KIRO_FIELD(width), 1, PLAYER_LARGEST_SIDE, true},
    {"script", "fullscreen", ValueKind::Flag, KIRO_FIELD(fullScreen), 0, 1, true},
    {"script", "fps", ValueKind::Whole, KIRO_FIELD(framesPerSecond), 1, 240, true},
    {"loader", "loader", ValueKind::Flag, KIRO_FIELD(loader), 0, 1, true},
    {"loader", "loader_col", ValueKind::Colour, KIRO_FIELD(loaderColor), 0, 255, true},
    {"viewport", "viewport_col", ValueKind::Colour, KIRO_FIELD(viewportColor), 0, 255, true},
    {"viewport", "zbuffer", ValueKind::Flag, KIRO_FIELD(depthBuffer), 0, 1, true},
    {"viewport", "supersample", ValueKind::Flag, KIRO_FIELD(superSample), 0, 1, true},
    {"mesh", "filename", ValueKind::FileName, 0, 0, 0, true},
    {"mesh", "rendermode", ValueKind::Choice, KIRO_FIELD(renderMode), 0, 3, true},
    {"mesh", "shademode", ValueKind::Choice, KIRO_FIELD(shadeMode), 0, 2, true},
    {"mesh", "cullmode", ValueKind::Choice, KIRO_FIELD(cullMode), 0, 2, true},
    {"mesh", "mesh_angle", ValueKind::Triple, KIRO_FIELD(meshAngle), -kFar, kFar, true},
    {"mesh", "pivot_pos", ValueKind::Triple, KIRO_FIELD(pivot), -kFar, kFar, true},
    {"action", "action", ValueKind::Actions, 0, 0, 0, true},
    {"camera", "camera_pos", ValueKind::Triple, KIRO_FIELD(cameraPosition), -kFar, kFar, true},
    {"camera", "fov", ValueKind::Number, KIRO_FIELD(fieldOfView), 0, 180, false},
    {"camera", "target_pos", ValueKind::Triple, KIRO_FIELD(cameraTarget), -kFar, kFar, true},
    {"camera", "interaction_orbit", ValueKind::Flag, KIRO_FIELD(orbit), 0, 1, true},
    {"camera", "interaction_zoom", ValueKind::Flag, KIRO_FIELD(zoom), 0, 1, true},
    {"camera", "interaction_pan", ValueKind::Flag, KIRO_FIELD(pan), 0, 1, true},
    {"light", "light_pos", ValueKind::Triple, KIRO_FIELD(lightPosition), -kFar, kFar, true},
    {"light", "light_col", ValueKind::Colour, KIRO_FIELD(lightColor), 0, 255, true},
    {"light", "near", ValueKind::Number, KIRO_FIELD(nearAttenuation), -kFar, kFar, true},
    {"light", "far", ValueKind::Number, KIRO_FIELD(farAttenuation), -kFar, kFar, true},
    {"light", "intensity", ValueKind::Intensity, KIRO_FIELD(intensity), 0, kFar, true},
    {"sequence", "sequence", ValueKind::Flag, KIRO_FIELD(sequence), 0, 1, true},
    {"sequence", "sequence_speed", ValueKind::Number, KIRO_FIELD(sequenceSpeed), 0, 1000, false},
    {"sequence", "sequence_angle", ValueKind::Triple, KIRO_FIELD(sequenceAngle), -kFar, kFar, true},
    {"windows", "window_col", ValueKind::Colour, KIRO_FIELD(windowColor), 0, 255, true},
    {"windows", "window_mesh", ValueKind::Flag, KIRO_FIELD(windowMesh), 0, 1, true},
    {"windows", "window_light", ValueKind::Flag, KIRO_FIELD(windowLight), 0, 1, true},
    {"windows", "window_camera", ValueKind::Flag, KIRO_FIELD(windowCamera), 0, 1, true},
    {"windows", "window_player", ValueKind::Flag, KIRO_FIELD(windowPlayer), 0, 1, true},
};

#undef KIRO_FIELD

template <typename T>
T &Field(PlayerSettings &settings, size_t offset) {
    return *reinterpret_cast<T *>(reinterpret_cast<unsigned char *>(&settings) + offset);
}

template <typename T>
const T &Field(const PlayerSettings &settings, size_t offset) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const unsigned char *>(&settings) + offset);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: an optional sign, digits with at most one point, an optional exponent. At most 15
// significant digits, so that the value is the exact quotient or product of two doubles, one rounding from the
// number written: the same double in every build, whatever the locale says a decimal point is.
std::optional<double> ParseNumber(std::string_view text) {
    text = Trimmed(text);
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    bool seenDigit = false, seenPoint = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        seenDigit = true;
        if (mantissa == 0 && c == '0') {
            if (seenPoint) --scale;
            continue;
        }
        if (++digits > 15) return std::nullopt;
        mantissa = mantissa * 10 + uint64_t(c - '0');
        if (seenPoint) --scale;
    }
    if (!seenDigit) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) negativeExponent = text[at++] == '-';
        int exponent = 0, exponentDigits = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            if (++exponentDigits > 3) return std::nullopt;
            exponent = exponent * 10 + (text[at] - '0');
        }
        if (exponentDigits == 0) return std::nullopt;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (at != text.size()) return std::nullopt;
    if (mantissa == 0) return negative ? -0.0 : 0.0;
    // Up to 10^22 every power of ten is a double; a number beyond is far outside every range here, and one
    // below 10^-22 is nearer 0 than any float the settings hold can tell from it.
    if (scale > 22) return std::nullopt;
    if (scale < -22) return negative ? -0.0 : 0.0;
    double power = 1.0;
    for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10.0;
    const double value = scale < 0 ? double(mantissa) / power : double(mantissa) * power;
    return negative ? -value : value;
}

// A whole number of at most nine digits with an optional minus sign.
std::optional<int64_t> ParseWhole(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Up to three numbers of a value, in the order written.
struct Numbers {
    std::array<double, 3> v{};
    size_t count = 0;
    void Add(double value) {
        if (count < v.size()) v[count] = value;
        ++count;
    }
};

// The comma-separated parts of a value, exactly count (at most three) of them; the search stops at one too many.
std::optional<std::array<std::string_view, 3>> Parts(std::string_view text, size_t count) {
    std::array<std::string_view, 3> parts{};
    size_t found = 0;
    for (;;) {
        const size_t comma = text.find(',');
        if (found == count || found == parts.size()) return std::nullopt;
        parts[found++] = text.substr(0, comma);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (found != count) return std::nullopt;
    return parts;
}

std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (unsigned char c : text.substr(0, 64)) {
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (text.size() > 64) out += "...";
    return out + "'";
}

bool InRange(const KeyRule &rule, double value) {
    if (!(value <= rule.highest)) return false;  // also refuses a value that is no number
    return rule.lowestIncluded ? value >= rule.lowest : value > rule.lowest;
}

std::string RangeText(const KeyRule &rule) {
    return (rule.lowestIncluded ? "from " : "above ") + std::to_string(int64_t(rule.lowest)) + " to " +
           std::to_string(int64_t(rule.highest));
}

// How many numbers a kind's value holds.
size_t NumberCount(ValueKind kind) {
    switch (kind) {
    case ValueKind::Resolution: return 2;
    case ValueKind::Colour:
    case ValueKind::Triple: return 3;
    case ValueKind::Whole:
    case ValueKind::Flag:
    case ValueKind::Choice:
    case ValueKind::Number:
    case ValueKind::Intensity: return 1;
    case ValueKind::FileName:
    case ValueKind::Actions: break;
    }
    return 0;
}

bool IsWholeKind(ValueKind kind) {
    return kind != ValueKind::Triple && kind != ValueKind::Number && kind != ValueKind::Intensity;
}

// What a value of the key must be, said as a note says it.
std::string Expected(const KeyRule &rule) {
    switch (rule.kind) {
    case ValueKind::Resolution:
        return "takes a width and a height of 1 to 8192 pixels each, at most 16777216 pixels in all, as in 320,240";
    case ValueKind::Flag: return "takes 0 or 1";
    case ValueKind::Whole:
    case ValueKind::Choice: return "takes a whole number " + RangeText(rule);
    case ValueKind::Colour: return "takes red, green and blue from 0 to 255, as in 128,128,128";
    case ValueKind::Triple: return "takes three numbers " + RangeText(rule) + ", as in 0,0,0";
    case ValueKind::Number:
    case ValueKind::Intensity: return "takes a number " + RangeText(rule);
    case ValueKind::FileName:
    case ValueKind::Actions: break;
    }
    return "";
}

// Whether the numbers are a value the key takes.
bool Acceptable(const KeyRule &rule, const Numbers &numbers) {
    if (numbers.count != NumberCount(rule.kind)) return false;
    for (size_t i = 0; i < numbers.count; ++i) {
        const double n = numbers.v[i];
        if (!InRange(rule, n) || (IsWholeKind(rule.kind) && n != std::floor(n))) return false;
    }
    return rule.kind != ValueKind::Resolution || numbers.v[0] * numbers.v[1] <= PLAYER_LARGEST_PICTURE;
}

// The numbers of a value as the settings hold them.
Numbers Load(const KeyRule &rule, const PlayerSettings &s) {
    Numbers numbers;
    switch (rule.kind) {
    case ValueKind::Resolution:
        numbers.Add(double(s.width));
        numbers.Add(double(s.height));
        break;
    case ValueKind::Whole:
    case ValueKind::Flag:
    case ValueKind::Choice: numbers.Add(double(Field<int32_t>(s, rule.offset))); break;
    case ValueKind::Colour: {
        const uint32_t c = Field<uint32_t>(s, rule.offset);
        // A word with bits above the 24 of a colour holds none: its red reads out of range.
        numbers.Add(double(c >> 16));
        numbers.Add(double((c >> 8) & 255));
        numbers.Add(double(c & 255));
        break;
    }
    case ValueKind::Triple: {
        const float *v = &Field<float>(s, rule.offset);
        for (int i = 0; i < 3; ++i) numbers.Add(v[i]);
        break;
    }
    case ValueKind::Number:
    case ValueKind::Intensity: numbers.Add(Field<float>(s, rule.offset)); break;
    case ValueKind::FileName:
    case ValueKind::Actions: break;
    }
    return numbers;
}

void Store(const KeyRule &rule, const Numbers &numbers, PlayerSettings &s) {
    const std::array<double, 3> &n = numbers.v;
    switch (rule.kind) {
    case ValueKind::Resolution:
        s.width = int32_t(n[0]);
        s.height = int32_t(n[1]);
        break;
    case ValueKind::Whole:
    case ValueKind::Flag:
    case ValueKind::Choice: Field<int32_t>(s, rule.offset) = int32_t(n[0]); break;
    case ValueKind::Colour:
        Field<uint32_t>(s, rule.offset) = uint32_t(n[0]) << 16 | uint32_t(n[1]) << 8 | uint32_t(n[2]);
        break;
    case ValueKind::Triple:
        for (int i = 0; i < 3; ++i) (&Field<float>(s, rule.offset))[i] = float(n[i]);
        break;
    case ValueKind::Number:
    case ValueKind::Intensity: Field<float>(s, rule.offset) = float(n[0]); break;
    case ValueKind::FileName:
    case ValueKind::Actions: break;
    }
}

// Reads one value into settings; false, changing nothing, when it is not one the key takes.
bool ReadValue(const KeyRule &rule, std::string_view value, PlayerSettings &settings) {
    const auto parts = Parts(value, NumberCount(rule.kind));
    if (!parts) return false;
    Numbers numbers;
    for (size_t i = 0; i < NumberCount(rule.kind); ++i) {
        const std::string_view part = (*parts)[i];
        std::optional<double> number;
        if (!IsWholeKind(rule.kind)) {
            number = ParseNumber(part);
        } else if (const auto whole = ParseWhole(part)) {
            number = double(*whole);
        }
        if (!number) return false;
        numbers.Add(*number);
    }
    if (!Acceptable(rule, numbers)) return false;
    Store(rule, numbers, settings);
    return true;
}

// "action" followed by digits.
bool IsActionKey(std::string_view key) {
    if (key.size() <= 6 || key.substr(0, 6) != "action") return false;
    for (char c : key.substr(6)) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// The wizard writes file ";" name with the name made from the file's; the split is where that holds, so that a
// ";" in a file name stays in it. A line written otherwise splits at its first ";".
ParameterAction SplitAction(std::string_view value) {
    for (size_t at = value.find(';'); at != std::string_view::npos; at = value.find(';', at + 1)) {
        if (ActionNameOf(value.substr(0, at)) == value.substr(at + 1)) {
            return {std::string(value.substr(0, at)), std::string(value.substr(at + 1))};
        }
    }
    const size_t at = value.find(';');
    if (at == std::string_view::npos) return {std::string(value), ActionNameOf(value)};
    return {std::string(value.substr(0, at)), std::string(value.substr(at + 1))};
}

void AddNote(ParameterFile &file, size_t line, const std::string &text) {
    if (file.notes.size() + 1 < PLAYER_PARAMETER_NOTES) {
        file.notes.push_back("line " + std::to_string(line) + ": " + text);
        return;
    }
    // The last note counts what would not fit, so that a file of many bad lines takes no more memory.
    ++file.notesLeftOut;
    const std::string count = std::to_string(file.notesLeftOut);
    const std::string last = "and " + count + (file.notesLeftOut == 1 ? " more line" : " more lines") + " not read";
    if (file.notes.size() < PLAYER_PARAMETER_NOTES) {
        file.notes.push_back(last);
    } else {
        file.notes.back() = last;
    }
}

void ReadLine(std::string_view line, size_t number, ParameterFile &file) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#') return;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        AddNote(file, number, "no key=value in " + Quoted(content));
        return;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    std::string_view value = line.substr(equals + 1);
    if (value.find('\0') != std::string_view::npos) {
        AddNote(file, number, "a zero byte in the value of " + Quoted(key));
        return;
    }
    if (IsActionKey(key)) {
        if (Trimmed(value).empty()) {
            AddNote(file, number, Quoted(key) + " names no action file");
            return;
        }
        // The last line of a key counts, in the place of its first.
        ParameterAction action = SplitAction(value);
        if (const auto earlier = file.actionOfKey.find(key); earlier != file.actionOfKey.end()) {
            file.actions[earlier->second] = std::move(action);
            return;
        }
        if (file.actions.size() == kMostParameterActions) {
            AddNote(file, number,
                    Quoted(key) + " is one action more than the " + std::to_string(kMostParameterActions) +
                        " a page plays");
            return;
        }
        file.actionOfKey.emplace(std::string(key), file.actions.size());
        file.actions.push_back(std::move(action));
        return;
    }
    for (const KeyRule &rule : kKeys) {
        if (key != rule.key || rule.kind == ValueKind::Actions) continue;
        if (rule.kind == ValueKind::FileName) {
            file.fileName = std::string(value);
            return;
        }
        if (!ReadValue(rule, value, file.settings)) {
            AddNote(file, number, Quoted(key) + " " + Expected(rule) + ", not " + Quoted(value));
        }
        return;
    }
    AddNote(file, number, "no key " + Quoted(key) + " in a parameter file");
}

void AppendWhole(std::string &out, int64_t value) { out += std::to_string(value); }

// A number as the wizard writes it when it is whole; otherwise with up to six decimals, by integers only, so
// that the text does not depend on the locale.
void AppendNumber(std::string &out, float value) {
    const double v = value;
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        AppendWhole(out, int64_t(v));
        return;
    }
    const int64_t millionths = int64_t(std::llround(v * 1e6));
    if (millionths < 0) out += '-';
    const uint64_t magnitude = uint64_t(millionths < 0 ? -millionths : millionths);
    out += std::to_string(magnitude / 1000000);
    std::string fraction = std::to_string(magnitude % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
}

void AppendValue(std::string &out, const KeyRule &rule, const PlayerSettings &s) {
    const Numbers numbers = Load(rule, s);
    for (size_t i = 0; i < numbers.count; ++i) {
        if (i > 0) out += ',';
        if (IsWholeKind(rule.kind)) {
            AppendWhole(out, int64_t(numbers.v[i]));
        } else {
            AppendNumber(out, float(numbers.v[i]));
        }
    }
}

}  // namespace

PlayerSettings DefaultSettings() {
    PlayerSettings s{};
    s.width = 320;
    s.height = 240;
    s.framesPerSecond = 40;
    s.loaderColor = 0x606060;
    s.viewportColor = 0x808080;
    s.renderMode = 3;
    s.shadeMode = 2;
    s.cullMode = 0;
    s.cameraPosition[2] = -200.0f;
    s.fieldOfView = 80.0f;
    s.lightPosition[0] = 250.0f;
    s.lightPosition[1] = 125.0f;
    s.lightPosition[2] = -500.0f;
    s.lightColor = 0xFFFFFF;
    s.nearAttenuation = 400.0f;
    s.farAttenuation = 900.0f;
    s.intensity = 1.0f;
    s.sequence = 1;
    s.sequenceSpeed = 12.0f;
    s.sequenceAngle[0] = 720.0f;
    s.sequenceAngle[1] = 360.0f;
    s.sequenceAngle[2] = 360.0f;
    s.windowColor = 0x808080;
    return s;
}

ParameterFile ReadParameterFile(std::string_view text) {
    ParameterFile file;
    file.settings = DefaultSettings();
    ReadParameterLines(text, file);
    return file;
}

void ReadParameterLines(std::string_view text, ParameterFile &file) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        ReadLine(text.substr(0, end), ++file.linesRead, file);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

std::string ActionNameOf(std::string_view fileName) {
    std::string name;
    for (size_t at = 0; at < fileName.size();) {
        const std::string_view rest = fileName.substr(at);
        if (rest.size() >= 4 && rest[0] == '.' && (rest[1] | 0x20) == 'a' && (rest[2] | 0x20) == 'c' &&
            (rest[3] | 0x20) == 't') {
            at += 4;
            continue;
        }
        name += fileName[at++];
    }
    return name;
}

std::string WriteParameterFile(const PlayerSettings &settings, std::string_view fileName,
                               const std::vector<ParameterAction> &actions) {
    std::string out;
    const char *section = nullptr;
    for (const KeyRule &rule : kKeys) {
        if (section == nullptr || std::strcmp(section, rule.section) != 0) {
            if (section != nullptr) out += "\n";
            section = rule.section;
            out += std::string("#----------------------\n# ") + section + " parameters\n#----------------------\n";
        }
        if (rule.kind == ValueKind::Actions) {
            for (size_t i = 0; i < actions.size(); ++i) {
                char key[32];
                std::snprintf(key, sizeof key, "action%02zu=", i + 1);
                out += key + actions[i].file + ";" + actions[i].name + "\n";
            }
            continue;
        }
        out += std::string(rule.key) + "=";
        if (rule.kind == ValueKind::FileName) {
            out += fileName;
        } else {
            AppendValue(out, rule, settings);
        }
        out += "\n";
    }
    out.pop_back();  // no line break after the last line
    return out;
}

std::string SettingsProblem(const PlayerSettings &settings) {
    for (const KeyRule &rule : kKeys) {
        if (NumberCount(rule.kind) == 0) continue;
        if (!Acceptable(rule, Load(rule, settings))) return std::string(rule.key) + " " + Expected(rule);
    }
    if (settings.freeCamera != 0 && settings.freeCamera != 1) return "freeCamera takes 0 or 1";
    if (settings.sceneModes != 0 && settings.sceneModes != 1) return "sceneModes takes 0 or 1";
    return "";
}

}  // namespace kiro::player
