// This engine beside Mesa's software OpenGL (OSMesa, legacy fixed-function GL) on the same scenes, each
// at 256 x 192, 512 x 384 and 1024 x 768 (the benchmark's argument is the width):
//   lit:      10k Gouraud-lit triangles with a depth buffer (a turned grid)
//   textured: a textured, lit sphere of 50k triangles, perspective-correct, with a depth buffer; the
//             checker wraps on both sides (four times around, twice from pole to pole)
//   blended:  1k large overlapping triangles blended by half (fill bound)
// and a fill-bound reference in the same run: memset of the frame buffer and the plain flat span
// filler over every row of the frame.
// The Mesa driver is chosen by the environment before the first context is made (LP_NUM_THREADS=0 for
// single-threaded llvmpipe, GALLIUM_DRIVER=softpipe), so each driver runs in its own process:
// scripts/bench_compare.sh runs them all and prints the ratio table. Every benchmark reports the
// pixels its frame covered ("covered"), which shows that both sides draw the same picture size.
//   osmesa_compare --hash   prints the hash of this engine's frame of every scene and size instead,
//                           so that an optimisation can show it left every pixel as it was.
//   osmesa_compare --draw <lit|textured|blended|opaque> <width> <frames>
//                           only draws frames of this engine, for a profiler or instruction counter
//                           (width 4 to 4096, frames 0 to 1000000; anything else prints the usage).
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kiro/engine.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kClearColor = 0x202838u;

// ---------------------------------------------------------------------------------------------------
// The scenes as plain geometry, shared by both sides.

struct Geometry {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // per vertex, for GL lighting
    std::vector<float> uvs;        // per vertex
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> colors;  // per triangle 0xRRGGBB
};

enum class SceneKind { Lit, Textured, Blended };

// A grid of rows x columns quads in the plane z = 0, turned by 10 degrees about y.
Geometry MakeGrid(int32_t rows, int32_t columns, float size) {
    Geometry g;
    const float c = std::cos(10.0f * kPi / 180.0f), s = std::sin(10.0f * kPi / 180.0f);
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t q = 0; q <= columns; ++q) {
            const float x = size * (static_cast<float>(q) / columns - 0.5f);
            const float y = size * (0.5f - static_cast<float>(r) / rows);
            g.positions.insert(g.positions.end(), {c * x, y, -s * x});
            g.normals.insert(g.normals.end(), {s, 0.0f, -c});  // toward the camera at -z
            g.uvs.insert(g.uvs.end(), {static_cast<float>(q) / columns, static_cast<float>(r) / rows});
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t q = 0; q < columns; ++q) {
            const uint32_t a = static_cast<uint32_t>(r * (columns + 1) + q), b = a + 1;
            const uint32_t d = a + static_cast<uint32_t>(columns + 1), e = d + 1;
            g.triangles.insert(g.triangles.end(), {a, b, e, a, e, d});
            g.colors.insert(g.colors.end(), {0x8080C0u, 0x8080C0u});
        }
    }
    return g;
}

// A latitude-longitude sphere: bands x segments quads, the poles' rows as triangles.
Geometry MakeSphere(int32_t bands, int32_t segments, float radius) {
    Geometry g;
    for (int32_t b = 0; b <= bands; ++b) {
        const float theta = kPi * static_cast<float>(b) / bands;
        for (int32_t s = 0; s <= segments; ++s) {
            const float phi = 2.0f * kPi * static_cast<float>(s) / segments;
            const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                        nz = std::sin(theta) * std::sin(phi);
            g.positions.insert(g.positions.end(), {radius * nx, radius * ny, radius * nz});
            g.normals.insert(g.normals.end(), {nx, ny, nz});
            g.uvs.insert(g.uvs.end(), {4.0f * static_cast<float>(s) / segments, 2.0f * static_cast<float>(b) / bands});
        }
    }
    for (int32_t b = 0; b < bands; ++b) {
        for (int32_t s = 0; s < segments; ++s) {
            const uint32_t a = static_cast<uint32_t>(b * (segments + 1) + s), n = a + 1;
            const uint32_t d = a + static_cast<uint32_t>(segments + 1), e = d + 1;
            if (b != 0) {
                g.triangles.insert(g.triangles.end(), {a, n, e});
                g.colors.push_back(0xC0C0C0u);
            }
            if (b != bands - 1) {
                g.triangles.insert(g.triangles.end(), {a, e, d});
                g.colors.push_back(0xC0C0C0u);
            }
        }
    }
    return g;
}

