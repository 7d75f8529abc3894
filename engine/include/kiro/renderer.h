/* Kiro engine: engine start and release, drawing a scene, and drawing its render queue. */
#ifndef KIRO_RENDERER_H
#define KIRO_RENDERER_H

#include "kiro/types.h"

KIRO_BEGIN_DECLS

KIRO_API void InitEngine3D(void);                                                               /* starts the engine: empty scene and skeleton lists (their scenes and skeletons live on, the client's), tables built */
KIRO_API void ReleaseEngine3D(void);                                                            /* deletes the skeletons made since the start, out of every scene; frees the engine's buffers; deletes no scene */
KIRO_API void InitRenderTables(void);                                                           /* builds the line rasterisers' tables once */
KIRO_API void ReleaseRenderTables(void);                                                        /* does nothing: the tables are static */
KIRO_API void DrawScene(Scene *scene);                                                          /* renders one frame of the scene into its viewport; nothing for a record CreateScene did not make */
KIRO_API void RenderSceneDepthSorted(Scene *scene);                                             /* draws the sorted queue, farthest triangle first (a scene CreateScene made) */
KIRO_API void RenderSceneDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount); /* opaque entries, then sorted ones far to near (likewise) */

KIRO_END_DECLS

#endif /* KIRO_RENDERER_H */
