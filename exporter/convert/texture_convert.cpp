// Preview images of bitmap maps, colour keying where diffuse and opacity maps meet, and TEX chunks.
#include "convert/texture_convert.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include <stdmat.h>

#include "engine_access.h"
#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "format/file_routines.h"
#include "scene/names.h"
#include "scene/records.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

namespace {

constexpr uint32_t kTexelColorKey = 0x80000000u;
constexpr uint32_t kMissingFile = 0xFFFFFFFFu;
constexpr int32_t kBorrowedSlot = 1;  // the slot reads the record's image and never frees it

const char kKeyingSkipped[] =
    "The opacity map is not taken into account: its image is not the size of the diffuse map's image.";

BitmapTex *BitmapOf(TextureRecord *record) {
    if (record == nullptr || record->map == nullptr || record->map->ClassID() != Class_ID(BMTEX_CLASS_ID, 0))
        return nullptr;
    return static_cast<BitmapTex *>(record->map);
}

// A zero-filled image of width x height texels with both size pairs filled; null when the size
// overflows or memory is short.
Texture *NewImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (w > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4) ||
        h > std::numeric_limits<size_t>::max() / (w * 4))
        return nullptr;
    auto *image = static_cast<Texture *>(AllocateMemory(sizeof(Texture)));
    if (image == nullptr) return nullptr;
    image->pixels = static_cast<uint32_t *>(AllocateMemory(w * h * 4));
    if (image->pixels == nullptr) {
        FreeMemory(image);
        return nullptr;
    }
    image->imageWidth = image->width = width;
    image->imageHeight = image->height = height;
    image->pitch = width * 4;
    return image;
}

// A 16-bit host channel as an 8-bit texel channel, rounded to nearest.
uint32_t ToByte(WORD channel) {
    return static_cast<uint32_t>(kiro_round_to_int(static_cast<float>(channel) * (1.0f / 65536.0f) * 255.0f));
}

Texture *ConvertBitmap(Bitmap *bitmap) {
    Texture *image = NewImage(bitmap->Width(), bitmap->Height());
    if (image == nullptr) return nullptr;
    const size_t width = static_cast<size_t>(image->width);
    auto *row = static_cast<BMM_Color_64 *>(AllocateMemory(width * sizeof(BMM_Color_64)));
    if (row == nullptr) {
        FreeMemory(image->pixels);
        FreeMemory(image);
        return nullptr;
    }
    for (int32_t y = 0; y < image->height; ++y) {
        bitmap->GetPixels(0, y, image->width, row);
        uint32_t *out = image->pixels + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x)
            out[x] = (ToByte(row[x].r) << 16) | (ToByte(row[x].g) << 8) | ToByte(row[x].b);
    }
    FreeMemory(row);
    return image;
}

