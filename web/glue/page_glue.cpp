// The functions the page's script calls in the player module: one player, its parameter file, its motion
// and its picture, kept here so that the script handles numbers and texts only. Everything a key means is
// the player library's; this file only carries it across.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/player.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#define KIRO_PAGE_FUNCTION extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define KIRO_PAGE_FUNCTION extern "C"
#endif

namespace {

struct PageState {
    Player *player = nullptr;
    PlayerParameters *parameters = nullptr;
    PlayerSettings settings{};  // the parameters' settings with the page's own choices (freeCamera, sceneModes)
    std::vector<unsigned char> picture;
    std::string message;  // of the last failing call
    std::string text;     // the last JSON text handed out
};

PageState &State() {
    static PageState state;
    return state;
}

int32_t Failed(int32_t status, std::string message) {
    State().message = std::move(message);
    return status;
}

// A JSON string: the text's bytes, with quotes, backslashes and control characters escaped; bytes that are no
// UTF-8 reach the script as the replacement character, which the script shows but never looks a file up by.
void AppendJson(std::string &out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == '<') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

void AppendNumber(std::string &out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
}

void AppendTriple(std::string &out, const char *name, const float *v) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out += ',';
        AppendNumber(out, v[i]);
    }
    out += ']';
}

void AppendField(std::string &out, const char *name, double value) {
    out += ",\"";
    out += name;
    out += "\":";
    AppendNumber(out, value);
}

// The settings under the parameter file's own keys.
void AppendSettings(std::string &out, const PlayerSettings &s) {
    out += "{\"resolution\":[" + std::to_string(s.width) + "," + std::to_string(s.height) + "]";
    AppendField(out, "fullscreen", s.fullScreen);
    AppendField(out, "fps", s.framesPerSecond);
    AppendField(out, "loader", s.loader);
    AppendField(out, "loader_col", s.loaderColor);
    AppendField(out, "viewport_col", s.viewportColor);
    AppendField(out, "zbuffer", s.depthBuffer);
    AppendField(out, "supersample", s.superSample);
    AppendField(out, "rendermode", s.renderMode);
    AppendField(out, "shademode", s.shadeMode);
    AppendField(out, "cullmode", s.cullMode);
    AppendTriple(out, "mesh_angle", s.meshAngle);
    AppendTriple(out, "pivot_pos", s.pivot);
    AppendTriple(out, "camera_pos", s.cameraPosition);
    AppendField(out, "fov", s.fieldOfView);
    AppendTriple(out, "target_pos", s.cameraTarget);
    AppendField(out, "interaction_orbit", s.orbit);
    AppendField(out, "interaction_zoom", s.zoom);
    AppendField(out, "interaction_pan", s.pan);
    AppendTriple(out, "light_pos", s.lightPosition);
    AppendField(out, "light_col", s.lightColor);
    AppendField(out, "near", s.nearAttenuation);
    AppendField(out, "far", s.farAttenuation);
    AppendField(out, "intensity", s.intensity);
    AppendField(out, "sequence", s.sequence);
    AppendField(out, "sequence_speed", s.sequenceSpeed);
    AppendTriple(out, "sequence_angle", s.sequenceAngle);
    AppendField(out, "window_col", s.windowColor);
    AppendField(out, "window_mesh", s.windowMesh);
    AppendField(out, "window_light", s.windowLight);
    AppendField(out, "window_camera", s.windowCamera);
    AppendField(out, "window_player", s.windowPlayer);
    AppendField(out, "freeCamera", s.freeCamera);
    AppendField(out, "sceneModes", s.sceneModes);
    out += '}';
}

// The settings, once they changed, given to the open player.
int32_t ApplySettings() {
    PageState &state = State();
    if (state.player == nullptr) return PlayerStatusOk;
    const int32_t status = SetPlayerSettings(state.player, &state.settings);
    if (status != PlayerStatusOk) return Failed(status, GetPlayerMessage(state.player));
    return status;
}

}  // namespace

