// The host stand-in's reading of bitmap files, as a host program tells why a map got no image: the exporter
// learns only that there is none.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <maxtypes.h>

namespace kiro::testing {

// Why the host makes no image of a file whose whole bytes these are, by the rules it loads a map's file with
// (PNG, BMP, TGA or JPEG; each side 1 to 16384 pixels; 256 MiB of 16-bit pixels at most), said of the file:
// "is empty", "is not a PNG, BMP, TGA or JPEG image", "is a PNG image cut short or damaged (the decoder says:
// ...)", or a size its header states beyond those limits; "" when the host makes an image of them. Part of the
// host stand-in.
HSDK_API std::string ImageBytesProblem(std::span<const uint8_t> bytes);

}  // namespace kiro::testing
