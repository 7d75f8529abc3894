// The random client's renderer calls beside drawing scenes: the two queue routines on any scene after
// whatever came since its last frame (with the counts a client may pass, up to the queue's capacity and
// past it), making a viewport current,
// the clip rectangle, and the projection helpers.
#include <cmath>

#include "kiro/projection.h"
#include "kiro/render_state.h"
#include "stress/api_client.h"

void ApiClient::RenderMore() {
    switch (Int(0, 3)) {
    case 0:
    case 1: {
        // The queue of the last frame, or of any scene: in between, the scene may have been changed (a
        // mesh more or fewer, hidden, moved, given other corners), its viewport narrowed or taken away,
        // its camera deleted, another viewport or no camera made current, the engine started again, or
        // the scene never drawn at all. The routines draw inside the scene's viewport whatever came
        // between, which the guarded targets check.
        Scene *scene = lastFrame_.scene;
        if (scene == nullptr || Chance(30)) {
            SceneRec *s = Pick(scenes_);
            if (s == nullptr) return;
            scene = s->scene;
        }
        const int32_t capacity = scene->totalPolygonCount;
        auto count = [&]() {
            switch (Int(0, 4)) {
            case 0: return capacity;
            case 1: return Int(-3, 3);
            case 2: return capacity + Int(1, 50);
            case 3: return Chance(50) ? INT32_MAX : INT32_MIN;
            default: return Int(0, capacity > 0 ? capacity : 0);
            }
        };
        // Either routine after either kind of frame: a depth-buffered queue drawn in painter's order, or
        // a depth-sorted one through the depth-buffered entries (with no depth buffer to test).
        const bool depthBuffered = scene->viewport != nullptr && scene->viewport->depthBuffer != nullptr;
        if (Chance(depthBuffered ? 70 : 30)) {
            Note("RenderSceneDepthBuffered");
            API(RenderSceneDepthBuffered)(scene, count(), count());
        } else {
            if (Chance(30)) scene->queuedPolygonCount = count();  // a count of the client's own
            Note("RenderSceneDepthSorted");
            API(RenderSceneDepthSorted)(scene);
        }
        break;
    }
    case 2: {
        // A viewport made current with a camera (or none), and its scissor as the clip rectangle.
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        MemberRec<Camera> *c = Pick(cameras_);
        Camera *camera = c != nullptr && Chance(70) ? c->object : nullptr;
        Note("SetRenderInfos");
        API(SetRenderInfos)(v->viewport, camera);
        float rect[4];
        API(GetClipperInfos)(&rect[0], &rect[1], &rect[2], &rect[3]);
        const Viewport &vp = *v->viewport;
        if (rect[0] != vp.scissorX0 || rect[1] != vp.scissorX1 || rect[2] != vp.scissorY0 || rect[3] != vp.scissorY1) {
            Fail("GetClipperInfos is not the scissor of the viewport made current");
        }
        break;
    }
    default: {
        Note("ProjectOneVertex");
        float in[3] = {Real(-200, 200), Real(-200, 200), Real(-100, 400)};
        const float z = in[2];
        const float centre[2] = {Real(0, 64), Real(0, 48)};
        const float focal = Real(10, 500);
        float out[3];
        int32_t rect[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        const uint32_t code = API(ProjectOneVertex)(out, in, centre, 64.0f, 48.0f, rect, focal);
        if ((code & ~0xF0u) != 0) Fail("ProjectOneVertex gave outcodes beyond the sides");
        if (z + focal != 0.0f && in[2] != z + focal)
            Fail("ProjectOneVertex does not move the point by the focal length");
        // Back from the screen through a scene's viewport and active camera.
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Viewport *viewport = API(GetSceneViewport)(s->scene);
        Camera *camera = API(GetActiveSceneCamera)(s->scene);
        if (viewport == nullptr || camera == nullptr) return;
        const float screen[2] = {Real(-10, viewport->width + 10), Real(-10, viewport->height + 10)};
        float world[3];
        Note("UnTransformOneVertex");
        API(UnTransformOneVertex)(world, screen, viewport, camera);
        break;
    }
    }
}
