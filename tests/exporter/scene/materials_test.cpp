// Material and texture records: multi-materials, marking by face, and texture deduplication.
#include <string>
#include <vector>

#include "walk_fixture.h"

// The multi-material is opened up into its slots and gets no record of its own, hence the index
// -1. The holder is a dummy without faces, which shows that recording a material does not depend
// on a face using it.
TEST_F(WalkTest, MultiMaterialsContributeTheirSubMaterialsButNotEmptySlots) {
    Mtl *a = scene.AddMaterial("A");
    Mtl *b = scene.AddMaterial("B");
    Mtl *multi = scene.AddMultiMaterial("Multi", {a, b, nullptr});
    scene.AddDummy("Holder").WithMaterial(multi);
    Record();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FindRecordIndex(utility.materials, multi), -1);
    // The return value tells whether a record was added: a material already in the table and a
    // null one both give 0.
    EXPECT_EQ(utility.AddMaterialRecord(utility.materials, a), 0) << "already recorded";
    EXPECT_EQ(utility.AddMaterialRecord(utility.materials, nullptr), 0);
    // Recording leaves the file index at -1, so a table index must not be taken for a file index.
    for (int i = 0; i < utility.GetMaterialCount(); ++i) EXPECT_EQ(GetMaterialFileIndex(utility.materials, i), -1);
}

// The one face has id 5 and the material has two slots: 5 modulo 2 is 1, so B is marked used while
// A is merely exported.
TEST_F(WalkTest, FacesMarkTheSubMaterialAtTheirIdModuloTheSlots) {
    Mtl *a = scene.AddMaterial("A");
    Mtl *b = scene.AddMaterial("B");
    Mtl *twoSlots = scene.AddMultiMaterial("Two", {a, b});
    scene.AddMesh("Box01", 3, 1, {5}).WithMaterial(twoSlots);
    Record();
    EXPECT_EQ(MaterialFlags(a), NODE_EXPORT);
    EXPECT_EQ(MaterialFlags(b), NODE_EXPORT | MAT_USED);
}

// Ids 1 and 3 both fall on slot 1 of 2, which is empty. The walk must get past the null slot
// without marking A in its place.
TEST_F(WalkTest, AFaceOnAnEmptySlotMarksNothing) {
    Mtl *a = scene.AddMaterial("A");
    Mtl *withGap = scene.AddMultiMaterial("Gap", {a, nullptr});
    scene.AddMesh("Box01", 3, 2, {1, 3}).WithMaterial(withGap);
    Record();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(MaterialFlags(a), NODE_EXPORT);
}

// Expansion goes one level deep: Inner is recorded as it stands and Inner1 does not appear. Face
// id 0 selects slot 0, so the used mark lands on Inner itself.
TEST_F(WalkTest, AMultiMaterialInsideAMultiMaterialIsRecordedAsPlain) {
    Mtl *inner1 = scene.AddMaterial("Inner1");
    Mtl *inner = scene.AddMultiMaterial("Inner", {inner1});
    Mtl *plain = scene.AddMaterial("Plain");
    Mtl *outer = scene.AddMultiMaterial("Outer", {inner, plain});
    scene.AddMesh("Box01", 3, 1, {0}).WithMaterial(outer);
    Record();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Inner", "Plain"}));
    EXPECT_EQ(MaterialFlags(inner), NODE_EXPORT | MAT_USED);
}

TEST_F(WalkTest, AMaterialSharedByNodesHasOneRecord) {
    Mtl *wood = scene.AddMaterial("Wood");
    scene.AddMesh("Box01").WithMaterial(wood);
    scene.AddMesh("Box02").WithMaterial(wood);
    // The scene root carries the material as well, which must not add a second record.
    scene.Root()->SetMtl(wood);
    Record();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Wood"}));
}

