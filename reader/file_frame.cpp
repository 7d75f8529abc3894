// The frame reader: file header, synchro block, then chunk after chunk until the end of the file, each
// size leading exactly to the next tag; the header's count and flags are checked against what was
// found.
#include "reader/file_frame.h"

#include "reader/body_readers.h"
#include "reader/byte_reader.h"
#include "reader/format_error.h"
#include "reader/synchro_block.h"

namespace kiro::reader {

namespace {

// Turns a file's bytes into a Frame, or throws a FormatError with an offset at the first
// violation. ReadFrame reads the common header and the words of the file's kind, then calls
// ReadChunk until the bytes run out. ReadChunk judges each chunk against those already in the
// frame and gives the body reader a reader bounded to that chunk. The chunk count and the header
// flags are compared last, since they speak about all the chunks together.
constexpr uint32_t kChunkHeaderSize = 8;
// Flags (4 bytes), node index (2), padding (2) and link (4). With the chunk header in front, the
// smallest chunk of such a kind is 20 bytes.
constexpr uint32_t kObjectHeaderSize = 12;
constexpr uint32_t kSynchroFollows = 0x80000000;
constexpr uint32_t kMotionWord = 30;

std::string ChunkName(uint32_t tag, uint64_t offset) { return TagText(tag) + " chunk at " + std::to_string(offset); }

// Reads what lies between the common 12-byte header and the first chunk. A motion file has one
// word here, so its chunks start at 16; kinds other than motion and scene have nothing, and theirs
// start at 12.
void ReadKindHeader(ByteReader &file, Frame &frame) {
    if (frame.kind == FileKind::Motion) {
        // Taken before the read, which moves the offset past the word the message must point at.
        const uint64_t at = file.Offset();
        frame.motionWord = file.U32("the motion word");
        if (frame.motionWord != kMotionWord) {
            throw FormatError(at, "expected the motion word 30, found " + std::to_string(frame.motionWord));
        }
    } else if (frame.kind == FileKind::Scene) {
        const uint64_t at = file.Offset();
        frame.scene.synchroWord = file.U32("the synchro word");
        if (frame.scene.synchroWord != 0 && frame.scene.synchroWord != kSynchroFollows) {
            throw FormatError(at,
                              "expected a synchro word of 0 or 0x80000000, found " + Hex32(frame.scene.synchroWord));
        }
        frame.scene.background = file.U32("the background colour");
        // The top byte must be 0: 0x00FF8040 passes, 0x01000000 fails. The colour follows the
        // 4-byte synchro word, hence at + 4.
        if (frame.scene.background >> 24) {
            throw FormatError(at + 4,
                              "expected a background colour 0x00RRGGBB, found " + Hex32(frame.scene.background));
        }
        frame.scene.animationStart = file.I32("the animation start");
        frame.scene.animationEnd = file.I32("the animation end");
        // The block sits before the first chunk, so it must be consumed here; otherwise the chunk
        // loop would take its first bytes for a tag.
        if (frame.scene.synchroWord == kSynchroFollows) {
            frame.hasSynchroBlock = true;
            ReadSynchroBlock(file, frame);
        }
    }
}

// Chunk order: a rank never decreases; single-object files hold one mesh at most.
void CheckChunkPlace(const Frame &frame, const ChunkKindInfo &info, uint64_t offset) {
    const FileKindInfo &file = GetFileKind(frame.kind);
    // The header bits a kind may set also say which chunks it may hold. Bones in a skinned mesh
    // file are admitted by name, whatever that mask says.
    const bool allowed =
        (file.allowedFlags & info.headerBit) != 0 || (frame.kind == FileKind::SkinnedMesh && info.tag == kTagBone);
    if (!allowed) {
        throw FormatError(offset,
                          "a " + TagText(info.tag) + " chunk, which a " + std::string(file.debugName) + " never holds");
    }
    if (frame.chunks.empty()) return;
    // Looking at the last chunk is enough: ranks have not decreased so far, so it has the highest
    // one. Its tag was found when it was read, so the lookup below is not null.
    const Chunk &previous = frame.chunks.back();
    const ChunkKindInfo *before = FindChunkKind(previous.tag);
    // Equal ranks pass, which lets chunks of one kind follow each other and kinds of the same rank
    // mix.
    if (before->sceneOrder > info.sceneOrder) {
        throw FormatError(offset,
                          "expected the chunk order MAT, BON, MSH and HLP, CAM and LGT, TEX, "
                          "found a " +
                              TagText(info.tag) + " chunk after the " + ChunkName(previous.tag, previous.offset));
    }
    // The chunk being placed is not in frame.chunks yet, so an MSH found there is an earlier one.
    if (info.tag == kTagMesh && frame.kind != FileKind::Scene) {
        for (const Chunk &chunk : frame.chunks) {
            if (chunk.tag == kTagMesh) {
                throw FormatError(offset, "a second MSH chunk; a " + std::string(file.debugName) + " holds one");
            }
        }
    }
}

// What the single-object writers never put into a chunk: a mesh file's mesh carries neither a skin nor
// its node's keys, a skinned mesh file's mesh and bones carry no keys, and neither file's materials
// carry their animation. A scene or a bone motion may carry each of these.
struct AbsentBlock {
    FileKind file;
    uint32_t tag;
    // Used only to word the message; the caller has already picked the matching word.
    KeyFlagPlace place;  // where the bits that mark the block are
    uint32_t bits;       // any of them marks the block
    const char *block;   // "a skin block"
};

// Order matters when several rows match, because the first one throws: a mesh file's mesh with
// object flags 0xC0000000 is reported for its skin block, not for its keys.
const AbsentBlock kAbsentBlocks[] = {
    {FileKind::Mesh, kTagMesh, KeyFlagPlace::ObjectFlags, 0x40000000, "a skin block"},
    {FileKind::Mesh, kTagMesh, KeyFlagPlace::ObjectFlags, 0x80000002, "a key block"},
    {FileKind::Mesh, kTagMaterial, KeyFlagPlace::FirstBodyWord, 0x180, "a material key block"},
    {FileKind::SkinnedMesh, kTagMesh, KeyFlagPlace::ObjectFlags, 0x80000002, "a key block"},
    {FileKind::SkinnedMesh, kTagBone, KeyFlagPlace::ObjectFlags, 0x80000000, "a key block"},
    {FileKind::SkinnedMesh, kTagMaterial, KeyFlagPlace::FirstBodyWord, 0x180, "a material key block"},
};

// flagsWord is the object flags, or a chunk without object header's first body word.
void CheckAbsentBlocks(const Frame &frame, const Chunk &chunk, uint32_t flagsWord) {
    constexpr uint64_t kFlagsAt = 8;  // either word, from the chunk's tag
    for (const AbsentBlock &rule : kAbsentBlocks) {
        // One bit of the rule is enough: object flags 0x00000002 already match 0x80000002. The
        // claimsKeyBlock test in ReadChunk is stricter and wants its whole mask.
        if (rule.file != frame.kind || rule.tag != chunk.tag || (flagsWord & rule.bits) == 0) continue;
        const std::string word = rule.place == KeyFlagPlace::ObjectFlags ? "object flags " : "flags ";
        throw FormatError(chunk.offset + kFlagsAt,
                          "the " + word + Hex32(flagsWord) + " of the " + ChunkName(chunk.tag, chunk.offset) +
                              " mark " + rule.block + " (" + Hex32(rule.bits) + "), which a " + TagText(chunk.tag) +
                              " chunk of a " + GetFileKind(frame.kind).debugName + " never carries");
    }
}

// Consumes exactly the object header, so that the body reader afterwards starts at the first field
// of the body.
void ReadObjectHeader(ByteReader &body, Chunk &chunk) {
    chunk.hasObjectHeader = true;
    chunk.object.flags = body.U32("the object flags");
    chunk.object.nodeIndex = body.U16("the node index");
    const uint64_t paddingAt = body.Offset();
    chunk.object.padding = body.U16("the object header padding");
    if (chunk.object.padding != 0) {
        throw FormatError(paddingAt,
                          "expected zero padding in the object header, found " + std::to_string(chunk.object.padding));
    }
    const uint64_t linkAt = body.Offset();
    chunk.object.link = body.U32("the link");
    // A mesh's or helper's link must fit in 16 bits: 0x0000FFFF passes, 0xFFFFFFFF fails. Links of
    // other kinds are stored as they come.
    if ((chunk.tag == kTagMesh || chunk.tag == kTagHelper) && (chunk.object.link >> 16) != 0) {
        throw FormatError(linkAt, "expected a link whose high 16 bits are 0 in a " + TagText(chunk.tag) +
                                      " chunk, found " + Hex32(chunk.object.link));
    }
}

// Reads one chunk and leaves file at the tag of the next. The frame holds only the earlier chunks
// during the call; the caller appends the result.
Chunk ReadChunk(ByteReader &file, Frame &frame, const BodyReaderRegistry &readers, FileBodies *bodies, bool describe) {
    Chunk chunk;
    chunk.offset = file.Offset();
    if (file.Remaining() < kChunkHeaderSize) {
        file.Fail("expected a chunk header (8 bytes) or the end of the file, but only " +
                  std::to_string(file.Remaining()) + " bytes are left" +
                  (frame.chunks.empty()
                       ? std::string()
                       : " after the " + ChunkName(frame.chunks.back().tag, frame.chunks.back().offset)));
    }
    chunk.tag = file.U32("a chunk tag");
    // Each chunk's size decides where the next tag is looked for, so a bad tag may come from a
    // wrong size before it; the message therefore names the previous chunk as well.
    if (!IsTagShaped(chunk.tag)) {
        std::string where = frame.chunks.empty()
                                ? " right after the file header"
                                : " where the size of the " +
                                      ChunkName(frame.chunks.back().tag, frame.chunks.back().offset) + " ends it";
        throw FormatError(chunk.offset,
                          "expected a chunk tag (three upper-case letters and the byte "
                          "1)" +
                              where + ", found " + TagText(chunk.tag));
    }
    const ChunkKindInfo *info = FindChunkKind(chunk.tag);
    if (info == nullptr) {
        throw FormatError(chunk.offset, "unknown chunk tag " + TagText(chunk.tag));
    }
    CheckChunkPlace(frame, *info, chunk.offset);

    chunk.size = file.U32("the chunk size");
    const uint32_t headers = kChunkHeaderSize + (info->objectHeader ? kObjectHeaderSize : 0);
    // The size counts the headers too. Testing it first also keeps the subtraction below from
    // wrapping around for a size under 8.
    if (chunk.size < headers) {
        throw FormatError(chunk.offset + 4, "expected a size of at least " + std::to_string(headers) +
                                                " bytes for the " + ChunkName(chunk.tag, chunk.offset) +
                                                " (its headers), found " + std::to_string(chunk.size));
    }
    const uint64_t bodySize = uint64_t{chunk.size} - kChunkHeaderSize;
    // Tag and size are already consumed here, so the message adds their 8 bytes back. With 40
    // bytes from the tag to the end and a size of 48, the body would need 40 bytes but 32 remain,
    // and the message says 40.
    if (bodySize > file.Remaining()) {
        throw FormatError(chunk.offset + 4,
                          "the size " + std::to_string(chunk.size) + " of the " + ChunkName(chunk.tag, chunk.offset) +
                              " reaches past the end of the file (" +
                              std::to_string(file.Remaining() + kChunkHeaderSize) + " bytes from its tag to the end)");
    }
    // Moves file past the whole body at once, so the next chunk starts at offset + size however
    // much the body reader takes.
    ByteReader body = file.Sub(static_cast<size_t>(bodySize), ChunkName(chunk.tag, chunk.offset));
    if (info->objectHeader) ReadObjectHeader(body, chunk);

    switch (info->keyFlagPlace) {
    case KeyFlagPlace::ObjectFlags:
        // Every bit of the mask must be set. The result is compared with the header's sampled-keys
        // bit once all chunks are read.
        chunk.claimsKeyBlock = (chunk.object.flags & info->keyFlagMask) == info->keyFlagMask;
        CheckAbsentBlocks(frame, chunk, chunk.object.flags);
        break;
    case KeyFlagPlace::FirstBodyWord: {
        // A copy with its own position: body does not move, and the body reader still finds the
        // flags as its first word. A body shorter than 4 bytes fails here.
        ByteReader peek = body;
        const uint32_t flags = peek.U32("the chunk's flags");
        chunk.claimsKeyBlock = (flags & info->keyFlagMask) == info->keyFlagMask;
        CheckAbsentBlocks(frame, chunk, flags);
        break;
    }
    case KeyFlagPlace::None:
        // No key claim is made for such a kind. Without an object header there is no flags word to
        // test either.
        if (info->objectHeader) CheckAbsentBlocks(frame, chunk, chunk.object.flags);
        break;
    }

    // A tag without a reader is not an error: its body is skipped and bodyChecked is not set,
    // which the printed tree shows.
    if (const BodyReaderEntry *reader = readers.Find(chunk.tag)) {
        BodyContext context{frame, chunk, body, bodies, describe};
        reader->read(context);
        body.ExpectEnd(std::string(reader->debugName) + " body");
        chunk.bodyChecked = true;
    }
    return chunk;
}

// Holds the header flags against the file's kind and the chunks found, so it may run only after
// the chunk loop. The flags follow the 4-byte magic tag, hence offset 4 in each message.
void CheckHeaderFlags(const Frame &frame) {
    const FileKindInfo &file = GetFileKind(frame.kind);
    constexpr uint64_t kFlagsAt = 4;
    if (uint32_t stray = frame.flags & ~file.allowedFlags) {
        throw FormatError(kFlagsAt, "the header flags " + Hex32(frame.flags) + " carry the bits " + Hex32(stray) +
                                        ", which a " + file.debugName + " never sets");
    }
    // Within the kHdrBase bits the flags must equal the kind's base exactly; a missing base bit
    // fails as well as an extra one.
    if ((frame.flags & kHdrBase) != file.baseFlags) {
        throw FormatError(kFlagsAt, "expected the header flags of a " + std::string(file.debugName) +
                                        " to start from " + Hex32(file.baseFlags) + ", found " + Hex32(frame.flags));
    }
    for (uint32_t tag : {kTagMaterial, kTagBone, kTagMesh, kTagHelper, kTagCamera, kTagLight, kTagTexture}) {
        const ChunkKindInfo &info = *FindChunkKind(tag);
        // Without an allowed bit there is nothing to compare: a set one has failed as stray above,
        // and a chunk the kind may not hold was refused by CheckChunkPlace.
        if ((file.allowedFlags & info.headerBit) == 0) continue;
        bool present = false;
        for (const Chunk &chunk : frame.chunks) present = present || chunk.tag == tag;
        const bool set = (frame.flags & info.headerBit) != 0;
        // Fails both ways, for a bit without its chunk and for a chunk without its bit.
        if (present != set) {
            throw FormatError(kFlagsAt, "the header bit " + Hex32(info.headerBit) + " is " + (set ? "set" : "clear") +
                                            " but the file holds " + (present ? "a " : "no ") + TagText(tag) +
                                            " chunk");
        }
    }
    if (file.allowedFlags & kHdrSampledKeys) {
        // The first chunk that claims keys, kept as a pointer so the message can name it.
        const Chunk *claim = nullptr;
        for (const Chunk &chunk : frame.chunks) {
            if (chunk.claimsKeyBlock && claim == nullptr) claim = &chunk;
        }
        const bool set = (frame.flags & kHdrSampledKeys) != 0;
        // When the bit is clear and the two disagree, claim cannot be null, so the second message
        // may dereference it.
        if (set != (claim != nullptr)) {
            throw FormatError(kFlagsAt, set ? "the sampled-keys bit 0x00000100 is set but no chunk "
                                              "carries a key block"
                                            : "the sampled-keys bit 0x00000100 is clear but the " +
                                                  ChunkName(claim->tag, claim->offset) + " carries a key block");
        }
    }
}

}  // namespace

Frame ReadFrame(std::span<const uint8_t> bytes, const BodyReaderRegistry &readers, FileBodies *bodies, bool describe) {
    ByteReader file(bytes, 0, "file");
    Frame frame;
    frame.fileSize = bytes.size();
    frame.magic = file.U32("the file's magic tag");
    const FileKindInfo *kind = FindFileKind(frame.magic);
    if (kind == nullptr) {
        throw FormatError(0,
                          "expected the magic tag MSH, SKN, SCN or MOT followed by the byte 1, "
                          "found " +
                              TagText(frame.magic));
    }
    frame.kind = kind->kind;
    frame.flags = file.U32("the header flags");
    frame.chunkCount = file.U32("the chunk count");
    // Needs frame.kind, set just above, to know which words to expect.
    ReadKindHeader(file, frame);

    while (!file.AtEnd()) frame.chunks.push_back(ReadChunk(file, frame, readers, bodies, describe));

    // The loop runs to the end of the bytes and ignores the count, so a count that is too high or
    // too low shows up here. It is the third header word, at offset 8.
    if (frame.chunks.size() != frame.chunkCount) {
        throw FormatError(8, "expected " + std::to_string(frame.chunkCount) +
                                 " chunks as the chunk count says, found " + std::to_string(frame.chunks.size()));
    }
    CheckHeaderFlags(frame);
    return frame;
}

}  // namespace kiro::reader