// The length of the image file, -1 when it cannot be opened. The handle is closed again: it is not
// shared, and the file is opened once more when a scene embeds it.
int32_t MeasureFile(const char *path) {
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const DWORD size = FileSize(file);
    FileClose(file);
    if (size == INVALID_FILE_SIZE || size > static_cast<DWORD>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int32_t>(size);
}

MaterialRecord *RecordOfEngineMaterial(const Material *material) {
    Tab<MaterialRecord *> &table = theExporterUtility.materials;
    for (int i = 0; i < table.Count(); ++i)
        if (table[i]->engineMaterial == material) return table[i];
    return nullptr;
}

// A keyed image the record no longer names: freed now when no material of the preview binds it, else
// kept with the record until the records go (after the scenes), so that it is neither lost nor freed
// under a material that still draws with it.
void RetireKeyedImage(TextureRecord *record, Texture *image) {
    bool bound = false;
    if (Scene *scene = theExportContext->mainScene) {
        for (int32_t i = 0; i < scene->materials.count && !bound; ++i) {
            const auto *material = static_cast<const Material *>(scene->materials.items[i]);
            for (const TextureSlot &slot : material->slots) bound = bound || slot.texture == image;
        }
    }
    if (!bound) {
        FreeMemory(image->pixels);
        FreeMemory(image);
        return;
    }
    // Short of memory the list cannot take it: the image then stays bound and unowned, a leak rather
    // than a slot that points at freed texels.
    AddListElement(&record->retiredKeyedImages, image);
}

// Where a diffuse and an opacity image meet: the keyed image goes into slot 1 alone. Images of
// different sizes cannot be combined texel by texel; the diffuse image is kept alone and the material
// says why in its log.
void KeyMaterial(Material *material, TextureRecord *record, Texture *diffuse, Texture *opacity) {
    SetMaterialTexture(material, 0, nullptr, kBorrowedSlot);
    SetMaterialTexture(material, 1, nullptr, kBorrowedSlot);
    if (diffuse->width != opacity->width || diffuse->height != opacity->height) {
        SetMaterialTexture(material, 0, diffuse, kBorrowedSlot);
        if (MaterialRecord *owner = RecordOfEngineMaterial(material)) AddLogEntry(&owner->log, kKeyingSkipped);
        return;
    }
    Texture *keyed = CreateColorKeyedTexture(record, diffuse->pixels, opacity->pixels, diffuse->width, diffuse->height);
    if (keyed == nullptr) {
        SetMaterialTexture(material, 0, diffuse, kBorrowedSlot);
        return;
    }
    // Materials that share both maps share one keyed image, so the record's one keyed image serves
    // them all.
    Texture *earlier = record->keyedImage;
    if (earlier != nullptr && earlier->width == keyed->width && earlier->height == keyed->height &&
        std::memcmp(earlier->pixels, keyed->pixels,
                    static_cast<size_t>(keyed->pitch) * static_cast<size_t>(keyed->height)) == 0) {
        FreeMemory(keyed->pixels);
        FreeMemory(keyed);
        keyed = earlier;
    }
    SetMaterialTexture(material, 1, keyed, kBorrowedSlot);
    if (earlier != nullptr && earlier != keyed && earlier != record->image) RetireKeyedImage(record, earlier);
    record->keyedImage = keyed;
}

int32_t ExportPreviewTexture(TextureRecord *record, int32_t index) {
    BitmapTex *map = BitmapOf(record);
    Bitmap *bitmap = map != nullptr ? map->GetBitmap(theExporterUtility.GetExportTime()) : nullptr;
    if (bitmap == nullptr) return 1;
    record->fileSize = MeasureFile(map->GetMapName());
    Texture *image = ConvertBitmap(bitmap);
    if (image == nullptr) return 1;
    record->image = image;

    Scene *scene = theExportContext->mainScene;
    if (scene == nullptr) return 1;
    const uint32_t n = static_cast<uint32_t>(index) + 1;
    const uint32_t kind = record->flags & MAP_KIND_MASK;
    for (int32_t i = 0; i < scene->materials.count; ++i) {
        auto *material = static_cast<Material *>(scene->materials.items[i]);
        const uint32_t word = material->clientWord;
        if (kind == MAP_DIFFUSE && (word & 0xFF) == n) {
            Texture *opacity = material->slots[1].texture;
            if (opacity != nullptr) KeyMaterial(material, record, image, opacity);
            else SetMaterialTexture(material, 0, image, kBorrowedSlot);
        } else if (kind == MAP_OPACITY && ((word >> 8) & 0xFF) == n) {
            Texture *diffuse = material->slots[0].texture;
            if (diffuse != nullptr) KeyMaterial(material, record, diffuse, image);
            else SetMaterialTexture(material, 1, image, kBorrowedSlot);
        } else if (kind == MAP_REFLECTION && ((word >> 16) & 0xFF) == n) {
            SetMaterialTexture(material, 2, image, kBorrowedSlot);
        }
    }
    return 1;
}

// Writes the file's bytes after its length; a file that cannot be opened is written as the length
// 0xFFFFFFFF alone. A read that comes up short writes the length of what was read, so the chunk
// always holds as many bytes as it says.
void EmbedFile(OutputFile &out, const char *path) {
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) {
        WriteU32(out, kMissingFile);
        return;
    }
    DWORD size = FileSize(file);
    if (size == INVALID_FILE_SIZE) size = 0;
    auto *bytes = static_cast<uint8_t *>(size > 0 ? AllocateMemory(size) : nullptr);
    DWORD total = 0;
    if (bytes != nullptr) {
        while (total < size) {
            const DWORD got = FileRead(file, bytes + total, size - total);
            if (got == 0) break;
            total += got;
        }
    }
    FileClose(file);
    WriteU32(out, total);
    if (total > 0) WriteBytes(out, bytes, total);
    FreeMemory(bytes);
}

int32_t WriteTextureChunk(TextureRecord *record, int32_t index) {
    BitmapTex *map = BitmapOf(record);
    if (map == nullptr) return 0;
    // The name form has one length byte: a longer name is cut to 255 characters so that the byte
    // and the bytes written agree.
    char name[256];
    std::snprintf(name, sizeof name, "%s", StripDirectory(map->GetMapName()));
    if (name[0] == '\0') return 0;
    if (map->GetBitmap(theExporterUtility.GetExportTime()) == nullptr) return 0;

    OutputFile &out = theExportContext->outputFile;
    const ChunkStart chunk = BeginChunk(out, Tag::TEX);
    WriteU32(out, record->flags & ~NODE_EXPORT);
    WriteU32(out, static_cast<uint32_t>(index) + 1);
    if (theExportContext->preferences & PREF_INSERT_TEXTURES) EmbedFile(out, map->GetMapName());
    else WriteName(out, name);
    EndChunk(out, chunk);
    record->flags &= ~TEX_USED;
    return 1;
}

}  // namespace

Texture *CreateColorKeyedTexture(TextureRecord *record, const uint32_t *color, const uint32_t *mask, int32_t width,
                                 int32_t height) {
    if (record == nullptr || record->image == nullptr || color == nullptr || mask == nullptr) return nullptr;
    Texture *keyed = NewImage(width, height);
    if (keyed == nullptr) return nullptr;
    keyed->pitch = record->image->pitch;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) keyed->pixels[i] = mask[i] == 0 ? kTexelColorKey : color[i];
    return keyed;
}

int32_t ExportTexture(TextureRecord *record, int32_t index, int32_t mode) {
    if (record == nullptr || theExportContext == nullptr) return mode == 1 ? 1 : 0;
    return mode == 1 ? ExportPreviewTexture(record, index) : WriteTextureChunk(record, index);
}

int32_t ExportTextures(int32_t mode) {
    ExporterUtility &utility = theExporterUtility;
    for (int i = 0; i < utility.textures.Count(); ++i) {
        TextureRecord *record = utility.textures[i];
        if ((record->flags & NODE_EXPORT) && ExportTexture(record, i, mode) == 1)
            CountChunk(utility.fileHeader, HDR_TEXTURE);
    }
    return 1;
}
