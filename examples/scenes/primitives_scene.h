// Every shape the engine generates, in two rows, each textured from one checker image through the
// texture-coordinate mapper that suits it: box for the cubes, spherical for the spheres, the cone and
// the torus, cylindrical for the cylinder and the tube, planar for the flat shapes. Lit by the head light.
// Shared by the scene_sample program and the render tests' golden images.
#pragma once

#include "scenes/sample_scene.h"

// The checker all the shapes share: 16 x 16 squares on a power-of-two image, so the texture wraps
// where a mapper goes past 0 or 1 (the seam of the round mappers).
inline Texture *SampleChecker() { return CreateCheckerTexture(64, 64, 16, 0xF0E6D2, 0x2C5AA0); }

// The checker is the client's: the scene never frees textures bound to its meshes.
inline void SampleCheckerRelease(Texture *checker) {
    if (checker == nullptr) return;
    FreeMemory(checker->pixels);
    FreeMemory(checker);
}

// Writes the mesh's texture coordinates with a mapper of that type and binds the checker to slot 0
// of its own material.
inline int SampleMapTexture(Mesh *mesh, Texture *checker, int32_t type, float tileU, float tileV,
                            const Matrix3x4 *placement) {
    UVMapper *mapper = CreateUVMapper(type, mesh, tileU, tileV, placement, 0, 0);
    if (mapper == nullptr) return 0;
    ApplyUVMapper(mesh, mapper);
    DeleteUVMapper(mapper);
    return SetMaterialTexture(&mesh->defaultMaterial, 0, checker, 0) != nullptr;
}

enum class SampleShape {
    Cube,
    ChamferedCube,
    Sphere,
    Hemisphere,
    GeoSphere,
    Cylinder,
    Cone,
    Tube,
    Torus,
    Disk,
    Ring,
    Grid
};

struct SamplePrimitive {
    SampleShape shape;
    int32_t mapper;  // UVMapperType
    float tileU, tileV;
};

// The generators draw round shapes around y; the spherical mapper measures longitude around its z
// axis, so its placement swaps y and z to keep the poles on top and at the bottom.
inline const Matrix3x4 *SampleSphericalPlacement() {
    static const Matrix3x4 placement = {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}}};
    return &placement;
}

// The cylindrical mapper gives the whole height one copy of the texture and ignores tiling; halving
// y in its placement gives the side squares closer to the shape of those around it.
inline const Matrix3x4 *SampleCylindricalPlacement() {
    static const Matrix3x4 placement = {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    return &placement;
}

inline Mesh *SampleGenerate(SampleShape shape, uint32_t color) {
    switch (shape) {
    case SampleShape::Cube: return CubeCreate(44.0f, nullptr, color);
    case SampleShape::ChamferedCube: return ChCubeCreate(44.0f, 8.0f, nullptr, 3, color);
    case SampleShape::Sphere: return SphereCreate(27.0f, nullptr, 12, 16, color);
    case SampleShape::Hemisphere: return HemisphereCreate(27.0f, nullptr, 6, 16, color, 0);
    case SampleShape::GeoSphere: return GeoSphereCreate(27.0f, nullptr, 3, color, GeoSphereIcosahedron);
    case SampleShape::Cylinder: return CylinderCreate(22.0f, 22.0f, 50.0f, nullptr, 16, color);
    case SampleShape::Cone: return CylinderCreate(26.0f, 0.0f, 50.0f, nullptr, 16, color);
    case SampleShape::Tube: return TubeCreate(12.0f, 24.0f, 44.0f, nullptr, 16, color);
    case SampleShape::Torus: return TorusCreate(20.0f, 9.0f, nullptr, 12, 20, color);
    case SampleShape::Disk: return DiskCreate(27.0f, nullptr, 20, color);
    case SampleShape::Ring: return RingCreate(27.0f, 13.0f, nullptr, 20, color);
    case SampleShape::Grid: return GridCreate(50.0f, nullptr, 4, 4, color);
    }
    return nullptr;
}

inline const Matrix3x4 *SamplePlacement(int32_t mapper) {
    if (mapper == UVMapperSpherical) return SampleSphericalPlacement();
    if (mapper == UVMapperCylindrical) return SampleCylindricalPlacement();
    return nullptr;  // identity
}

// Adds the twelve shapes to the scene, six in a row above six, `spacing` apart in a row (the rows a
// quarter more) and turned a little so that their tops and sides show. Returns 0 when a shape could not be built.
inline int SamplePrimitiveRows(Scene *scene, Texture *checker, float spacing) {
    // Round shapes take the texture once around (the seam fix of the round mappers expects u within
    // one turn) and half of it from pole to pole; the others take a quarter of it, 8 x 8 squares.
    static const SamplePrimitive primitives[] = {
        {SampleShape::Cube, UVMapperBox, 0.5f, 0.5f},
        {SampleShape::ChamferedCube, UVMapperBox, 0.5f, 0.5f},
        {SampleShape::Sphere, UVMapperSpherical, 1.0f, 0.5f},
        {SampleShape::Hemisphere, UVMapperSpherical, 1.0f, 0.5f},
        {SampleShape::GeoSphere, UVMapperSpherical, 1.0f, 0.5f},
        {SampleShape::Cylinder, UVMapperCylindrical, 1.0f, 1.0f},  // the cylindrical mapper does not tile
        {SampleShape::Cone, UVMapperSpherical, 1.0f, 0.5f},        // its apex is the pole: no twist
        {SampleShape::Tube, UVMapperCylindrical, 1.0f, 1.0f},
        {SampleShape::Torus, UVMapperSpherical, 1.0f, 1.0f},
        {SampleShape::Disk, UVMapperPlanar, 0.5f, 0.5f},
        {SampleShape::Ring, UVMapperPlanar, 0.5f, 0.5f},
        {SampleShape::Grid, UVMapperPlanar, 0.5f, 0.5f},
    };
    const int32_t perRow = 6;
    int32_t index = 0;
    for (const SamplePrimitive &p : primitives) {
        Mesh *mesh = SampleGenerate(p.shape, 0xC0C0C0);
        if (mesh == nullptr) return 0;
        if (!SampleMapTexture(mesh, checker, p.mapper, p.tileU, p.tileV, SamplePlacement(p.mapper))) {
            DeleteMesh(mesh);
            return 0;
        }
        const int32_t row = index / perRow, column = index % perRow;
        const float x = (static_cast<float>(column) - 0.5f * static_cast<float>(perRow - 1)) * spacing;
        const float y = (0.5f - static_cast<float>(row)) * spacing * 1.25f;  // the frame is wider than high
        SetMeshModelPosition(mesh, x, y, 0.0f);
        const bool flat = p.shape == SampleShape::Disk || p.shape == SampleShape::Ring || p.shape == SampleShape::Grid;
        if (flat) {
            SetMeshModelAngles(mesh, -15.0f, 20.0f, 0.0f);
        } else if (p.shape == SampleShape::Torus) {
            SetMeshModelAngles(mesh, -35.0f, 0.0f, 0.0f);
        } else {
            SetMeshModelAngles(mesh, 0.0f, 30.0f, 0.0f);
        }
        ActivateMesh(mesh);
        AssignMeshToScene(scene, mesh, 0);
        ++index;
    }
    return 1;
}
