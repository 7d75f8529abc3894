// Bounded little-endian reads; every shortfall becomes a FormatError at the field's offset.
#include "reader/byte_reader.h"

#include <cstdio>

#include "reader/format_error.h"

namespace kiro::reader {

// Hands out fields from a span of bytes in order. Name, Bytes and Sub get their bytes through
// Take, and a failed expectation ends in Fail, which throws a FormatError at the current offset.
std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

ByteReader::ByteReader(std::span<const uint8_t> bytes, uint64_t base, std::string region)
    : bytes_(bytes), base_(base), region_(std::move(region)) {}

void ByteReader::FailShort(size_t count, const FieldName &field) const {
    Fail("expected " + field.Text() + " (" + std::to_string(count) + " bytes), but only " +
         std::to_string(Remaining()) + " bytes are left in the " + region_);
}

std::string ByteReader::Name(FieldName field) {
    // One length byte, then that many characters with no terminator: 03 41 42 43 gives "ABC", and
    // a zero length gives an empty name.
    const uint8_t length = U8([&] { return field.Text() + " length"; });
    const uint8_t *text = Take(length, field);
    return std::string(text, text + length);
}

// The result is a view, not a copy, so the underlying bytes must outlive it.
std::span<const uint8_t> ByteReader::Bytes(size_t count, FieldName field) {
    const uint8_t *taken = Take(count, field);
    return std::span<const uint8_t>(taken, count);
}

ByteReader ByteReader::Sub(size_t count, std::string region) {
    // The start is noted before Take moves on; as the new reader's base, it keeps the offsets in
    // its errors counted from the same origin as this reader's.
    const uint64_t start = Offset();
    const uint8_t *taken = Take(count, FieldName(region));
    return ByteReader(std::span<const uint8_t>(taken, count), start, std::move(region));
}

void ByteReader::ExpectEnd(std::string_view what) const {
    if (!AtEnd()) {
        Fail("expected the end of the " + std::string(what) + ", but " + std::to_string(Remaining()) +
             " bytes are left in the " + region_);
    }
}

void ByteReader::Fail(const std::string &message) const { throw FormatError(Offset(), message); }

}  // namespace kiro::reader
