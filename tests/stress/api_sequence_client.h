// The careful random client behind the sequence tests: the driver of a run and its guard checks
// (api_sequence.cpp), and its calls by family, each in a file of its own: scenes, links and restarts,
// meshes, the scenes' other members, viewports and frames, the keyframer, and objects handed back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/frame_hash.h"
#include "kiro/engine.h"
#include "stress/api_client.h"
#include "stress/api_sequence.h"

class SequenceClient : ApiClient {
public:
    explicit SequenceClient(uint32_t seed) : ApiClient(seed) {}

    // Starts the engine and the keyframer, makes the given number of random calls with a check after
    // each, hands everything back and releases both; every block they took must be back at the end.
    ApiSequenceResult Run(int steps);

private:
    // ---- the run (api_sequence.cpp) ----
    void Check();  // nothing written outside the client's pictures, texels, contexts and the engine's blocks
    void Step();   // one random call of the table

    // ---- scenes, links, engine restarts and the client's own Scene records (api_sequence_scenes.cpp) ----
    void NewScene();
    Scene *ListingScene(Mesh *mesh);  // the first of the client's scenes that lists the mesh's root
    void MeshToScene();
    void Link();
    void Restart();
    void ClientRecord();

    // ---- meshes (api_sequence_meshes.cpp) ----
    void NewMesh();
    Mesh *BuildByHand();
    Mesh *BuildWithAdds();
    void ValidateHandmade();
    void MeshModes();

    // ---- materials, textures, cameras, lights, skeletons (api_sequence_members.cpp) ----
    void NewMaterial();
    void MaterialUse();
    void NewTexture();
    void TextureUse();
    void NewCamera();
    void CameraUse();
    void NewLight();
    void LightUse();
    void NewSkeleton();
    void SkeletonUse();

    // ---- viewports, frames, picking, 2D calls and the render state (api_sequence_render.cpp) ----
    static std::string Describe(const Viewport &vp, const MeshVertex *v);  // a 2D triangle, for the call log
    void NewViewport();
    void ViewportUse();
    void SceneViewport();
    void Draw();
    void Picking();
    void Lines();
    void Triangles2D();
    void Wires();
    void WireTriangle(float width, float height);
    std::vector<uint32_t> FrameBuffers() const;
    void StateDeletes();
    void Layers();

    // ---- the keyframer (api_sequence_keyframer.cpp) ----
    void NewSequence();
    void SequenceUse();
    void GroupUse();
    void Tick();

    // ---- objects handed back, with the clean-up a careful client does first (api_sequence_deletes.cpp) ----
    static void CollectMeshes(NodeHeader *node, std::vector<Mesh *> &out, const std::vector<NodeHeader *> &spared = {});
    static std::vector<Mesh *> MeshesDyingWith(Scene *scene, bool whole);
    void DeleteSomething();
    static bool Among(const std::vector<Mesh *> &meshes, const Mesh *mesh);
    void ForgetMaterial(Material *material, const std::vector<Mesh *> &dying);
    void ForgetSkeleton(Skeleton *skeleton, const std::vector<Mesh *> &dying);
    template <typename T>
    static std::vector<T *> Listed(const List &list, bool whole);
    void DropScene(Scene *scene, bool whole);
    void DropMesh(Mesh *mesh);
    void DropMaterial(Material *material);
    void DropTexture(Texture *texture);
    void DropCamera(Camera *camera);
    void DropLight(Light *light);
    void DropSkeleton(Skeleton *skeleton);
    void DropViewport(Viewport *viewport);
    void TearDown();

    int spoiltBefore_ = 0;
    int drawnFrames_ = 0;
    uint64_t frameHash_ = kFrameHashStart;
};