// Reads a parameter file, in place of any read before; the open player takes its settings.
KIRO_PAGE_FUNCTION int32_t kiro_read_parameters(const char *text, size_t size) {
    PageState &state = State();
    PlayerParameters *read = nullptr;
    const int32_t status = ReadPlayerParameters(text, size, &read);
    if (status != PlayerStatusOk) return Failed(status, "the parameter file could not be read");
    FreePlayerParameters(state.parameters);
    state.parameters = read;
    GetPlayerParameterSettings(read, &state.settings);
    return ApplySettings();
}

// Key lines read onto the parameters (the page's panels and its camera moves), given to the player.
KIRO_PAGE_FUNCTION int32_t kiro_change_parameters(const char *text, size_t size) {
    PageState &state = State();
    if (state.parameters == nullptr) return Failed(PlayerStatusBadArgument, "no parameter file was read");
    const int32_t notesBefore = GetPlayerParameterNoteCount(state.parameters);
    int32_t status = ChangePlayerParameters(state.parameters, text, size);
    if (status != PlayerStatusOk) return Failed(status, "the change could not be read");
    const PlayerSettings kept = state.settings;
    GetPlayerParameterSettings(state.parameters, &state.settings);
    state.settings.freeCamera = kept.freeCamera;
    state.settings.sceneModes = kept.sceneModes;
    status = ApplySettings();
    if (status == PlayerStatusOk && GetPlayerParameterNoteCount(state.parameters) != notesBefore) {
        return Failed(PlayerStatusBadArgument, GetPlayerParameterNote(state.parameters, notesBefore));
    }
    return status;
}

// The page's own choices beyond the parameter file: 1 or 0 each.
KIRO_PAGE_FUNCTION int32_t kiro_set_scene_choices(int32_t freeCamera, int32_t sceneModes) {
    PageState &state = State();
    state.settings.freeCamera = freeCamera != 0;
    state.settings.sceneModes = sceneModes != 0;
    return ApplySettings();
}

// The parameters as JSON: {"settings": {...}, "filename": ..., "actions": [[file, name], ...], "notes": [...]}.
// Valid until the next call that hands out text.
KIRO_PAGE_FUNCTION const char *kiro_parameters_json() {
    PageState &state = State();
    std::string &out = state.text;
    out = "{\"settings\":";
    AppendSettings(out, state.settings);
    out += ",\"filename\":";
    AppendJson(out, state.parameters != nullptr ? GetPlayerParameterFileName(state.parameters) : "");
    out += ",\"actions\":[";
    for (int32_t i = 0; i < GetPlayerParameterActionCount(state.parameters); ++i) {
        if (i > 0) out += ',';
        out += '[';
        AppendJson(out, GetPlayerParameterActionFile(state.parameters, i));
        out += ',';
        AppendJson(out, GetPlayerParameterActionName(state.parameters, i));
        out += ']';
    }
    out += "],\"notes\":[";
    for (int32_t i = 0; i < GetPlayerParameterNoteCount(state.parameters); ++i) {
        if (i > 0) out += ',';
        AppendJson(out, GetPlayerParameterNote(state.parameters, i));
    }
    out += "]}";
    return out.c_str();
}

// The parameter file's file name or an action's file, as bytes the script compares with the files it has.
KIRO_PAGE_FUNCTION const char *kiro_parameter_file_name() {
    const char *name = GetPlayerParameterFileName(State().parameters);
    return name != nullptr ? name : "";
}

KIRO_PAGE_FUNCTION const char *kiro_parameter_action_file(int32_t index) {
    const char *name = GetPlayerParameterActionFile(State().parameters, index);
    return name != nullptr ? name : "";
}

// Opens the file's bytes (read during the call only), in place of any file opened before, and gives it the
// settings read so far.
KIRO_PAGE_FUNCTION int32_t kiro_open(const void *bytes, size_t size) {
    PageState &state = State();
    ClosePlayer(state.player);
    state.player = nullptr;
    const int32_t status = OpenPlayerBytes(bytes, size, nullptr, nullptr, &state.player);
    if (status != PlayerStatusOk) {
        const char *message = GetPlayerMessage(nullptr);
        return Failed(status, message != nullptr ? message : "the file could not be opened");
    }
    if (state.parameters != nullptr) return ApplySettings();
    return PlayerStatusOk;
}

