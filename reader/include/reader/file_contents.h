// A whole exported file as values, for programs that play or compare it: its frame (header, synchro
// track, chunks with their object headers) and every chunk body, read once.
#pragma once

#include <cstdint>
#include <span>

#include "reader/file_bodies.h"
#include "reader/file_frame.h"

namespace kiro::reader {

struct FileContents {
    Frame frame;        // each chunk's bodyIndex places its body in bodies
    FileBodies bodies;  // every MAT, TEX, MSH, BON, HLP, CAM and LGT body, in file order per kind
};

// Reads a file and checks it as a whole exported file (CheckDepth::WholeFile); throws FormatError at
// the first violation, with the offset and message the check gives. Reads no byte outside bytes; the
// time and memory it takes grow with the file's size alone. describe: whether each chunk's details get
// the lines the chunk tree prints under it.
FileContents ReadContents(std::span<const uint8_t> bytes, bool describe = false);

// The body of a chunk of the contents, or null when the chunk is of another kind.
const MaterialBody *MaterialOf(const FileContents &contents, const Chunk &chunk);
const TextureBody *TextureOf(const FileContents &contents, const Chunk &chunk);
const MeshBody *MeshOf(const FileContents &contents, const Chunk &chunk);
const BoneBody *BoneOf(const FileContents &contents, const Chunk &chunk);
const HelperBody *HelperOf(const FileContents &contents, const Chunk &chunk);
const CameraBody *CameraOf(const FileContents &contents, const Chunk &chunk);
const LightBody *LightOf(const FileContents &contents, const Chunk &chunk);

}  // namespace kiro::reader