// count large triangles spread over the view, each corner anywhere in a box a little wider than it.
Geometry MakeOverlapping(int32_t count) {
    Geometry g;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(-260.0f, 260.0f), y(-200.0f, 200.0f), z(-60.0f, 60.0f);
    std::uniform_int_distribution<uint32_t> color(0, 0xFFFFFF);
    for (int32_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            g.positions.insert(g.positions.end(), {x(random), y(random), z(random)});
            g.normals.insert(g.normals.end(), {0.0f, 0.0f, -1.0f});
            g.uvs.insert(g.uvs.end(), {0.0f, 0.0f});
            g.triangles.push_back(static_cast<uint32_t>(3 * i + c));
        }
        g.colors.push_back(color(random));
    }
    return g;
}

const Geometry &SceneGeometry(SceneKind kind) {
    static const Geometry lit = MakeGrid(50, 100, 320.0f);          // 10,000 triangles
    static const Geometry textured = MakeSphere(126, 200, 170.0f);  // 50,000 triangles
    static const Geometry blended = MakeOverlapping(1000);
    return kind == SceneKind::Lit ? lit : kind == SceneKind::Textured ? textured : blended;
}

// The camera: at (0, 0, -400) looking at the origin, 60 degrees across the width.
constexpr float kEyeDistance = 400.0f;
constexpr float kHorizontalFov = 60.0f;
constexpr float kNear = 10.0f;
const float kLightPosition[3] = {0.0f, 0.0f, -500.0f};

std::vector<uint8_t> CheckerTexels(int32_t size, int32_t squares) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const bool dark = ((x * squares / size) + (y * squares / size)) % 2 != 0;
            uint8_t *t = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            t[0] = dark ? 0x30 : 0xE0;
            t[1] = dark ? 0x50 : 0xD0;
            t[2] = dark ? 0x90 : 0x40;
            t[3] = 0xFF;
        }
    }
    return rgba;
}

// FNV-1a over the frame's pixels: an optimisation that changes one pixel changes it.
uint32_t HashPixels(const uint32_t *pixels, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((pixels[i] >> (8 * b)) & 0xFFu)) * 16777619u;
    }
    return hash;
}

int64_t CountCovered(const uint32_t *pixels, size_t count, uint32_t clear) {
    int64_t covered = 0;
    for (size_t i = 0; i < count; ++i) covered += (pixels[i] & 0xFFFFFFu) != clear;
    return covered;
}

// ---------------------------------------------------------------------------------------------------
// This engine.

struct KiroScene {
    Texture target{};
    uint32_t *pixels = nullptr;
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Texture *checker = nullptr;
    Material *material = nullptr;
    int32_t width, height;

