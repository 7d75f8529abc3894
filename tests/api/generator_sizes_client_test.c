/* A C11 client that asks every primitive generator for meshes far too large to exist: segment, band,
 * row and frequency counts up to 2^31 - 1, whose vertex or polygon counts overflow any integer the
 * generators could form them in. Each call returns NULL at once (no mesh is begun and no memory is
 * written), and ordinary sizes still give meshes of the counts they always had. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "kiro/engine.h"

static int failures = 0;

/* Calendar time from C11's own timespec_get; only the difference of two readings is used, as the
   length of a call. */
static double seconds_now(void) {
    struct timespec t;
    timespec_get(&t, TIME_UTC);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* kWide squared is 2^32, which wraps to 0 in 32 bits, so a product formed there would look small.
   kHuge goes past 64 bits too: an icosahedron's 20 n^2 polygons come to about 9.2e19. */
enum { kHuge = INT32_MAX, kWide = 65536, kGeoLarge = 600000000, kColor = 0x00808080 };

/* These wrappers give the generators one signature, with a single count left to vary. Those
   passing n twice make the totals grow with its square; those fixing the other count make them
   grow linearly, so that the overflow comes from one factor alone. */
static Mesh *ch_cube(int32_t n) { return ChCubeCreate(10.0f, 1.0f, NULL, n, kColor); }
static Mesh *grid_square(int32_t n) { return GridCreate(10.0f, NULL, n, n, kColor); }
static Mesh *grid_rows(int32_t n) { return GridCreate(10.0f, NULL, n, 1, kColor); }
static Mesh *grid_columns(int32_t n) { return GridCreate(10.0f, NULL, 1, n, kColor); }
static Mesh *disk(int32_t n) { return DiskCreate(10.0f, NULL, n, kColor); }
static Mesh *ring(int32_t n) { return RingCreate(10.0f, 5.0f, NULL, n, kColor); }
static Mesh *sphere_square(int32_t n) { return SphereCreate(10.0f, NULL, n, n, kColor); }
static Mesh *sphere_bands(int32_t n) { return SphereCreate(10.0f, NULL, n, 4, kColor); }
static Mesh *sphere_segments(int32_t n) { return SphereCreate(10.0f, NULL, 4, n, kColor); }
/* The last argument chooses open (1) or closed (0): at 4 by 4 the closed form has one vertex and
   four polygons more. */
static Mesh *hemisphere_closed(int32_t n) { return HemisphereCreate(10.0f, NULL, n, n, kColor, 0); }
static Mesh *hemisphere_open(int32_t n) { return HemisphereCreate(10.0f, NULL, n, n, kColor, 1); }
static Mesh *geo_tetra(int32_t n) { return GeoSphereCreate(10.0f, NULL, n, kColor, GeoSphereTetrahedron); }
static Mesh *geo_octa(int32_t n) { return GeoSphereCreate(10.0f, NULL, n, kColor, GeoSphereOctahedron); }
static Mesh *geo_icosa(int32_t n) { return GeoSphereCreate(10.0f, NULL, n, kColor, GeoSphereIcosahedron); }
static Mesh *cylinder(int32_t n) { return CylinderCreate(5.0f, 5.0f, 10.0f, NULL, n, kColor); }
/* A top radius of zero drops the top ring and its cap: with 4 segments, 6 vertices and 8 polygons
   instead of the cylinder's 10 and 16. */
static Mesh *cone(int32_t n) { return CylinderCreate(5.0f, 0.0f, 10.0f, NULL, n, kColor); }
static Mesh *tube(int32_t n) { return TubeCreate(5.0f, 3.0f, 10.0f, NULL, n, kColor); }
static Mesh *torus_square(int32_t n) { return TorusCreate(10.0f, 2.0f, NULL, n, n, kColor); }
static Mesh *torus_sides(int32_t n) { return TorusCreate(10.0f, 2.0f, NULL, n, 4, kColor); }

typedef Mesh *(*Generator)(int32_t n);

/* Several refused sizes sit right at the edge of int32_t. A disk has n + 1 vertices, so kHuge
   gives 2^31, one too many; a cylinder has 2n + 2, which reaches 2^31 at kHuge / 2; a ring has 2n,
   which reaches it at kHuge / 2 + 1. For SphereCreate bands at kHuge / 4 the vertices, 4(n - 1) +
   2, still fit, and it is the 8(n - 1) polygons that do not. */
static const struct {
    const char *name;
    Generator make;
    int32_t small;              /* a size that gives a mesh */
    int32_t vertices, polygons; /* its counts */
    /* The longest list holds three sizes, which leaves room for the closing 0; 0 itself therefore
       cannot be listed as a size to test. */
    int32_t refused[4];         /* sizes that must be refused; 0 ends the list */
} kGenerators[] = {
    {"ChCubeCreate", ch_cube, 2, 56, 108, {kHuge, kWide, kHuge / 8, 0}},
    {"GridCreate rows = columns", grid_square, 2, 9, 8, {kHuge, kWide, 0}},
    {"GridCreate rows", grid_rows, 2, 6, 4, {kHuge, kHuge / 2, 0}},
    {"GridCreate columns", grid_columns, 2, 6, 4, {kHuge, kHuge / 2, 0}},
    {"DiskCreate", disk, 4, 5, 4, {kHuge, 0}},
    {"RingCreate", ring, 4, 8, 8, {kHuge, kHuge / 2 + 1, 0}},
    {"SphereCreate bands = segments", sphere_square, 4, 14, 24, {kHuge, kWide, 0}},
    {"SphereCreate bands", sphere_bands, 4, 14, 24, {kHuge, kHuge / 4, 0}},
    {"SphereCreate segments", sphere_segments, 4, 14, 24, {kHuge, kHuge / 4, 0}},
    {"HemisphereCreate closed", hemisphere_closed, 4, 14, 24, {kHuge, kWide, 0}},
    {"HemisphereCreate open", hemisphere_open, 4, 13, 20, {kHuge, kWide, 0}},
    {"GeoSphereCreate tetrahedron", geo_tetra, 1, 4, 4, {kHuge, kGeoLarge, kWide, 0}},
    {"GeoSphereCreate octahedron", geo_octa, 1, 6, 8, {kHuge, kGeoLarge, kWide, 0}},
    {"GeoSphereCreate icosahedron", geo_icosa, 1, 12, 20, {kHuge, kGeoLarge, kWide, 0}},
    {"CylinderCreate", cylinder, 4, 10, 16, {kHuge, kHuge / 2, 0}},
    {"CylinderCreate cone", cone, 4, 6, 8, {kHuge, kHuge / 2, 0}},
    {"TubeCreate", tube, 4, 16, 32, {kHuge, kHuge / 4, 0}},
    {"TorusCreate sides = rings", torus_square, 4, 16, 32, {kHuge, kWide, 0}},
    {"TorusCreate sides", torus_sides, 4, 16, 32, {kHuge, kHuge / 2, kHuge / 4 + 1, 0}},
};

int main(void) {
    size_t g;
    int k;
    InitEngine3D();
    for (g = 0; g < sizeof kGenerators / sizeof kGenerators[0]; ++g) {
        /* The ordinary size comes first, so a generator that refused everything would fail here
           instead of passing on its refusals. */
        Mesh *mesh = kGenerators[g].make(kGenerators[g].small);
        if (mesh == NULL) {
            printf("FAIL %s (%d): no mesh\n", kGenerators[g].name, kGenerators[g].small);
            ++failures;
        } else {
            if (mesh->vertexCount != kGenerators[g].vertices || mesh->polygonCount != kGenerators[g].polygons) {
                printf("FAIL %s (%d): %d vertices and %d polygons, expected %d and %d\n", kGenerators[g].name,
                       kGenerators[g].small, mesh->vertexCount, mesh->polygonCount, kGenerators[g].vertices,
                       kGenerators[g].polygons);
                ++failures;
            }
            DeleteMesh(mesh);
        }
        /* The bound of 4 keeps the loop inside the array even if a row fills all its places and
           has no closing 0. */
        for (k = 0; k < 4 && kGenerators[g].refused[k] != 0; ++k) {
            const int32_t n = kGenerators[g].refused[k];
            /* The clock is read right around the call, so printing and deleting do not count
               towards its time. */
            const double start = seconds_now();
            Mesh *refused = kGenerators[g].make(n);
            const double took = seconds_now() - start;
            if (refused != NULL) {
                printf("FAIL %s (%d): a mesh of %d vertices and %d polygons\n", kGenerators[g].name, n,
                       refused->vertexCount, refused->polygonCount);
                ++failures;
                /* A mesh that should have been refused is still freed, so the remaining sizes run
                   without its memory being held. */
                DeleteMesh(refused);
            }
            /* A refusal decides on the counts alone: nothing proportional to them is done first. */
            if (took > 0.05) {
                printf("FAIL %s (%d): refused after %.3f s\n", kGenerators[g].name, n, took);
                ++failures;
            }
        }
    }
    /* The engine is released on both outcomes, and the failure count then becomes the exit status
       that a test runner sees. */
    ReleaseEngine3D();
    if (failures != 0) return 1;
    printf("generator sizes: all cases passed\n");
    return 0;
}
