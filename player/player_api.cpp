// The player's C interface: arguments checked, the core's failures turned into statuses and messages, and
// the path variants, which read files and hand the core their bytes.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <kiro/player.h>

#include "player/playback.h"
#include "reader/file_bytes.h"
#include "settings/parameter_file.h"

using kiro::player::Failure;
using kiro::player::ObjectKind;
using kiro::player::Playback;
using kiro::player::TextureLookup;

// What the C caller holds as an opaque handle. It owns the playback, and with it the names, notes
// and texture entries whose pointers the calls below return.
struct Player {
    std::unique_ptr<Playback> playback;
    std::string message;  // the last failing call's words, "" after a success
};

namespace {

// What the last failing call that had no player said.
std::string gMessage;

// Stores the message where GetPlayerMessage will look for it, with the player if there is one and
// in gMessage otherwise, and returns the status, so that a check can fail in one statement.
int32_t Fail(Player *player, int32_t status, const std::string &message) {
    (player != nullptr ? player->message : gMessage) = message;
    return status;
}

// Clears the player's message only. Without a player gMessage stays, so the status, and not an
// empty message, tells whether such a call succeeded.
int32_t Succeed(Player *player) {
    if (player != nullptr) player->message.clear();
    return PlayerStatusOk;
}

// Runs body, which returns a status, and turns what it throws into one; nothing leaves through C.
template <typename Body>
int32_t Guarded(Player *player, Body body) {
    // The order of the handlers matters: bad_alloc and length_error derive from std::exception and
    // would be reported as a bad file if that handler came first. A length_error, thrown for a
    // container size beyond its limit, counts as lack of memory.
    try {
        const int32_t status = body();
        // A status other than PlayerStatusOk that body returns passes through without a message,
        // so a body that wants one throws a Failure.
        return status == PlayerStatusOk ? Succeed(player) : status;
    } catch (const Failure &failure) {
        return Fail(player, failure.status, failure.message);
    } catch (const std::bad_alloc &) {
        return Fail(player, PlayerStatusOutOfMemory, "out of memory");
    } catch (const std::length_error &) {
        return Fail(player, PlayerStatusOutOfMemory, "out of memory");
    } catch (const std::exception &error) {
        return Fail(player, PlayerStatusBadFile, error.what());
    } catch (...) {
        return Fail(player, PlayerStatusBadFile, "the file could not be played");
    }
}

// Relies on the object kinds being consecutive from PlayerObjectMesh to PlayerObjectMaterial; a
// new kind has to lie between them or move the limit.
bool IsObjectKind(int32_t kind) { return kind >= PlayerObjectMesh && kind <= PlayerObjectMaterial; }

// The file's own folder, for textures named beside it.
std::string FolderOf(const std::string &path) {
    // "scenes/a" gives "scenes", "/a" gives "/", since an empty string would no longer mean the
    // root, and a plain "a" gives the current folder.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name a file gives a texture, as a file in the folder: its last component only, so that no name leads
// out of the folder ("../x", "/etc/x", "C:\\maps\\x.png" all become a name in it).
std::string FileInFolder(const std::string &folder, const std::string &name) {
    // Going through c_str() cuts the name at its first zero byte, so padding after the name does
    // not end up in the path.
    const std::string plain(name.c_str());
    const size_t separator = plain.find_last_of("/\\");
    const std::string base = separator == std::string::npos ? plain : plain.substr(separator + 1);
    // An empty result means that there is no usable file name, as for "maps/" or "..", and
    // FolderLookup then reports the texture as not found.
    if (base.empty() || base == "." || base == "..") return {};
    // With an empty folder the bare name is used, relative to the working directory. A folder that
    // ends in '/' gets no second one.
    return (folder.empty() || folder.back() == '/' ? folder : folder + "/") + base;
}

// The lambda keeps its own copy of folder, so the lookup does not depend on the caller's string. A
// file that cannot be read makes it return false instead of throwing, which leaves the consequence
// to whoever asked.
TextureLookup FolderLookup(const std::string &folder) {
    return [folder](const std::string &name, std::vector<uint8_t> &bytes) {
        const std::string path = FileInFolder(folder, name);
        if (path.empty()) return false;
        kiro::reader::FileBytes file = kiro::reader::ReadFileBytes(path, "read");
        if (!file.ok) return false;
        bytes = std::move(file.bytes);
        return true;
    };
}

// Wraps the caller's C callback as a lookup. Without a callback the lookup is an empty function,
// which has to be tested before it is called.
TextureLookup SourceLookup(PlayerTextureSource source, void *user) {
    if (source == nullptr) return {};
    return [source, user](const std::string &name, std::vector<uint8_t> &bytes) {
        const void *data = nullptr;
        size_t size = 0;
        const std::string plain(name.c_str());
        // Exactly 1 means found; every other answer counts as missing.
        if (source(user, plain.c_str(), &data, &size) != 1) return false;
        // No data with a size of 0 is accepted as an empty texture, but no data with a size is
        // refused, since the copy below would read from null.
        if (data == nullptr && size != 0) return false;
        const auto *first = static_cast<const uint8_t *>(data);
        // Copies the bytes, so the callback's buffer has to last only until this line is done and
        // remains the callback's to release.
        bytes.assign(first, first + size);
        return true;
    };
}

// The whole file at path, for the calls that take one.
int32_t ReadWhole(Player *player, const char *path, std::vector<uint8_t> &bytes) {
    // The read failure is thrown so that Guarded stores its message in the same way as for other
    // failures. bytes is replaced only after a successful read.
    return Guarded(player, [&] {
        kiro::reader::FileBytes file = kiro::reader::ReadFileBytes(path, "open");
        if (!file.ok) throw Failure{PlayerStatusUnreadable, file.message};
        bytes = std::move(file.bytes);
        return PlayerStatusOk;
    });
}

// No player exists yet, so failures go to gMessage. The unique_ptr frees the half-made player if
// Playback::Open throws; *player is set only at the end and keeps the caller's null until then.
int32_t Open(std::span<const uint8_t> bytes, const TextureLookup &lookup, Player **player) {
    return Guarded(nullptr, [&] {
        auto opened = std::make_unique<Player>();
        opened->playback = Playback::Open(bytes, lookup);
        *player = opened.release();
        return PlayerStatusOk;
    });
}

// The common end of both attach calls: what AttachMotion throws becomes the player's message, and
// success clears it.
int32_t Attach(Player *player, std::span<const uint8_t> bytes) {
    return Guarded(player, [&] {
        player->playback->AttachMotion(bytes);
        return PlayerStatusOk;
    });
}

// Null for a missing player or an unknown kind, without setting a message. The kind is checked
// before the cast, so Names is asked only for kinds in the range.
const std::vector<std::string> *NamesOf(const Player *player, int32_t kind) {
    if (player == nullptr || !IsObjectKind(kind)) return nullptr;
    return &player->playback->Names(static_cast<ObjectKind>(kind));
}

}  // namespace

extern "C" {

// Reads the file, chooses the texture folder and hands both to Open. The player that comes back is
// the caller's, to be ended with ClosePlayer.
KIRO_PLAYER_API int32_t OpenPlayerFile(const char *path, const char *textureFolder, Player **player) {
    if (player == nullptr)
        return Fail(nullptr, PlayerStatusBadArgument, "OpenPlayerFile was given no place for the player");
    *player = nullptr;
    // *player is already null here, so after any later failure the caller finds null and not an
    // old pointer.
    if (path == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "OpenPlayerFile was given no path");
    std::vector<uint8_t> bytes;
    const int32_t status = ReadWhole(nullptr, path, bytes);
    if (status != PlayerStatusOk) return status;
    // Only a null textureFolder selects the file's own folder. An empty string is taken as given
    // and looks in the working directory.
    const std::string folder = textureFolder != nullptr ? std::string(textureFolder) : FolderOf(path);
    return Open(bytes, FolderLookup(folder), player);
}

// The same opening from memory. Textures come through source alone, with user passed back to it
// unchanged; no folder is searched.
KIRO_PLAYER_API int32_t OpenPlayerBytes(const void *bytes, size_t size, PlayerTextureSource source, void *user,
                                        Player **player) {
    if (player == nullptr)
        return Fail(nullptr, PlayerStatusBadArgument, "OpenPlayerBytes was given no place for the player");
    *player = nullptr;
    // Null with size 0 goes on as an empty span, and the core decides what to make of an empty
    // file.
    if (bytes == nullptr && size != 0)
        return Fail(nullptr, PlayerStatusBadArgument, "OpenPlayerBytes was given no bytes");
    const auto *first = static_cast<const uint8_t *>(bytes);
    return Open(std::span<const uint8_t>(first, size), SourceLookup(source, user), player);
}

// Null is allowed, as delete ignores it. Names, notes and message pointers obtained from the
// player end with it.
KIRO_PLAYER_API void ClosePlayer(Player *player) { delete player; }

// The file is read completely before the playback is touched, so an unreadable file leaves the
// player as it was apart from its message.
KIRO_PLAYER_API int32_t AttachPlayerMotionFile(Player *player, const char *path) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "AttachPlayerMotionFile was given no player");
    if (path == nullptr) return Fail(player, PlayerStatusBadArgument, "AttachPlayerMotionFile was given no path");
    std::vector<uint8_t> bytes;
    const int32_t status = ReadWhole(player, path, bytes);
    return status != PlayerStatusOk ? status : Attach(player, bytes);
}

