/* Kiro engine: materials, their texture slots and the client's texture images. */
#ifndef KIRO_MATERIAL_H
#define KIRO_MATERIAL_H

#include "kiro/types.h"

/* How a material's pixels are combined with the frame buffer, per channel. */
typedef enum AlphaMode {
    AlphaModeNone = 0,  /* the source replaces the destination */
    AlphaModeAdd = 1,   /* destination + source, saturating at 255 */
    AlphaModeBlend = 2, /* mixed by the material's alpha level */
    AlphaModeSub = 3    /* source - destination, clamped at 0 */
} AlphaMode;

/* Material flag bits that are not shared with the mesh flags (the shared ones are in kiro/mesh.h). */
enum MaterialFlags {
    MaterialFlagColorOp = 0x100,   /* textured faces use the colour-operation colour */
    MaterialFlagSpecular = 0x80000 /* specular highlight on */
};

/* Mode word of a texture slot. */
enum TextureSlotMode {
    TextureSlotCallerBits = 0xF,       /* the caller's mode bits, stored unchanged */
    TextureSlotSourceBound = 0x2,      /* texels are taken from the bound Texture at every draw */
    TextureSlotOwned = 0x8,            /* the slot owns its pixels and its Texture */
    TextureSlotModeMask = 0x30,        /* the texture mode, 16 or 32, stored and returned only */
    TextureSlotPowerOfTwo = 0x40000000 /* width and height are powers of two: the texture wraps */
};

/* Selectors of SetMaterialColor and GetMaterialColor. */
enum MaterialColorWhich {
    MaterialColorAmbient = 0,
    MaterialColorDiffuse = 1,
    MaterialColorEmissive = 2,
    MaterialColorSpecular = 3
};

/* An image of 32-bit 0x00RRGGBB texels made by a client (or by CreateCheckerTexture). */
struct Texture {
    uint32_t *pixels;   /* texels, row after row */
    int32_t imageWidth; /* size as the image's maker records it (CreateCheckerTexture writes both pairs) */
    int32_t imageHeight;
    int32_t pitch;            /* bytes from one row to the next */
    int32_t firstTexelOffset; /* byte offset of the first texel from pixels, read for source-bound slots */
    int32_t width;            /* size the engine binds and draws with */
    int32_t height;
    uint32_t clientSpace[16]; /* belongs to the client; the engine's own records leave it zero */
};

/* A material's binding of one texture, with what the triangle set-ups read. */
struct TextureSlot {
    uint32_t mode;    /* TextureSlotMode bits */
    uint32_t *pixels; /* texels of the bound texture */
    int32_t width;
    int32_t height;
    int32_t row;      /* with TextureSlotPowerOfTwo: log2 of the width; otherwise the row length in texels */
    Texture *texture; /* bound texture, null when the slot is empty */
};

/* How one polygon side is drawn. Colours are red, green, blue from 0 to 255 and a fourth component. */
struct Material {
    uint32_t flags; /* shade, cull, render and texture bits in the mesh-flag places, plus MaterialFlags */
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    float specularLevel;
    uint16_t alphaLevel;   /* 0 to 255 */
    uint16_t alphaMode;    /* AlphaMode */
    uint32_t clientWord;   /* the client's; the engine never sets or reads it */
    TextureSlot slots[3];  /* slot 2 is the environment map */
    uint32_t colorOpColor; /* 0x00RRGGBB used while MaterialFlagColorOp is set */
    char name[32];         /* terminated */
    QvObject *userObject;  /* client object; DeleteScene keeps a material that has one */
};

KIRO_BEGIN_DECLS

