// What --info prints of an opened file.
#include "file_info.h"

#include <string>

#include "support/printable.h"

namespace kiroplay {

namespace {

using kiro::support::Printable;

// A kind without a case falls to the default and prints as unknown, so the caller always has text
// to print.
const char *KindText(int32_t kind) {
    switch (kind) {
    case PlayerFileMesh: return "mesh (.msh)";
    case PlayerFileSkinnedMesh: return "skinned mesh (.skn)";
    case PlayerFileScene: return "scene (.scn)";
    case PlayerFileMotion: return "bone motion (.act)";
    default: return "unknown";
    }
}

// One row per kind that the "holds" line counts, with singular and plural written out because mesh
// and dummy do not simply take an s. The order of the rows is the order in that line.
struct ObjectKind {
    int32_t kind;
    const char *one, *many;
};
const ObjectKind kObjectKinds[] = {
    {PlayerObjectMesh, "mesh", "meshes"},      {PlayerObjectDummy, "dummy", "dummies"},
    {PlayerObjectCamera, "camera", "cameras"}, {PlayerObjectLight, "light", "lights"},
    {PlayerObjectBone, "bone", "bones"},       {PlayerObjectMaterial, "material", "materials"},
};

// The value is compared whole, not bit by bit: 0x30000, the first two values combined, matches no
// case and prints as "map".
const char *MapKindText(uint32_t mapKind) {
    switch (mapKind) {
    case 0x10000: return "diffuse";
    case 0x20000: return "opacity";
    case 0x40000: return "reflection";
    default: return "map";
    }
}

// A name as the tools quote one: in double quotes, escaped.
std::string Quoted(const char *name) { return "\"" + Printable(name ? name : "") + "\""; }

// %g keeps six significant digits and drops trailing zeros, so 7200 ticks print as 1.5 and 4800 as
// 1.
std::string Seconds(int32_t ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(ticks) / 4800.0);
    return text;
}

}  // namespace

void PrintFileInfo(const Player *player, std::ostream &out) {
    out << "kind: " << KindText(GetPlayerFileKind(player)) << "\n";

    std::string counts;
    for (const ObjectKind &k : kObjectKinds) {
        const int32_t n = GetPlayerObjectCount(player, k.kind);
        if (n == 0) continue;
        // The text is still empty at the first kind that has objects, so commas fall between
        // entries only: one mesh and two lights give "1 mesh, 2 lights".
        counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? k.one : k.many);
    }
    out << "holds: " << (counts.empty() ? "nothing to draw" : counts) << "\n";

    const int32_t cameras = GetPlayerObjectCount(player, PlayerObjectCamera);
    out << "cameras:";
    // The framing is left unmentioned for a bone motion, which has nothing to draw alone.
    if (cameras == 0)
        out << (GetPlayerFileKind(player) == PlayerFileMotion ? " none"
                                                              : " none (a frame shows the preview's framing)");
    for (int32_t i = 0; i < cameras; ++i)
        out << (i ? ", " : " ") << Quoted(GetPlayerObjectName(player, PlayerObjectCamera, i));
    out << "\n";

    int32_t first = 0, last = 0;
    // Without a range from the player the line is left out, and the rest is still printed.
    if (GetPlayerTimeRange(player, &first, &last) == PlayerStatusOk)
        out << "time range: ticks " << first << " to " << last << " (" << Seconds(first) << " s to " << Seconds(last)
            << " s)\n";

    const int32_t textures = GetPlayerTextureCount(player);
    out << "textures:" << (textures == 0 ? " none" : "") << "\n";
    for (int32_t i = 0; i < textures; ++i) {
        PlayerTextureInfo info{};
        // A texture the player cannot describe is passed over, so the list can be shorter than the
        // count.
        if (GetPlayerTextureInfo(player, i, &info) != PlayerStatusOk) continue;
        out << "  " << info.number << ": " << MapKindText(info.mapKind) << ", ";
        if (info.embedded) out << "embedded (" << info.byteSize << " bytes)";
        else out << "named " << Quoted(info.name);
        if (info.width > 0 && info.height > 0) out << ", " << info.width << " x " << info.height;
        else out << ", not shown";
        out << "\n";
    }

    const int32_t notes = GetPlayerNoteCount(player);
    for (int32_t i = 0; i < notes; ++i)
        out << "note: " << Printable(GetPlayerNote(player, i) ? GetPlayerNote(player, i) : "") << "\n";
}

}  // namespace kiroplay