// The bytes are passed as a span over the caller's memory and are not copied here.
KIRO_PLAYER_API int32_t AttachPlayerMotionBytes(Player *player, const void *bytes, size_t size) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "AttachPlayerMotionBytes was given no player");
    if (bytes == nullptr && size != 0)
        return Fail(player, PlayerStatusBadArgument, "AttachPlayerMotionBytes was given no bytes");
    return Attach(player, std::span<const uint8_t>(static_cast<const uint8_t *>(bytes), size));
}

// Goes through Guarded because the playback may throw while it gives up the motion.
KIRO_PLAYER_API int32_t DetachPlayerMotion(Player *player) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "DetachPlayerMotion was given no player");
    return Guarded(player, [&] {
        player->playback->DetachMotion();
        return PlayerStatusOk;
    });
}

// Adds PlayerFileMesh to move the core's kinds onto the interface's numbers; a null player gives
// 0.
KIRO_PLAYER_API int32_t GetPlayerFileKind(const Player *player) {
    return player != nullptr ? static_cast<int32_t>(player->playback->Kind()) + PlayerFileMesh : 0;
}

KIRO_PLAYER_API int32_t GetPlayerTimeRange(const Player *player, int32_t *firstTick, int32_t *lastTick) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "GetPlayerTimeRange was given no player");
    // The message is written even by calls that take a const player, success included, hence the
    // cast. Players are created non-const in Open, which makes it valid.
    auto *mutablePlayer = const_cast<Player *>(player);
    if (firstTick == nullptr || lastTick == nullptr)
        return Fail(mutablePlayer, PlayerStatusBadArgument, "GetPlayerTimeRange was given no place for a tick");
    *firstTick = player->playback->FirstTick();
    *lastTick = player->playback->LastTick();
    return Succeed(mutablePlayer);
}