KIRO_API Material *CreateMaterial(const Material *templ);                                                                 /* copy of the template (zero without), named MaterialNN */
KIRO_API void DeleteMaterial(Material *material);                                                                         /* frees the record; null is ignored */
KIRO_API void SetMaterialQvObject(Material *material, QvObject *object);                                                  /* stores the user object */
KIRO_API QvObject *GetMaterialQvObject(Material *material);                                                               /* the user object */
KIRO_API int32_t SetMaterial(Mesh *mesh, Material *material, int32_t side, int32_t recursive);                            /* every polygon's side (0 front, 1 back, 2 both); 1 or 0 */
KIRO_API Material *GetMaterial(Mesh *mesh, int32_t side);                                                                 /* the first polygon's material of that side */
KIRO_API Material *GetMaterialByName(Mesh *mesh, const char *name);                                                       /* first polygon material with that name */
KIRO_API int32_t SetFaceMaterial(Mesh *mesh, int32_t index, Material *material, int32_t quad, int32_t side);              /* one polygon (two for a quad) */
KIRO_API Material *GetFaceMaterial(Mesh *mesh, int32_t index, int32_t side);                                              /* the polygon's material of that side */
KIRO_API void RemoveMaterialFromMesh(Material *material, Mesh *mesh);                                                     /* sides holding it get the default material */
KIRO_API TextureSlot *SetMaterialTexture(Material *material, uint32_t slot, Texture *texture, int32_t mode);              /* binds slot 0 to 2; null for another slot */
KIRO_API TextureSlot *GetMaterialTexture(Material *material, uint32_t slot);                                              /* the slot, null above 2 */
KIRO_API void SetMaterialTextureMode(Material *material, uint32_t slot, uint32_t mode);                                   /* texture mode 16 or 32 */
KIRO_API uint32_t GetMaterialTextureMode(Material *material, uint32_t slot);                                              /* the texture mode, 0 for a bad slot */
KIRO_API TextureSlot *RemoveTextureFromMaterial(Texture *texture, Material *material);                                    /* clears the one bound slot holding it; else null */
KIRO_API TextureSlot *SetTexture(Mesh *mesh, Texture *texture, int32_t which);                                            /* binds to the default material's slot 0 (which 0) or 1 */
KIRO_API void SetMaterialColor(Material *material, uint32_t which, float red, float green, float blue);                   /* clamped to 0..255 */
KIRO_API float *GetMaterialColor(Material *material, uint32_t which);                                                     /* the four floats of that colour, null for a bad selector */
KIRO_API void SetMaterialColorOp(Material *material, uint32_t color, int32_t on);                                         /* colour-operation colour and switch */
KIRO_API void SetMaterialShininess(Material *material, float shininess);                                                  /* 0 switches the highlight off */
KIRO_API float GetMaterialShininess(Material *material);                                                                  /* the shininess */
KIRO_API void SetMaterialSpecularLevel(Material *material, float level);                                                  /* 0 switches the highlight off */
KIRO_API float GetMaterialSpecularLevel(Material *material);                                                              /* the specular level */
KIRO_API void SetMaterialAlphaLevel(Material *material, int32_t level);                                                   /* clamped to 0..255 */
KIRO_API int32_t GetMaterialAlphaLevel(Material *material);                                                               /* the alpha level */
KIRO_API void SetMaterialAlphaMode(Material *material, uint32_t mode);                                                    /* AlphaMode; above 3 gives None */
KIRO_API uint32_t GetMaterialAlphaMode(Material *material);                                                               /* the AlphaMode */
KIRO_API void SetMaterialRenderMode(Material *material, int32_t mode);                                                    /* render-mode bits and antialiased wire */
KIRO_API uint32_t GetMaterialRenderMode(Material *material);                                                              /* flags & 0x700040 */
KIRO_API void SetMaterialShadeMode(Material *material, uint32_t mode);                                                    /* shade bits, when mode & 7 is not 0 */
KIRO_API uint32_t GetMaterialShadeMode(Material *material);                                                               /* flags & 7 */
KIRO_API void SetMaterialCullMode(Material *material, uint32_t mode);                                                     /* cull bits, when mode & 0x38 is not 0 */
KIRO_API uint32_t GetMaterialCullMode(Material *material);                                                                /* flags & 0x38 */
KIRO_API char *SetMaterialName(Material *material, const char *name);                                                     /* copies at most 31 characters; the stored name */
KIRO_API Texture *CreateCheckerTexture(int32_t width, int32_t height, int32_t squares, uint32_t colorA, uint32_t colorB); /* checker image */

KIRO_END_DECLS

#endif /* KIRO_MATERIAL_H */
