// The random client's viewports and frames: targets and viewports on them, frames drawn, picking, lines,
// 2D and wire triangles, the viewport layers and the render state's viewport or camera deleted.
#include "stress/api_sequence_client.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kiro/picking.h"

std::string SequenceClient::Describe(const Viewport &vp, const MeshVertex *v) {
    std::ostringstream out;
    out.precision(9);
    out << " scissor " << vp.scissorX0 << " " << vp.scissorX1 << " " << vp.scissorY0 << " " << vp.scissorY1 << " of "
        << vp.width << "x" << vp.height << " corners";
    for (int k = 0; k < 3; ++k) out << " (" << v[k].screenX << ", " << v[k].screenY << ", " << v[k].word << ")";
    return out.str();
}

void SequenceClient::NewViewport() {
    if (viewports_.size() >= 4) return;
    const int w = Chance(20) ? Int(1, 3) : Int(1, 70), h = Chance(20) ? Int(1, 3) : Int(1, 50);
    ViewportRec rec;
    if (Chance(30)) {
        // A window of a larger image: the image's pitch, the pixels at the window's first one; now
        // and then at the image's bottom-right corner, where the image's storage ends.
        const bool corner = Chance(40);
        const GuardedTarget::Sides sides = {Int(0, 2 * h), corner ? 0 : Int(1, 2 * h), Int(0, 2 * w),
                                            corner ? 0 : Int(1, 2 * w)};
        rec.target = std::make_unique<GuardedTarget>(w, h, sides, 0x123456);
    } else {
        rec.target = std::make_unique<GuardedTarget>(w, h, 3, Int(0, 3), 0x123456);  // padded or packed rows
    }
    if (Chance(30)) {  // a target that states only its pixels and pitch
        rec.target->texture.width = 0;
        rec.target->texture.height = 0;
    }
    Note("CreateViewport");
    rec.viewport = API(CreateViewport)(&rec.target->texture, w, h, Int(0, 1), Int(0, 2));
    if (rec.viewport == nullptr) return;
    rec.viewport->flags |= VIEWPORT_DRAWABLE;
    viewports_.push_back(std::move(rec));
}

void SequenceClient::ViewportUse() {
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr) return;
    Viewport *vp = v->viewport;
    const float w = static_cast<float>(v->target->width), h = static_cast<float>(v->target->height);
    switch (Int(0, 6)) {
    case 0:
    case 1: {
        Note("SetViewportScissor");
        auto side = [&](float size) { return Chance(30) ? std::floor(Real(-2, size + 1)) : Real(-2, size + 1); };
        API(SetViewportScissor)(vp, side(w), side(w), side(h), side(h));
        break;
    }
    case 2:
        Note("SetViewportSuperSampleState");
        API(SetViewportSuperSampleState)(vp, Int(0, 3));
        break;
    case 3:
        Note("ClearViewportDepthBuffer");
        if (vp->depthBuffer) API(ClearViewportDepthBuffer)(vp, static_cast<uint32_t>(Int(0, 1000)));
        break;
    case 4:
        Note("ClearViewportAABuffer");
        API(ClearViewportAABuffer)(vp);
        break;
    case 5:
        Note("DownSampleAAViewport");
        if (vp->flags & VIEWPORT_SUPERSAMPLED) API(DownSampleAAViewport)(vp);
        break;
    default:
        Note("SetViewportDepthState");
        API(SetViewportDepthState)(vp, Int(0, 1));
        break;
    }
}

void SequenceClient::SceneViewport() {
    SceneRec *s = Pick(scenes_);
    ViewportRec *v = Pick(viewports_);
    if (s == nullptr) return;
    Note("SetSceneViewport");
    API(SetSceneViewport)(s->scene, v != nullptr && Chance(85) ? v->viewport : nullptr);
}

void SequenceClient::Draw() {
    SceneRec *s = Pick(scenes_);
    if (s == nullptr) return;
    if (Camera *camera = API(GetActiveSceneCamera)(s->scene);
        camera != nullptr && API(GetSceneViewport)(s->scene) != nullptr) {
        Note("AdjustCameraFocale");
        API(AdjustCameraFocale)(API(GetSceneViewport)(s->scene), camera);
    }
    GuardedTarget *target = nullptr;
    for (ViewportRec &v : viewports_) {
        if (v.viewport == API(GetSceneViewport)(s->scene)) target = v.target.get();
    }
    const std::vector<uint32_t> before = target != nullptr ? target->Picture() : std::vector<uint32_t>();
    // Whether the frame is drawn (the scene's own numbers say): the queue routines favour its scene.
    Scene *scene = s->scene;
    Viewport *viewport = scene->viewport;
    const bool drawn = (scene->flags & SceneFlagReady) != 0 && scene->meshes.count != 0 && scene->cameras.count != 0 &&
                       viewport != nullptr && API(GetActiveSceneCamera)(scene) != nullptr &&
                       (viewport->flags & VIEWPORT_DRAWABLE) != 0;
    Note("DrawScene");
    API(DrawScene)(scene);
    if (drawn) lastFrame_.scene = scene;
    if (target != nullptr && (target->Picture() != before || API(GetSceneNumberOfVisibleMeshes)(s->scene) > 0))
        ++drawnFrames_;
    if (target != nullptr) {
        const std::vector<uint32_t> picture = target->Picture();
        frameHash_ = ContinueFrameHash(frameHash_, picture.data(), target->width, target->height, target->width);
    }
}

