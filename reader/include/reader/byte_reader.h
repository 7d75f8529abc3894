// A bounded little-endian cursor over part of a file, which names what it was reading when it runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiro::reader {

class ByteReader {
public:
    // bytes is the region to read; base is the region's offset in the file; region names it in
    // messages ("MAT chunk at 28").
    ByteReader(std::span<const uint8_t> bytes, uint64_t base, std::string region);

    // Each reads one field and advances; field names the field in the message when too few bytes are
    // left.
    uint8_t U8(std::string_view field);
    uint16_t U16(std::string_view field);
    uint32_t U32(std::string_view field);
    int16_t I16(std::string_view field);
    int32_t I32(std::string_view field);
    float F32(std::string_view field);
    // A uint8 length followed by that many bytes, no terminator.
    std::string Name(std::string_view field);
    std::span<const uint8_t> Bytes(size_t count, std::string_view field);

    // Carves the next count bytes off as a reader of their own, named region.
    ByteReader Sub(size_t count, std::string region);

    uint64_t Offset() const { return base_ + position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }
    const std::string &Region() const { return region_; }

    // Fails unless every byte of the region has been read.
    void ExpectEnd(std::string_view what) const;
    [[noreturn]] void Fail(const std::string &message) const;

private:
    std::span<const uint8_t> Take(size_t count, std::string_view field);

    std::span<const uint8_t> bytes_;
    uint64_t base_;
    size_t position_ = 0;
    std::string region_;
};

// "0x0000ABCD": the form every flag word is shown in.
std::string Hex32(uint32_t value);

}  // namespace kiro::reader