// Answers 0 both for a kind without objects and for a bad argument, and sets no message.
KIRO_PLAYER_API int32_t GetPlayerObjectCount(const Player *player, int32_t kind) {
    const std::vector<std::string> *names = NamesOf(player, kind);
    return names != nullptr ? static_cast<int32_t>(names->size()) : 0;
}

KIRO_PLAYER_API const char *GetPlayerObjectName(const Player *player, int32_t kind, int32_t index) {
    const std::vector<std::string> *names = NamesOf(player, kind);
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    // The string returned belongs to the player and must not be freed.
    if (names == nullptr || index < 0 || static_cast<size_t>(index) >= names->size()) return nullptr;
    return (*names)[static_cast<size_t>(index)].c_str();
}

// Compares exactly, case included, and returns the lowest index if several cameras share the name;
// -1 stands for no match, no player or no name.
KIRO_PLAYER_API int32_t FindPlayerCamera(const Player *player, const char *name) {
    const std::vector<std::string> *names = NamesOf(player, PlayerObjectCamera);
    if (names == nullptr || name == nullptr) return -1;
    for (size_t i = 0; i < names->size(); ++i) {
        if ((*names)[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

KIRO_PLAYER_API int32_t GetPlayerTextureCount(const Player *player) {
    return player != nullptr ? static_cast<int32_t>(player->playback->Textures().size()) : 0;
}

// Fills info only after all checks have passed, so a failed call leaves the caller's structure
// unchanged.
KIRO_PLAYER_API int32_t GetPlayerTextureInfo(const Player *player, int32_t index, PlayerTextureInfo *info) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "GetPlayerTextureInfo was given no player");
    auto *mutablePlayer = const_cast<Player *>(player);
    if (info == nullptr)
        return Fail(mutablePlayer, PlayerStatusBadArgument, "GetPlayerTextureInfo was given no place for the info");
    const std::vector<kiro::player::TextureEntry> &textures = player->playback->Textures();
    if (index < 0 || static_cast<size_t>(index) >= textures.size()) {
        return Fail(
            mutablePlayer, PlayerStatusOutOfRange,
            "the file has no texture " + std::to_string(index) + " (it holds " + std::to_string(textures.size()) + ")");
    }
    const kiro::player::TextureEntry &entry = textures[static_cast<size_t>(index)];
    info->number = entry.number;
    info->mapKind = entry.mapKind;
    info->embedded = entry.embedded ? 1 : 0;
    info->byteSize = entry.byteSize;
    // Borrowed from the player, not copied.
    info->name = entry.name.c_str();
    // A texture without a decoded image still gets an entry, with both sides 0.
    info->width = entry.image != nullptr ? entry.image->texture.width : 0;
    info->height = entry.image != nullptr ? entry.image->texture.height : 0;
    return Succeed(mutablePlayer);
}

KIRO_PLAYER_API int32_t GetPlayerNoteCount(const Player *player) {
    return player != nullptr ? static_cast<int32_t>(player->playback->Notes().size()) : 0;
}

// Returns null outside the range without setting a message; the text belongs to the player.
KIRO_PLAYER_API const char *GetPlayerNote(const Player *player, int32_t index) {
    if (player == nullptr || index < 0 || static_cast<size_t>(index) >= player->playback->Notes().size())
        return nullptr;
    return player->playback->Notes()[static_cast<size_t>(index)].c_str();
}

// A null player selects the message of calls that had none, such as a failed opening. The pointer
// holds only until a later call changes that message, so a caller who wants to keep the text
// copies it.
KIRO_PLAYER_API const char *GetPlayerMessage(const Player *player) {
    return player != nullptr ? player->message.c_str() : gMessage.c_str();
}

// Checks every argument before drawing, so a refused call leaves the pixels untouched. The core
// draws into its own frame, which is then copied row by row into the caller's buffer in the wanted
// byte order.
KIRO_PLAYER_API int32_t DrawPlayerFrame(Player *player, int32_t tick, int32_t camera, void *pixels, int32_t width,
                                        int32_t height, int32_t pitch, int32_t format) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "DrawPlayerFrame was given no player");
    if (pixels == nullptr) return Fail(player, PlayerStatusBadArgument, "DrawPlayerFrame was given no pixels");
    // Both limits are needed: 8192 x 2048 is exactly 16 Mi pixels and passes, while 8192 x 8192
    // keeps to the side limit but is four times too large. The product is formed in 64 bits.
    if (width <= 0 || height <= 0 || width > PLAYER_LARGEST_SIDE || height > PLAYER_LARGEST_SIDE ||
        static_cast<int64_t>(width) * height > PLAYER_LARGEST_PICTURE) {
        return Fail(player, PlayerStatusBadArgument,
                    "DrawPlayerFrame draws no picture of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels (each side 1 to 8192, at most 16 Mi pixels)");
    }
    // A row takes 4 bytes a pixel, so a width of 640 needs a pitch of at least 2560. This also
    // refuses negative pitches, which the cast to size_t below relies on.
    if (static_cast<int64_t>(pitch) < static_cast<int64_t>(width) * 4) {
        return Fail(player, PlayerStatusBadArgument,
                    "DrawPlayerFrame was given a pitch of " + std::to_string(pitch) + " bytes, less than a row of " +
                        std::to_string(width) + " pixels");
    }
    if (format != PlayerPixelsRGBA && format != PlayerPixelsXRGB)
        return Fail(player, PlayerStatusBadArgument, "DrawPlayerFrame knows no pixel format " + std::to_string(format));
    return Guarded(player, [&] {
        player->playback->Draw(tick, camera, width, height);
        // Taken after Draw, which produces the frame. Its rows follow each other without gaps,
        // width words each.
        const std::vector<uint32_t> &frame = player->playback->Frame();
        auto *rows = static_cast<uint8_t *>(pixels);
        const size_t w = static_cast<size_t>(width);
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
            // The target advances by pitch and the source by width, so bytes beyond the end of a
            // row in the caller's buffer keep their contents.
            uint8_t *row = rows + y * static_cast<size_t>(pitch);
            const uint32_t *from = frame.data() + y * w;
            if (format == PlayerPixelsXRGB) {
                for (size_t x = 0; x < w; ++x) {
                    // Clears the top byte. The word is stored in the machine's own byte order, and
                    // memcpy does not require the caller's rows to be aligned.
                    const uint32_t pixel = from[x] & 0xFFFFFF;
                    std::memcpy(row + 4 * x, &pixel, sizeof pixel);
                }
            } else {
                if constexpr (std::endian::native == std::endian::little) {
                    // One word a pixel, whose bytes in memory are R, G, B, 255: the compilers make it a few vector
                    // instructions, where four byte stores a pixel cost the WebAssembly build a third of a frame.
                    for (size_t x = 0; x < w; ++x) {
                        const uint32_t p = from[x];
                        // Swaps red and blue and sets alpha to 255: 0x112233 becomes 0xFF332211,
                        // which little-endian memory holds as 11 22 33 FF.
                        const uint32_t rgba = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
                        std::memcpy(row + 4 * x, &rgba, sizeof rgba);
                    }
                } else {
                    // With the other byte order the word above would come out reversed, so the
                    // bytes are placed singly.
                    for (size_t x = 0; x < w; ++x) {
                        row[4 * x + 0] = static_cast<uint8_t>(from[x] >> 16);
                        row[4 * x + 1] = static_cast<uint8_t>(from[x] >> 8);
                        row[4 * x + 2] = static_cast<uint8_t>(from[x]);
                        row[4 * x + 3] = 255;
                    }
                }
            }
        }
        return PlayerStatusOk;
    });
}