TEST_F(WalkTest, TextureRecordsAreSharedByMapOrByFileNameAndKind) {
    struct Use {
        const char *file;
        uint32_t kind;
        // The result is 1 whether the call made a record or found one to share, and 0 for a map
        // that yields no file name. The number of records is therefore checked apart, through the
        // names.
        int result;
    };
    struct Case {
        const char *what;
        std::vector<Use> uses;
        std::vector<std::string> recorded;
    };
    const std::vector<Case> cases = {
        {"one file as the diffuse map of two materials",
         {{"C:\\maps\\wood.bmp", MAP_DIFFUSE, 1}, {"C:\\maps\\wood.bmp", MAP_DIFFUSE, 1}},
         {"wood.bmp"}},
        {"one file as diffuse and as opacity map",
         {{"C:\\maps\\wood.bmp", MAP_DIFFUSE, 1}, {"C:\\maps\\wood.bmp", MAP_OPACITY, 1}},
         {"wood.bmp", "wood.bmp"}},
        {"one path in another letter case",
         {{"C:\\maps\\Wood.bmp", MAP_DIFFUSE, 1}, {"c:\\MAPS\\WOOD.BMP", MAP_DIFFUSE, 1}},
         {"Wood.bmp"}},
        // Two files of one name are two images: one record would publish one of them for both.
        {"the same name in another folder",
         {{"C:\\maps\\Wood.bmp", MAP_DIFFUSE, 1}, {"D:\\other\\WOOD.BMP", MAP_DIFFUSE, 1}},
         {"Wood.bmp", "WOOD.BMP"}},
        {"a map without a file name", {{"", MAP_DIFFUSE, 0}, {"C:\\maps\\", MAP_DIFFUSE, 0}}, {}},
        {"control characters in the name", {{"C:\\maps\\a\x01.bmp", MAP_REFLECTION, 1}}, {"a_.bmp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the records of one case would be shared by the next, as several cases use
        // the same path.
        utility.FreeAllRecords();
        // Each use gets a bitmap of its own, so sharing can come about through the full path and
        // the kind alone. The path is compared without regard to letter case, and the record keeps
        // the spelling of its first use, without the folder.
        for (const Use &use : c.uses)
            EXPECT_EQ(utility.AddTextureRecord(utility.textures, scene.AddBitmap(use.file), use.kind), use.result);
        std::vector<std::string> names;
        for (int i = 0; i < utility.GetTextureCount(); ++i) names.push_back(utility.GetTextureRecord(i)->fileName);
        EXPECT_EQ(names, c.recorded);
    }
}

// A map already in the table is matched by its pointer before its kind counts. The second call
// returns 1 yet adds nothing, whereas two bitmaps of one file with different kinds get two
// records.
TEST_F(WalkTest, TheSameMapIsFoundWhateverItsKind) {
    BitmapTex *map = scene.AddBitmap("C:\\maps\\wood.bmp");
    EXPECT_EQ(utility.AddTextureRecord(utility.textures, map, MAP_DIFFUSE), 1);
    EXPECT_EQ(utility.AddTextureRecord(utility.textures, map, MAP_OPACITY), 1);
    EXPECT_EQ(utility.GetTextureCount(), 1);
    EXPECT_EQ(FindTextureIndex(utility.textures, map, MAP_REFLECTION), 0);
    EXPECT_EQ(utility.AddTextureRecord(utility.textures, nullptr, MAP_DIFFUSE), 0);
    EXPECT_STREQ(utility.GetTextureMapName(0), "wood.bmp");
    // An index past the last record gives an empty string, not null.
    EXPECT_STREQ(utility.GetTextureMapName(1), "");
}

// Each preference bit is tried alone and then both together. The dither bit has no effect on an
// opacity map, while the diffuse and reflection maps take it.
TEST_F(WalkTest, TextureFlagsFollowTheStoragePreferences) {
    struct Case {
        uint32_t preferences;
        uint32_t kind;
        uint32_t flags;
    };
    const Case cases[] = {
        {0, MAP_DIFFUSE, MAP_DIFFUSE | NODE_EXPORT},
        {0x10000000, MAP_DIFFUSE, MAP_DIFFUSE | NODE_EXPORT | TEX_STORE_IN_FILE},
        {0x20000000, MAP_DIFFUSE, MAP_DIFFUSE | NODE_EXPORT | TEX_DITHER},
        {0x20000000, MAP_OPACITY, MAP_OPACITY | NODE_EXPORT},
        {0x30000000, MAP_REFLECTION, MAP_REFLECTION | NODE_EXPORT | TEX_STORE_IN_FILE | TEX_DITHER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferences);
        // The cases use one file name, so a record left over from an earlier diffuse case would be
        // found again with its old flags.
        utility.FreeAllRecords();
        utility.context.preferences = c.preferences;
        ASSERT_EQ(utility.AddTextureRecord(utility.textures, scene.AddBitmap("C:\\m\\t.bmp"), c.kind), 1);
        EXPECT_EQ(utility.GetTextureRecord(0)->flags, c.flags);
    }
}
