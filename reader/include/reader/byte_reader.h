// A bounded little-endian cursor over part of a file, which names what it was reading when it runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kiro::reader {

// What a field is called in a message: a text, or a function that makes the text. The function runs only
// when a message needs the name, so that a field read in a loop ("vertex 12") costs no text while it reads.
// A FieldName lives as long as the call it is handed to, no longer: it keeps the text or function it was
// made from by reference.
class FieldName {
public:
    FieldName(const char *text) : text_(text) {}
    FieldName(std::string_view text) : text_(text) {}
    FieldName(const std::string &text) : text_(text) {}
    template <typename Make>
    requires std::is_invocable_r_v<std::string, const Make &> FieldName(const Make &make)
        : make_(&Call<Make>), maker_(&make) {}

    std::string Text() const { return make_ != nullptr ? make_(maker_) : std::string(text_); }

private:
    template <typename Make>
    static std::string Call(const void *maker) {
        return (*static_cast<const Make *>(maker))();
    }

    std::string_view text_;
    std::string (*make_)(const void *) = nullptr;
    const void *maker_ = nullptr;
};

class ByteReader {
public:
    // bytes is the region to read; base is the region's offset in the file; region names it in
    // messages ("MAT chunk at 28").
    ByteReader(std::span<const uint8_t> bytes, uint64_t base, std::string region);

    // Each reads one field and advances; field names the field in the message when too few bytes are
    // left.
    uint8_t U8(const FieldName &field) { return Take(1, field)[0]; }
    uint16_t U16(const FieldName &field) {
        const uint8_t *b = Take(2, field);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t U32(const FieldName &field) {
        const uint8_t *b = Take(4, field);
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    int16_t I16(const FieldName &field) { return static_cast<int16_t>(U16(field)); }
    int32_t I32(const FieldName &field) { return static_cast<int32_t>(U32(field)); }
    float F32(const FieldName &field) {
        // memcpy rather than std::bit_cast, which the web build's C++ library lacks
        const uint32_t bits = U32(field);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A uint8 length followed by that many bytes, no terminator.
    std::string Name(FieldName field);
    std::span<const uint8_t> Bytes(size_t count, FieldName field);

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
    const uint8_t *Take(size_t count, const FieldName &field) {
        if (count > Remaining()) [[unlikely]]
            FailShort(count, field);
        const uint8_t *taken = bytes_.data() + position_;
        position_ += count;
        return taken;
    }
    [[noreturn]] void FailShort(size_t count, const FieldName &field) const;

    std::span<const uint8_t> bytes_;
    uint64_t base_;
    size_t position_ = 0;
    std::string region_;
};

// "0x0000ABCD": the form every flag word is shown in.
std::string Hex32(uint32_t value);

}  // namespace kiro::reader