    KiroScene(SceneKind kind, int32_t w, int32_t h, uint32_t alphaMode) : width(w), height(h) {
        InitEngine3D();
        pixels = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(w * h * 4)));
        target.pixels = pixels;
        target.width = target.imageWidth = w;
        target.height = target.imageHeight = h;
        target.pitch = w * 4;
        viewport = CreateViewport(&target, w, h, kind == SceneKind::Blended ? 0 : 1, 0);
        viewport->flags |= VIEWPORT_DRAWABLE;
        viewport->clearColor = kClearColor;
        scene = CreateScene();
        SetSceneViewport(scene, viewport);
        const Vector3 eye = {0.0f, 0.0f, -kEyeDistance};
        const Vector3 at = {0.0f, 0.0f, 0.0f};
        Camera *camera = CreateCamera(&eye, &at, 0.0f, kHorizontalFov, kNear);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);

        const Geometry &g = SceneGeometry(kind);
        const int32_t vertexCount = static_cast<int32_t>(g.positions.size() / 3);
        const int32_t triangleCount = static_cast<int32_t>(g.triangles.size() / 3);
        Mesh *mesh = CreateMesh(vertexCount, triangleCount, 0x808080);
        for (int32_t v = 0; v < vertexCount; ++v) {
            SetMeshVertex(mesh, v, g.positions[3 * v], g.positions[3 * v + 1], g.positions[3 * v + 2]);
        }
        for (int32_t t = 0; t < triangleCount; ++t) {
            const uint32_t *c = &g.triangles[static_cast<size_t>(3 * t)];
            SetMeshTriPolygon(mesh, t, static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]),
                              static_cast<int32_t>(c[2]), g.colors[static_cast<size_t>(t)], 1);
            SetMeshTriTexCoords(mesh, t, g.uvs[2 * c[0]], g.uvs[2 * c[0] + 1], g.uvs[2 * c[1]], g.uvs[2 * c[1] + 1],
                                g.uvs[2 * c[2]], g.uvs[2 * c[2] + 1]);
        }
        mesh = ValidateMesh(mesh);
        if (kind == SceneKind::Textured) {
            // Through the material's slot, which wraps a power-of-two texture as GL_REPEAT does (SetTexture
            // binds it as a source, which clamps).
            checker = CreateCheckerTexture(256, 256, 8, 0xE0D040, 0x305090);
            SetMaterialTexture(&mesh->defaultMaterial, 0, checker, 0);
        }
        if (kind == SceneKind::Blended) {
            SetMeshCullMode(mesh, 0x08);
            SetMeshShadeMode(mesh, MeshShadeUnlit);
            material = CreateMaterial(&mesh->defaultMaterial);  // solid, unlit, both sides
            SetMaterialAlphaMode(material, alphaMode);
            SetMaterialAlphaLevel(material, 128);
            SetMaterial(mesh, material, 2, 0);
        } else {
            SetMeshShadeMode(mesh, MeshShadeGouraud);
            const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
            const Vector3 position = {kLightPosition[0], kLightPosition[1], kLightPosition[2]};
            Light *light = CreateOmniLight(&position, white, 1.0f, 0.0f, 0.0f, 0);
            SetLightStatus(light, 1, 0, 1, 0);
            AssignLightToMesh(light, mesh);
            AssignLightToScene(scene, light, 0);
        }
        AssignMeshToScene(scene, mesh, 0);
    }

    ~KiroScene() {
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        if (material != nullptr) DeleteMaterial(material);
        FreeMemory(pixels);
        ReleaseEngine3D();
    }

    void Frame() {
        ClearViewportAABuffer(viewport);
        if (viewport->depthBuffer != nullptr) ClearViewportDepthBuffer(viewport, 0);
        DrawScene(scene);
    }
};

void RunKiro(benchmark::State &state, SceneKind kind, int32_t w, int32_t h, uint32_t alphaMode) {
    KiroScene kiro(kind, w, h, alphaMode);
    kiro.Frame();
    for (auto _ : state) {
        kiro.Frame();
        benchmark::DoNotOptimize(kiro.pixels);
    }
    state.counters["covered"] = static_cast<double>(CountCovered(kiro.pixels, static_cast<size_t>(w) * h, kClearColor));
    state.counters["frame_hash"] = static_cast<double>(HashPixels(kiro.pixels, static_cast<size_t>(w) * h));
    state.counters["triangles"] = static_cast<double>(SceneGeometry(kind).triangles.size() / 3);
}

// The frame size of a benchmark: its argument is the width, the height three quarters of it.
int32_t FrameWidth(const benchmark::State &s) { return static_cast<int32_t>(s.range(0)); }
int32_t FrameHeight(const benchmark::State &s) { return static_cast<int32_t>(s.range(0) * 3 / 4); }

void Kiro_Lit(benchmark::State &s) { RunKiro(s, SceneKind::Lit, FrameWidth(s), FrameHeight(s), 0); }
void Kiro_Textured(benchmark::State &s) { RunKiro(s, SceneKind::Textured, FrameWidth(s), FrameHeight(s), 0); }
void Kiro_Blended(benchmark::State &s) {
    RunKiro(s, SceneKind::Blended, FrameWidth(s), FrameHeight(s), AlphaModeBlend);
}
// The same overlapping triangles unblended: every covered pixel goes through the plain flat filler.
void Kiro_Opaque(benchmark::State &s) { RunKiro(s, SceneKind::Blended, FrameWidth(s), FrameHeight(s), AlphaModeNone); }