KIRO_PAGE_FUNCTION const char *kiro_message() { return State().message.c_str(); }

KIRO_PAGE_FUNCTION int32_t kiro_file_kind() { return GetPlayerFileKind(State().player); }

KIRO_PAGE_FUNCTION int32_t kiro_attach_motion(const void *bytes, size_t size) {
    PageState &state = State();
    const int32_t status = AttachPlayerMotionBytes(state.player, bytes, size);
    if (status != PlayerStatusOk) return Failed(status, GetPlayerMessage(state.player));
    return status;
}

KIRO_PAGE_FUNCTION int32_t kiro_detach_motion() {
    PageState &state = State();
    const int32_t status = DetachPlayerMotion(state.player);
    if (status != PlayerStatusOk) return Failed(status, GetPlayerMessage(state.player));
    return status;
}

// The page's loop: its first and last tick.
KIRO_PAGE_FUNCTION int32_t kiro_loop_first() {
    int32_t first = 0, last = 0;
    GetPlayerLoopRange(State().player, &first, &last);
    return first;
}

KIRO_PAGE_FUNCTION int32_t kiro_loop_last() {
    int32_t first = 0, last = 0;
    GetPlayerLoopRange(State().player, &first, &last);
    return last;
}

// Seconds as the tick kiroplay --time takes them to; INT32_MIN for a number that is none or too large.
KIRO_PAGE_FUNCTION int32_t kiro_seconds_to_tick(double seconds) {
    int32_t tick = 0;
    return ConvertPlayerSecondsToTicks(seconds, &tick) == PlayerStatusOk ? tick : INT32_MIN;
}

// The frame at the tick, RGBA, rows from the top, into the module's picture (kiro_pixels).
KIRO_PAGE_FUNCTION int32_t kiro_draw(int32_t tick, int32_t width, int32_t height) {
    PageState &state = State();
    if (width < 1 || height < 1 || width > PLAYER_LARGEST_SIDE || height > PLAYER_LARGEST_SIDE ||
        int64_t(width) * height > PLAYER_LARGEST_PICTURE) {
        return Failed(PlayerStatusBadArgument, "the picture's size is out of range");
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    try {
        if (state.picture.size() != bytes) state.picture.assign(bytes, 0);
    } catch (const std::bad_alloc &) {
        return Failed(PlayerStatusOutOfMemory, "no memory for the picture");
    }
    const int32_t status = DrawPlayerFrame(state.player, tick, PlayerCameraDefault, state.picture.data(), width, height,
                                           width * 4, PlayerPixelsRGBA);
    if (status != PlayerStatusOk) return Failed(status, GetPlayerMessage(state.player));
    return status;
}

KIRO_PAGE_FUNCTION unsigned char *kiro_pixels() { return State().picture.data(); }

// Where the frame at the tick looks from and at: {"eye": [...], "target": [...], "fov": ...}; "" on failure.
KIRO_PAGE_FUNCTION const char *kiro_view_json(int32_t tick) {
    PageState &state = State();
    float eye[3], target[3], fov = 0;
    state.text.clear();
    if (GetPlayerView(state.player, tick, PlayerCameraDefault, eye, target, &fov) != PlayerStatusOk) {
        return state.text.c_str();
    }
    state.text = "{\"fov\":";
    AppendNumber(state.text, fov);
    AppendTriple(state.text, "eye", eye);
    AppendTriple(state.text, "target", target);
    state.text += '}';
    return state.text.c_str();
}

// The notes of the open: what the player could not show as the file asks.
KIRO_PAGE_FUNCTION int32_t kiro_note_count() { return GetPlayerNoteCount(State().player); }

KIRO_PAGE_FUNCTION const char *kiro_note(int32_t index) {
    const char *note = GetPlayerNote(State().player, index);
    return note != nullptr ? note : "";
}