// Needs no player, so its failures go to gMessage. *ticks is written only on success.
KIRO_PLAYER_API int32_t ConvertPlayerSecondsToTicks(double seconds, int32_t *ticks) {
    if (ticks == nullptr)
        return Fail(nullptr, PlayerStatusBadArgument, "ConvertPlayerSecondsToTicks was given no place for the ticks");
    // This has to come first: a NaN compares false with both limits below and would reach the
    // cast, where it has no defined result.
    if (!std::isfinite(seconds))
        return Fail(nullptr, PlayerStatusBadArgument, "ConvertPlayerSecondsToTicks was given no number of seconds");
    // Rounds to the nearest tick, halves away from zero: 1.5 s gives 7200, and 0.00011 s, 0.528 of
    // a tick, gives 1.
    const double rounded = std::round(seconds * 4800.0);
    // Tested while still a double, since casting a value outside the 32-bit range is undefined.
    // The limit lies at about 447392 seconds.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return Fail(nullptr, PlayerStatusOutOfRange,
                    "the time " + std::to_string(seconds) + " s is beyond 32-bit ticks");
    *ticks = static_cast<int32_t>(rounded);
    return PlayerStatusOk;
}

// Null settings are valid and return the scene to the file's own modes. UseSettings copies the
// structure, so the caller need not keep it.
KIRO_PLAYER_API int32_t SetPlayerSettings(Player *player, const PlayerSettings *settings) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "SetPlayerSettings was given no player");
    if (settings != nullptr) {
        // SettingsProblem returns an empty string for acceptable settings and otherwise words that
        // complete the message. Testing before UseSettings means that refused settings leave the
        // earlier ones in force.
        const std::string problem = kiro::player::SettingsProblem(*settings);
        if (!problem.empty()) return Fail(player, PlayerStatusBadArgument, "SetPlayerSettings was given " + problem);
    }
    return Guarded(player, [&] {
        player->playback->UseSettings(settings);
        return PlayerStatusOk;
    });
}