void SequenceClient::Picking() {
    SceneRec *s = Pick(scenes_);
    if (s == nullptr) return;
    Viewport *vp = API(GetSceneViewport)(s->scene);
    Camera *camera = API(GetActiveSceneCamera)(s->scene);
    if (vp == nullptr || camera == nullptr) return;
    const float screen[2] = {Real(-10, vp->width + 10), Real(-10, vp->height + 10)};
    Rayon ray;
    Note("CreateRayonFromMouse");
    API(CreateRayonFromMouse)(&ray, screen, vp, camera);
    switch (Int(0, 2)) {
    case 0:
        Note("PickSceneMesh");
        API(PickSceneMesh)(s->scene, &ray);
        break;
    case 1:
        Note("PickSceneMeshPolygon");
        API(PickSceneMeshPolygon)(s->scene, &ray);
        break;
    default:
        if (MeshRec *m = Pick(meshes_)) {
            Note("PickMeshPolygon");
            API(PickMeshPolygon)(s->scene, m->mesh, &ray);
        }
        break;
    }
}

void SequenceClient::Lines() {
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr) return;
    const float w = v->viewport->width, h = v->viewport->height;
    const Vector3 a = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
    const Vector3 b = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
    MaterialRec *m = Pick(materials_);
    Note("DrawLine2D");
    API(DrawLine2D)
    (&a, &b, static_cast<uint32_t>(Int(0, 0xFFFFFF)), v->viewport, Chance(70) ? 1 : Int(0, 6),
     m != nullptr && Chance(50) ? m->material : nullptr, Int(0, 8));
}

void SequenceClient::Triangles2D() {
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr) return;
    const Viewport &vp = *v->viewport;
    MeshVertex vertices[3] = {};
    MeshPolygon polygon{};
    for (int k = 0; k < 3; ++k) {
        MeshVertex &vertex = vertices[k];
        vertex.screenX = Coordinate(vp.width);
        vertex.screenY = Coordinate(vp.height);
        vertex.inverseZ = Real(0.01f, 2);
        // The outcodes a caller supplies, against the scissor.
        if (vertex.screenX < vp.scissorX0) vertex.word |= ClipOutcodeLeft;
        if (vertex.screenX > vp.scissorX1) vertex.word |= ClipOutcodeRight;
        if (vertex.screenY < vp.scissorY0) vertex.word |= ClipOutcodeAbove;
        if (vertex.screenY > vp.scissorY1) vertex.word |= ClipOutcodeBelow;
        polygon.vertexIndex[k] = static_cast<uint32_t>(k);
        polygon.corners[k] = {Real(-1, 2), Real(-1, 2), 0, 0};
    }
    MaterialRec *m = Pick(materials_);
    polygon.flags = MeshRenderSolid | MeshShadeUnlit | (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
    polygon.frontMaterial = polygon.backMaterial = m != nullptr ? m->material : nullptr;
    polygon.colors[0] = static_cast<uint32_t>(Int(0, 0xFFFFFF));
    if (m != nullptr && Chance(50)) {
        Note("DrawTexturedTriangle2D" + Describe(vp, vertices));
        API(DrawTexturedTriangle2D)(&polygon, vertices, v->viewport);
    } else {
        Note("DrawTriangle2D" + Describe(vp, vertices));
        if (polygon.frontMaterial != nullptr) API(DrawTriangle2D)(&polygon, vertices, v->viewport);
    }
}

// Wire triangles draw into the current viewport. A client mostly makes one current first; else the
// state is what the last call left, which may name a viewport or camera deleted since (the state
// then names none) or a clip rectangle of another viewport.
void SequenceClient::Wires() {
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr) return;
    if (Chance(70)) {
        Note("SetRenderInfos");
        API(SetRenderInfos)(v->viewport, nullptr);
    }
    WireTriangle(v->viewport->width, v->viewport->height);
}

