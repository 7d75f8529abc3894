// Generated host scenes for the export benchmark: one long-keyed mesh, a motion-captured skeleton, many
// small meshes in chains, many flat dummies, a skin with four bones on every vertex. Each scene's size is one number, so that a run at twice the
// size shows how the export's cost grows.
#pragma once

#include "kiro_testing/host_scene.h"

namespace kiro::bench {

// One small mesh whose linear position controller has a key on each of `keys` frames; the animation
// range covers them all.
void BuildKeyedMesh(kiro::testing::HostScene &scene, int keys);

// A skeleton of `bones` bone helpers (a root with limbs in chains of `chain` bones: six by default, 1
// for every bone under the root, `bones` for one chain as deep as the skeleton), each with a linear
// rotation controller keyed on every one of `frames` frames, as a motion capture leaves it.
void BuildCapturedSkeleton(kiro::testing::HostScene &scene, int bones, int frames, int chain = 6);

// `meshes` small meshes, each the child of the one before it within chains of ten.
void BuildMeshChains(kiro::testing::HostScene &scene, int meshes);

// `dummies` dummies, all under the scene root.
void BuildFlatDummies(kiro::testing::HostScene &scene, int dummies);

// A grid mesh of `vertices` vertices under a Physique modifier that links every vertex to four bones of a
// chain, as a character rigged with four influences a vertex is: the exporter keeps three of them and
// notes each vertex on its Log page.
void BuildFourLinkSkin(kiro::testing::HostScene &scene, int vertices);

}  // namespace kiro::bench