// Without settings this is the file's own range, as from GetPlayerTimeRange; with them, the range
// worked out from the settings and the file's kind.
KIRO_PLAYER_API int32_t GetPlayerLoopRange(const Player *player, int32_t *firstTick, int32_t *lastTick) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "GetPlayerLoopRange was given no player");
    auto *mutablePlayer = const_cast<Player *>(player);
    if (firstTick == nullptr || lastTick == nullptr)
        return Fail(mutablePlayer, PlayerStatusBadArgument, "GetPlayerLoopRange was given no place for a tick");
    player->playback->LoopTicks(*firstTick, *lastTick);
    return Succeed(mutablePlayer);
}

// eye and target must each have room for three floats, fov for one.
KIRO_PLAYER_API int32_t GetPlayerView(Player *player, int32_t tick, int32_t camera, float *eye, float *target,
                                      float *fov) {
    if (player == nullptr) return Fail(nullptr, PlayerStatusBadArgument, "GetPlayerView was given no player");
    if (eye == nullptr || target == nullptr || fov == nullptr)
        return Fail(player, PlayerStatusBadArgument, "GetPlayerView was given no place for the view");
    return Guarded(player, [&] {
        // Thrown inside Guarded, so it ends as a status and a message like the core's own
        // failures.
        if (player->playback->Kind() == kiro::reader::FileKind::Motion)
            throw Failure{PlayerStatusWrongKind, "a bone motion file has nothing to see: attach it to a skinned mesh"};
        // View writes into locals first, so if it throws the caller's three places keep their old
        // contents.
        Vector3 from{}, to{};
        float angle = 0.0f;
        player->playback->View(tick, camera, from, to, angle);
        eye[0] = from.x, eye[1] = from.y, eye[2] = from.z;
        target[0] = to.x, target[1] = to.y, target[2] = to.z;
        *fov = angle;
        return PlayerStatusOk;
    });
}

}  // extern "C"