// A wire triangle of one of the client's materials, its corners about a picture of that size.
void SequenceClient::WireTriangle(float width, float height) {
    MeshVertex vertices[3] = {};
    MeshPolygon polygon{};
    for (int k = 0; k < 3; ++k) {
        vertices[k].screenX = Coordinate(width);
        vertices[k].screenY = Coordinate(height);
        vertices[k].inverseZ = Real(0.01f, 2);
        polygon.vertexIndex[k] = static_cast<uint32_t>(k);
        polygon.colors[k] = static_cast<uint32_t>(Int(0, 0xFFFFFF));
    }
    MaterialRec *m = Pick(materials_);
    if (m == nullptr) return;
    polygon.flags = MeshRenderWire | 0xE00u | (Chance(30) ? 0x40u : 0u) |
                    (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
    polygon.frontMaterial = polygon.backMaterial = m->material;
    if (Chance(50)) {
        Note("FlatWireTriangle");
        API(FlatWireTriangle)(&polygon, vertices);
    } else {
        Note("GouraudWireTriangle");
        API(GouraudWireTriangle)(&polygon, vertices);
    }
}

// What every viewport's frame buffer holds, row after row over its width.
std::vector<uint32_t> SequenceClient::FrameBuffers() const {
    std::vector<uint32_t> out;
    for (const ViewportRec &v : viewports_) {
        const Viewport &vp = *v.viewport;
        if (vp.frameBuffer == nullptr) continue;
        const auto w = static_cast<size_t>(vp.width), h = static_cast<size_t>(vp.height);
        for (size_t y = 0; y < h; ++y) {
            const TrueColorPixel *row = vp.frameBuffer + y * vp.pitch;
            out.insert(out.end(), row, row + w);
        }
    }
    return out;
}

// The viewport or camera the render state names deleted: one the client made current, a frame's,
// or the viewport a 2D call into another one kept current. The state then names none, and every
// call that reads it (both queue routines on every scene, the wire triangles) draws nothing at all.
// After them the 2D calls, lines and clears, on the viewports left.
void SequenceClient::StateDeletes() {
    // Seldom: every one takes a viewport or camera that the frames need away.
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr || !Chance(30)) return;
    Viewport *viewport = v->viewport;
    MemberRec<Camera> *c = Pick(cameras_);
    Camera *camera = c != nullptr && Chance(80) ? c->object : nullptr;
    SceneRec *s = Pick(scenes_);
    const int maker = Int(0, 2);
    if (maker == 1 && s != nullptr && API(GetSceneViewport)(s->scene) != nullptr &&
        API(GetActiveSceneCamera)(s->scene) != nullptr) {
        // A frame's state is its scene's viewport and camera, made current here too, so that the
        // state is known whether or not the frame is drawn.
        viewport = API(GetSceneViewport)(s->scene);
        camera = API(GetActiveSceneCamera)(s->scene);
    }
    Note("SetRenderInfos");
    API(SetRenderInfos)(viewport, camera);
    if (maker == 1 && s != nullptr && viewport == API(GetSceneViewport)(s->scene)) {
        Note("DrawScene");
        API(DrawScene)(s->scene);
    } else if (maker == 2) {
        // The 2D calls keep the viewport current before them, with no camera.
        Triangles2D();
        camera = nullptr;
    }
    const int deleted = camera != nullptr ? Int(0, 2) : 0;  // the viewport, the camera, or both
    const float width = viewport->width, height = viewport->height;
    if (deleted != 1) DropViewport(viewport);
    if (deleted != 0) DropCamera(camera);
    const std::vector<uint32_t> before = FrameBuffers();
    for (SceneRec &each : scenes_) {
        Note("RenderSceneDepthSorted");
        API(RenderSceneDepthSorted)(each.scene);
        Note("RenderSceneDepthBuffered");
        API(RenderSceneDepthBuffered)(each.scene, INT32_MAX, INT32_MAX);
    }
    if (deleted != 1) WireTriangle(width, height);
    if (FrameBuffers() != before) Fail("a call drew in a render state whose viewport or camera was deleted");
    float rect[4];
    API(GetClipperInfos)(&rect[0], &rect[1], &rect[2], &rect[3]);
    WireTriangle(width, height);  // with only the camera gone, into the viewport still current
    Lines();
    Triangles2D();
    if (ViewportRec *left = Pick(viewports_)) {
        Note("ClearViewportAABuffer");
        API(ClearViewportAABuffer)(left->viewport);
        Note("ClearViewportDepthBuffer");
        API(ClearViewportDepthBuffer)(left->viewport, static_cast<uint32_t>(Int(0, 0xFFFF)));
    }
    RenderMore();
}

void SequenceClient::Layers() {
    ViewportRec *v = Pick(viewports_);
    if (v == nullptr) return;
    MaterialRec *m = Pick(materials_);
    Note("SetViewportMaterial");
    API(SetViewportMaterial)(v->viewport, m != nullptr && Chance(80) ? m->material : nullptr, Int(0, 1));
    if (Chance(50)) {
        Note("DrawViewportPreFX");
        API(DrawViewportPreFX)(v->viewport);
    } else {
        Note("DrawViewportPostFX");
        API(DrawViewportPostFX)(v->viewport);
    }
}
