// The maps without image, told by reading each file as the host does and asking the host's loader why.
#include "map_images.h"

#include <cstdint>

#include "input_file.h"
#include "kiro_testing/host_images.h"
#include "support/printable.h"

namespace kirohost {

namespace {

// The host reads no file beyond 2 GiB as an image; one larger is told so without reading it.
constexpr size_t kLargestImageFile = size_t{1} << 31;

std::string WhyNoImage(const MapFile &map) {
    std::string why;
    const std::optional<std::string> text = ReadInputFile(map.path, "bitmap", kLargestImageFile, why);
    if (!text) return why;
    why = kiro::testing::ImageBytesProblem({reinterpret_cast<const uint8_t *>(text->data()), text->size()});
    // The file reads as an image now: it changed since the host read it, or the host could not read it then.
    return why.empty() ? "the host could not read it when the plug-in asked for it" : why;
}

}  // namespace

std::vector<std::string> MapsWithoutImage(const std::vector<MapFile> &maps, const std::string &sceneFile) {
    std::vector<std::string> lines;
    for (const MapFile &map : maps) {
        if (!map.on || map.map == nullptr || map.map->GetBitmap(0) != nullptr) continue;
        lines.push_back(kiro::support::Printable(map.which + " of material \"" + map.material + "\" (" + map.pointer +
                                                 " in " + sceneFile + "): " + map.path + ": " + WhyNoImage(map)));
    }
    return lines;
}

}  // namespace kirohost
