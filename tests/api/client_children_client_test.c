/* A C11 client whose nodes hold children arrays it made itself, as the scene model describes a node: an
 * array from AllocateMemory of exactly child-count pointers. The engine links and unlinks children in
 * them, frees them with FreeMemory and replaces them with arrays of its own, never reading or writing
 * past them; and an array the engine made that the client replaced with its own (freeing the engine's,
 * as the scene model frees an old array) is the client's from then on. Run under AddressSanitizer, a
 * read, write or free outside a block ends the program. */
#include <stdio.h>
#include <string.h>

#include "kiro/engine.h"

static int failures = 0;

static void expect(int ok, const char *what) {
    if (!ok) {
        printf("FAIL %s\n", what);
        ++failures;
    }
}

/* A node of the client's own: a header alone, of a kind the hierarchy functions only link. */
static NodeHeader bare(uint16_t type) {
    NodeHeader node;
    memset(&node, 0, sizeof node);
    node.type = type;
    return node;
}

/* The parent's children array, made by the client: exactly count pointers. */
static void give_children(NodeHeader *parent, NodeHeader **children, int16_t count) {
    int16_t i;
    parent->children = (NodeHeader **)AllocateMemory((uint32_t)count * (uint32_t)sizeof(NodeHeader *));
    parent->childCount = count;
    for (i = 0; i < count; ++i) {
        parent->children[i] = children[i];
        children[i]->parent = parent;
    }
}

/* The children in order, each with the parent as its parent. */
static int holds(const NodeHeader *parent, NodeHeader **expected, int16_t count) {
    int16_t i;
    if (parent->childCount != count || (count == 0) != (parent->children == NULL)) return 0;
    for (i = 0; i < count; ++i) {
        if (parent->children[i] != expected[i] || expected[i]->parent != parent) return 0;
    }
    return 1;
}

static void client_array_of_one_detached(void) {
    NodeHeader parent = bare(NodeTypeCamera), a = bare(NodeTypeLight);
    NodeHeader *kids[1];
    kids[0] = &a;
    give_children(&parent, kids, 1);
    expect(DetachChildFromNode(&parent, &a) == 1, "one child: detached");
    expect(holds(&parent, kids, 0) && a.parent == NULL, "one child: the array is freed and the parent has none");
}

static void client_array_of_two_grown(void) {
    NodeHeader parent = bare(NodeTypeCamera), a = bare(NodeTypeLight), b = bare(NodeTypeLight), c = bare(NodeTypeLight);
    NodeHeader *kids[3];
    kids[0] = &a;
    kids[1] = &b;
    kids[2] = &c;
    give_children(&parent, kids, 2);
    expect(AttachChildToNode(&parent, &c) == 1, "two children: a third attached");
    expect(holds(&parent, kids, 3), "two children: the third follows the two");
    DetachChildFromNode(&parent, &a);
    DetachChildFromNode(&parent, &b);
    DetachChildFromNode(&parent, &c);
    expect(holds(&parent, kids, 0), "two children: all detached again");
}

static void client_array_of_three_emptied(void) {
    NodeHeader parent = bare(NodeTypeCamera), a = bare(NodeTypeLight), b = bare(NodeTypeLight), c = bare(NodeTypeLight);
    NodeHeader *kids[3], *left[2];
    kids[0] = &a;
    kids[1] = &b;
    kids[2] = &c;
    give_children(&parent, kids, 3);
    expect(DetachChildFromNode(&parent, &b) == 1, "three children: the middle one detached");
    left[0] = &a;
    left[1] = &c;
    expect(holds(&parent, left, 2) && b.parent == NULL, "three children: the others keep their order");
    expect(AttachChildToNode(&parent, &b) == 1, "three children: the middle one back, last");
    kids[1] = &c;
    kids[2] = &b;
    expect(holds(&parent, kids, 3), "three children: it is last");
    DetachChildFromNode(&parent, &a);
    DetachChildFromNode(&parent, &c);
    expect(DetachChildFromNode(&parent, &b) == 1 && holds(&parent, kids, 0), "three children: emptied");
}

/* Records the engine made and frees: their client-made arrays are freed with them. */
static void client_arrays_freed_with_their_records(void) {
    const Vector3 eye = {0.0f, 0.0f, -50.0f}, origin = {0.0f, 0.0f, 0.0f};
    NodeHeader a = bare(NodeTypeLight), b = bare(NodeTypeLight), c = bare(NodeTypeCameraTarget);
    NodeHeader *kids[2];
    Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    Mesh *mesh = CreateMesh(0, 0, 0);
    if (camera == NULL || mesh == NULL) {
        printf("FAIL freed with their records: out of memory\n");
        ++failures;
        return;
    }
    kids[0] = &a;
    kids[1] = &b;
    give_children(&camera->node, kids, 2);
    DeleteCamera(camera); /* out of every hierarchy: its children detached, its array freed */
    expect(a.parent == NULL && b.parent == NULL, "a camera's client array: its children are left alone");
    kids[0] = &c;
    give_children(&mesh->node, kids, 1);
    DeleteMesh(mesh);
    expect(c.parent == NULL, "a mesh's client array: its child is left alone");
}

/* The engine's array of a node replaced by one of the client's, the engine's freed by the client. */
static void engine_array_replaced(void) {
    const Vector3 eye = {0.0f, 0.0f, -50.0f}, origin = {0.0f, 0.0f, 0.0f};
    NodeHeader a = bare(NodeTypeLight), b = bare(NodeTypeLight), c = bare(NodeTypeLight);
    NodeHeader *kids[3];
    void *engines;
    Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    if (camera == NULL) {
        printf("FAIL replaced: out of memory\n");
        ++failures;
        return;
    }
    AttachChildToNode(&camera->node, &a);
    AttachChildToNode(&camera->node, &b);
    engines = camera->node.children;
    /* The client turns the order round in an array of its own and frees the engine's. */
    kids[0] = &b;
    kids[1] = &a;
    give_children(&camera->node, kids, 2);
    FreeMemory(engines);
    expect(AttachChildToNode(&camera->node, &c) == 1, "replaced: a third attached");
    kids[2] = &c;
    expect(holds(&camera->node, kids, 3), "replaced: the third follows the client's two");
    DetachChildFromNode(&camera->node, &a);
    kids[1] = &c;
    expect(holds(&camera->node, kids, 2), "replaced: the others keep their order");
    DeleteCamera(camera);
    expect(b.parent == NULL && c.parent == NULL, "replaced: the camera's children are left alone");
}

int main(void) {
    setvbuf(stdout, NULL, _IONBF, 0);
    client_array_of_one_detached();
    client_array_of_two_grown();
    client_array_of_three_emptied();
    client_arrays_freed_with_their_records();
    engine_array_replaced();
    if (failures != 0) return 1;
    printf("client children arrays: all cases passed\n");
    return 0;
}