BENCHMARK(Kiro_Lit)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(Kiro_Textured)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(Kiro_Blended)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(Kiro_Opaque)->Unit(benchmark::kMillisecond)->Arg(512)->Arg(1024);

struct HashCase {
    const char *name;
    SceneKind kind;
    uint32_t alphaMode;
};
const HashCase hashCases[] = {{"lit", SceneKind::Lit, 0},
                              {"textured", SceneKind::Textured, 0},
                              {"blended", SceneKind::Blended, AlphaModeBlend},
                              {"opaque", SceneKind::Blended, AlphaModeNone}};

// The frame hash of every scene and size, one line each: "<scene> <width>x<height> <hash>".
int PrintFrameHashes() {
    for (const HashCase &c : hashCases) {
        for (const int32_t w : {256, 512, 1024}) {
            const int32_t h = w * 3 / 4;
            KiroScene kiro(c.kind, w, h, c.alphaMode);
            kiro.Frame();
            const size_t count = static_cast<size_t>(w) * h;
            std::printf("%-8s %4dx%-4d %08" PRIx32 " covered %" PRId64 "\n", c.name, w, h,
                        HashPixels(kiro.pixels, count), CountCovered(kiro.pixels, count, kClearColor));
        }
    }
    return 0;
}

// Draws one scene's frame a given number of times, for a profiler or an instruction counter: the
// difference between two counts of frames is the cost of the frames alone, without the scene's making.
// A whole decimal number from low to high in out, or false: the --draw arguments come from a command
// line, and a width the frame cannot be made of would only crash the program.
bool ParseBounded(const char *text, long low, long high, int32_t &out) {
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return false;
    out = static_cast<int32_t>(value);
    return true;
}

int DrawFrames(const char *name, const char *widthText, const char *framesText) {
    int32_t width = 0, frames = 0;
    if (!ParseBounded(widthText, 4, 4096, width) || !ParseBounded(framesText, 0, 1000000, frames)) {
        std::fputs("usage: osmesa_compare --draw <lit|textured|blended|opaque> <width 4-4096> <frames 0-1000000>\n",
                   stderr);
        return 2;
    }
    for (const HashCase &c : hashCases) {
        if (std::strcmp(c.name, name) != 0) continue;
        KiroScene kiro(c.kind, width, width * 3 / 4, c.alphaMode);
        for (int32_t i = 0; i < frames; ++i) kiro.Frame();
        return 0;
    }
    std::fprintf(stderr, "no scene %s\n", name);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Mesa through OSMesa, fixed-function GL 1.x with vertex arrays.

struct MesaScene {
    OSMesaContext context = nullptr;
    std::vector<uint32_t> pixels;
    GLuint texture = 0;
    SceneKind kind;
    int32_t width, height;
    std::vector<float> colors;  // per vertex RGBA (the blended triangles' flat colours)
    std::vector<float> flatPositions;

    MesaScene(SceneKind k, int32_t w, int32_t h) : pixels(static_cast<size_t>(w) * h), kind(k), width(w), height(h) {
        context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
        if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, w, h)) {
            if (context != nullptr) OSMesaDestroyContext(context);
            context = nullptr;
            return;
        }
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float right = kNear * std::tan(0.5f * kHorizontalFov * kPi / 180.0f);
        const float top = right * static_cast<float>(h) / static_cast<float>(w);
        glFrustum(-right, right, -top, top, kNear, 10000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The engine looks along +z from z = -400; GL looks along -z: turn the world about y.
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, kEyeDistance);
        glClearColor(((kClearColor >> 16) & 255) / 255.0f, ((kClearColor >> 8) & 255) / 255.0f,
                     (kClearColor & 255) / 255.0f, 1.0f);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

        const Geometry &g = SceneGeometry(kind);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (kind == SceneKind::Blended) {
            // Flat colours per triangle: each corner carries its triangle's colour with alpha 0.5.
            for (size_t t = 0; t < g.colors.size(); ++t) {
                const uint32_t c = g.colors[t];
                for (int i = 0; i < 3; ++i)
                    colors.insert(colors.end(), {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f,
                                                 (c & 255) / 255.0f, 128.0f / 255.0f});
            }
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glShadeModel(GL_FLAT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, colors.data());
            glVertexPointer(3, GL_FLOAT, 0, g.positions.data());
            return;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const float position[4] = {kLightPosition[0], kLightPosition[1], kLightPosition[2], 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float grey[4] = {0.5f, 0.5f, 0.75f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kind == SceneKind::Textured ? white : grey);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, g.positions.data());
        glNormalPointer(GL_FLOAT, 0, g.normals.data());
        if (kind == SceneKind::Textured) {
            const std::vector<uint8_t> texels = CheckerTexels(256, 8);
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, g.uvs.data());
        }
    }

    ~MesaScene() {
        if (context == nullptr) return;
        if (texture != 0) glDeleteTextures(1, &texture);
        OSMesaDestroyContext(context);
    }

    void Frame() {
        glClear(kind == SceneKind::Blended ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const Geometry &g = SceneGeometry(kind);
        if (kind == SceneKind::Blended) {
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.triangles.size()));
        } else {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.triangles.size()), GL_UNSIGNED_INT, g.triangles.data());
        }
        glFinish();
    }
};

