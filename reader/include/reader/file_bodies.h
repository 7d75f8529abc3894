// The bodies of a file's chunks as values, kept by the built-in body readers when the frame is read for
// them: one list per chunk kind, in file order; each chunk's bodyIndex places it in its kind's list.
#pragma once

#include <utility>
#include <vector>

#include "reader/bon_body.h"
#include "reader/mat_body.h"
#include "reader/msh_body.h"
#include "reader/placed_object_bodies.h"
#include "reader/tex_body.h"

namespace kiro::reader {

struct FileBodies {
    std::vector<MaterialBody> materials;
    std::vector<TextureBody> textures;
    std::vector<MeshBody> meshes;
    std::vector<BoneBody> bones;
    std::vector<HelperBody> helpers;
    std::vector<CameraBody> cameras;
    std::vector<LightBody> lights;
};

// Keeps a body read for a chunk when the context asks for bodies: the body moves to the end of its
// list and the chunk records its place there. Without a place to keep it, the body is dropped.
template <typename Body>
void KeepBody(std::vector<Body> FileBodies::*list, BodyContext &context, Body &&body) {
    if (context.bodies == nullptr) return;
    std::vector<Body> &kept = context.bodies->*list;
    context.chunk.bodyIndex = kept.size();
    kept.push_back(std::move(body));
}

}  // namespace kiro::reader
