// Bounded little-endian reads; every shortfall becomes a FormatError at the field's offset.
#include "reader/byte_reader.h"

#include <bit>
#include <cstdio>

#include "reader/format_error.h"

namespace kiro::reader {

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

ByteReader::ByteReader(std::span<const uint8_t> bytes, uint64_t base, std::string region)
    : bytes_(bytes), base_(base), region_(std::move(region)) {}

std::span<const uint8_t> ByteReader::Take(size_t count, std::string_view field) {
    if (count > Remaining()) {
        Fail("expected " + std::string(field) + " (" + std::to_string(count) + " bytes), but only " +
             std::to_string(Remaining()) + " bytes are left in the " + region_);
    }
    std::span<const uint8_t> taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
}

uint8_t ByteReader::U8(std::string_view field) { return Take(1, field)[0]; }

uint16_t ByteReader::U16(std::string_view field) {
    std::span<const uint8_t> b = Take(2, field);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::U32(std::string_view field) {
    std::span<const uint8_t> b = Take(4, field);
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

int16_t ByteReader::I16(std::string_view field) { return static_cast<int16_t>(U16(field)); }

int32_t ByteReader::I32(std::string_view field) { return static_cast<int32_t>(U32(field)); }

float ByteReader::F32(std::string_view field) { return std::bit_cast<float>(U32(field)); }

std::string ByteReader::Name(std::string_view field) {
    const uint8_t length = U8(std::string(field) + " length");
    std::span<const uint8_t> text = Take(length, field);
    return std::string(text.begin(), text.end());
}

std::span<const uint8_t> ByteReader::Bytes(size_t count, std::string_view field) { return Take(count, field); }

ByteReader ByteReader::Sub(size_t count, std::string region) {
    const uint64_t start = Offset();
    return ByteReader(Take(count, region), start, std::move(region));
}

void ByteReader::ExpectEnd(std::string_view what) const {
    if (!AtEnd()) {
        Fail("expected the end of the " + std::string(what) + ", but " + std::to_string(Remaining()) +
             " bytes are left in the " + region_);
    }
}

void ByteReader::Fail(const std::string &message) const { throw FormatError(Offset(), message); }

}  // namespace kiro::reader