void RunMesa(benchmark::State &state, SceneKind kind, int32_t w, int32_t h) {
    MesaScene mesa(kind, w, h);
    if (mesa.context == nullptr) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    mesa.Frame();
    for (auto _ : state) mesa.Frame();
    state.counters["covered"] = static_cast<double>(CountCovered(mesa.pixels.data(), mesa.pixels.size(), kClearColor));
    state.counters["triangles"] = static_cast<double>(SceneGeometry(kind).triangles.size() / 3);
}

void Mesa_Lit(benchmark::State &s) { RunMesa(s, SceneKind::Lit, FrameWidth(s), FrameHeight(s)); }
void Mesa_Textured(benchmark::State &s) { RunMesa(s, SceneKind::Textured, FrameWidth(s), FrameHeight(s)); }
void Mesa_Blended(benchmark::State &s) { RunMesa(s, SceneKind::Blended, FrameWidth(s), FrameHeight(s)); }

BENCHMARK(Mesa_Lit)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(Mesa_Textured)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(Mesa_Blended)->Unit(benchmark::kMillisecond)->Arg(256)->Arg(512)->Arg(1024);

// ---------------------------------------------------------------------------------------------------
// The fill-bound reference: nanoseconds per frame pixel (items are pixels).

void Fill_Memset(benchmark::State &state) {
    const size_t w = static_cast<size_t>(state.range(0)), h = w * 3 / 4;
    std::vector<uint32_t> frame(w * h);
    for (auto _ : state) {
        std::memset(frame.data(), 0x5A, frame.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void Fill_SpanFlatNone(benchmark::State &state) {
    const int32_t w = static_cast<int32_t>(state.range(0)), h = w * 3 / 4;
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    RasterState &rs = theRasterState;
    rs.pitchPixels = w;
    rs.pitchBytes = w * 4;
    rs.flatColor = 0x00A0B0C0u;
    TriangleEdge<0> edge{};
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            rs.colorRow = frame.data() + static_cast<size_t>(y) * w;
            SpanFlat<BlendMode::None>(&edge, w);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void Fill_SpanFlatBlend(benchmark::State &state) {
    const int32_t w = static_cast<int32_t>(state.range(0)), h = w * 3 / 4;
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0x336699u);
    RasterState &rs = theRasterState;
    rs.pitchPixels = w;
    rs.pitchBytes = w * 4;
    rs.flatColor = 0x00A0B0C0u;
    rs.flatRed = 0x00A00000u;
    rs.flatGreen = 0x0000B000u;
    rs.flatBlue = 0x000000C0u;
    rs.blendFactor = 128;
    TriangleEdge<0> edge{};
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            rs.colorRow = frame.data() + static_cast<size_t>(y) * w;
            SpanFlat<BlendMode::Blend>(&edge, w);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

BENCHMARK(Fill_Memset)->Arg(512)->Arg(1024);
BENCHMARK(Fill_SpanFlatNone)->Arg(512)->Arg(1024);
BENCHMARK(Fill_SpanFlatBlend)->Arg(512)->Arg(1024);

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hash") == 0) return PrintFrameHashes();
    if (argc == 5 && std::strcmp(argv[1], "--draw") == 0) return DrawFrames(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
