// Processor identification on made-up processors: the CPUID source is replaced by a table of leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "core/cpuid.h"
#include "core/forced_cpu_features.h"
#include "core/memory_routines.h"
#include "kiro/processor.h"

namespace {

// Shared by the fixture's tests and read through ReadFakeLeaf. Install empties and refills it, so
// nothing carries over from one processor to the next; a test may also overwrite single leaves
// afterwards.
std::map<uint32_t, CpuidResult> fakeLeaves;
// Counts up across tests without being zeroed, so compare two readings of it instead of expecting
// an absolute value.
int fakeReads = 0;

CpuidResult ReadFakeLeaf(uint32_t leaf) {
    ++fakeReads;
    const auto found = fakeLeaves.find(leaf);
    // A leaf missing from the table yields a value-initialised result; find is used because
    // operator[] would insert an entry for every leaf asked about.
    return found != fakeLeaves.end() ? found->second : CpuidResult{};
}

// Packs four characters the way a CPUID register holds them: on little-endian x86, "Genu" becomes
// 0x756E6547. The pointer must have four readable bytes but needs no terminator or alignment.
uint32_t Word(const char *text) {
    uint32_t w;
    std::memcpy(&w, text, 4);
    return w;
}

// The tests fill this by position (vendor, maxLeaf, family, model, brand), so reordering these
// members would silently change the cases. The register words are set by name afterwards.
struct FakeProcessor {
    const char *vendor;  // 12 characters
    // Install stores leaf 1 even when this is 0, so a case with 0 shows that detection obeys the
    // reported limit and not merely that the leaf is absent.
    uint32_t maxLeaf = 1;
    uint32_t family = 0, model = 0;
    const char *brand = nullptr;  // up to 48 characters, or none
    uint32_t edx1 = 0, ecx1 = 0, ebx1 = 0, extendedEdx = 0;
};

void Install(const FakeProcessor &p) {
    fakeLeaves.clear();
    // Results are listed as EAX, EBX, ECX, EDX, but the vendor text runs through EBX, EDX, ECX,
    // hence offset 8 before offset 4: "GenuineIntel" is stored as "Genu", "ntel", "ineI".
    fakeLeaves[0] = {p.maxLeaf, Word(p.vendor), Word(p.vendor + 8), Word(p.vendor + 4)};
    // Family sits in bits 8 to 11 and model in bits 4 to 7, above a fixed stepping of 3: family 6,
    // model 9 gives 0x693. Both must stay within 0 to 15, since a larger model would spill into
    // the family.
    fakeLeaves[1] = {(p.family << 8) | (p.model << 4) | 0x3, p.ebx1, p.ecx1, p.edx1};
    fakeLeaves[0x80000001] = {0, 0, 0, p.extendedEdx};
    if (p.brand != nullptr) {
        char padded[48] = {};
        // The zero fill pads short brands. A 48-character brand fills the buffer with no
        // terminator, and anything longer would write past its end.
        std::memcpy(padded, p.brand, std::strlen(p.brand));
        fakeLeaves[0x80000000] = {0x80000004, 0, 0, 0};
        for (uint32_t piece = 0; piece < 3; ++piece) {
            const char *b = padded + 16 * piece;
            fakeLeaves[0x80000002 + piece] = {Word(b), Word(b + 4), Word(b + 8), Word(b + 12)};
        }
    } else {
        // Stops the extended range just before the brand leaves, so the feature word in 0x80000001
        // stays reachable while no brand is offered.
        fakeLeaves[0x80000000] = {0x80000001, 0, 0, 0};
    }
}

class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetCpuidSource(ReadFakeLeaf);
        ResetProcessorDetection();
    }
    void TearDown() override {
        SetCpuidSource(previous_);
        // Must follow the restored source, otherwise the next detection could still read the fake
        // leaves.
        ResetProcessorDetection();  // the real processor again for later tests
    }
    // Switches processor, as often as a test likes. The reset drops the result cached for the
    // previous one.
    void Use(const FakeProcessor &p) {
        Install(p);
        ResetProcessorDetection();
    }

private:
    CpuidSource previous_ = nullptr;
};

struct IdentityCase {
    FakeProcessor processor;
    int32_t type;
    const char *name;
};

// The rows sit on the edges of each range, such as AMD family 5 changing type at models 4, 8 and
// 9. A brand replaces the Intel model name with its leading spaces removed, AMD keeps those
// spaces, and Cyrix and VIA ignore the brand.
TEST_F(ProcessorTest, VendorsFamiliesAndModels) {
    const IdentityCase cases[] = {
        {{"GenuineIntel", 1, 4, 0}, 0x110, "486"},
        {{"GenuineIntel", 1, 5, 2}, 0x110, "Pentium"},
        {{"GenuineIntel", 1, 6, 1}, 0x116, "Pentium Pro"},
        {{"GenuineIntel", 1, 6, 3}, 0x117, "Pentium II, model 3"},
        {{"GenuineIntel", 1, 6, 5}, 0x118, "Pentium III"},
        {{"GenuineIntel", 1, 6, 7}, 0x118, "Pentium III"},
        {{"GenuineIntel", 1, 6, 8}, 0x118, "Pentium III"},
        {{"GenuineIntel", 1, 6, 11}, 0x118, "Pentium III"},
        {{"GenuineIntel", 1, 6, 9}, 0x118, "Pentium M"},
        {{"GenuineIntel", 1, 6, 10}, 0x118, "Pentium III Xeon"},
        {{"GenuineIntel", 1, 6, 6}, 0x110, "Unknown processor"},
        {{"GenuineIntel", 1, 6, 14}, 0x110, "Unknown processor"},
        {{"GenuineIntel", 1, 15, 2}, 0x119, "Pentium IV"},
        {{"GenuineIntel", 1, 7, 0}, 0x110, "Unknown processor"},
        {{"GenuineIntel", 1, 6, 9, "   Intel(R) Pentium(R) M processor 1.60GHz"},
         0x118,
         "Intel(R) Pentium(R) M processor 1.60GHz"},
        {{"AuthenticAMD", 1, 5, 0}, 0x135, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 3}, 0x135, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 4}, 0x136, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 7}, 0x136, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 8}, 0x137, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 9}, 0x138, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 5, 15}, 0x138, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 6, 2}, 0x139, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 15, 0}, 0x130, "Unknown AMD processor"},
        {{"AuthenticAMD", 1, 6, 4, "  AMD Athlon(tm) Processor"}, 0x139, "  AMD Athlon(tm) Processor"},
        {{"CyrixInstead", 1, 5, 4, "Cyrix brand"}, 0x150, "Cyrix processor"},
        {{"CentaurHauls", 1, 6, 7, "VIA brand"}, 0x100, "VIA processor"},
        {{"NexGenDriven", 1, 5, 0}, 0x100, "NexGen processor"},
        {{"RiseRiseRise", 1, 5, 0}, 0x100, "Rise processor"},
        {{"GenuineTMx86", 1, 5, 4}, 0x100, "Transmeta processor"},
        {{"UMC UMC UMC ", 1, 4, 1}, 0x100, "UMC processor"},
        {{"SomeoneElse!", 1, 6, 1}, 0x100, "Unknown processor"},
        {{"genuineintel", 1, 6, 9}, 0x100, "Unknown processor"},                // the vendor text is compared exactly
        {{"GenuineIntel", 0, 6, 9, "Never read"}, 0x100, "Unknown processor"},  // no leaves beyond 0
    };
    for (const IdentityCase &c : cases) {
        Use(c.processor);
        EXPECT_EQ(ProcessorGetType(), c.type)
            << c.processor.vendor << " family " << c.processor.family << " model " << c.processor.model;
        EXPECT_STREQ(ProcessorGetName(), c.name)
            << c.processor.vendor << " family " << c.processor.family << " model " << c.processor.model;
    }
}

TEST_F(ProcessorTest, BrandPiecesEndAtTheirFirstZeroAndTheNameStaysWithin48Characters) {
    // Exactly three full pieces of 16 characters, so no zero marks the end and the name needs its
    // own terminator after character 48.
    Use({"GenuineIntel", 1, 6, 9, "0123456789abcdefGHIJKLMNOPQRSTUVwxyz0123456789AB"});
    EXPECT_STREQ(ProcessorGetName(), "0123456789abcdefGHIJKLMNOPQRSTUVwxyz0123456789AB");
    EXPECT_EQ(std::strlen(ProcessorGetName()), 48u);

    // A zero inside the first piece drops the rest of that piece only.
    fakeLeaves[0x80000002] = {Word("Kiro"), 0, Word("junk"), Word("junk")};
    fakeLeaves[0x80000003] = {Word(" CPU"), Word(" 2.0"), 0, 0};
    fakeLeaves[0x80000004] = {0, 0, 0, 0};
    // The leaves were edited directly, without Use, so the cached name has to be dropped by hand.
    // The pieces then join as "Kiro", " CPU 2.0" and nothing.
    ResetProcessorDetection();
    EXPECT_STREQ(ProcessorGetName(), "Kiro CPU 2.0");
}

TEST_F(ProcessorTest, DetectionRunsOnceUntilReset) {
    Use({"GenuineIntel", 1, 6, 9});
    ProcessorGetType();
    const int readsAfterFirst = fakeReads;
    ProcessorGetName();
    ProcessorGetFeatures(PROCESSOR_FEATURE_MMX);
    // The name and feature queries must be answered from what the first call stored, without
    // another CPUID read.
    EXPECT_EQ(fakeReads, readsAfterFirst);
}

TEST_F(ProcessorTest, FeatureBitsAreReturnedInPlace) {
    FakeProcessor intel{"GenuineIntel", 1, 6, 8};
    intel.edx1 = 0x800000 | 0x8000 | 0x2000000 | 0x4000000;
    intel.ebx1 = 0x11223344;
    intel.ecx1 = 0x55667788;
    // 0x400000 is the bit that counts as SSE on AMD. Setting it here shows that Intel ignores it,
    // as SSE below still returns 0x2000000 from leaf 1.
    intel.extendedEdx = 0x80000000u | 0x40000000u | 0x400000u;
    Use(intel);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_MMX), 0x800000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_CMOV), 0x8000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_SSE), 0x2000000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_3DNOW), 0x80000000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_SSE2), 0x4000000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_3DNOW_EXT), 0x40000000u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_LEAF1_EBX), 0x11223344u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_LEAF1_ECX), 0x55667788u);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_LEAF1_EDX), intel.edx1);
    // Ids that match no feature return 0, even on a processor with many bits set.
    EXPECT_EQ(ProcessorGetFeatures(0), 0u);
    EXPECT_EQ(ProcessorGetFeatures(7), 0u);
    EXPECT_EQ(ProcessorGetFeatures(0x1004), 0u);

    FakeProcessor bare{"GenuineIntel", 1, 6, 8};
    Use(bare);
    for (int32_t id = 1; id <= 6; ++id) EXPECT_EQ(ProcessorGetFeatures(id), 0u) << id;
}

TEST_F(ProcessorTest, SseOnAmdReadsTheExtendedMmxBit) {
    FakeProcessor amd{"AuthenticAMD", 1, 6, 2};
    amd.edx1 = 0x2000000;  // SSE in leaf 1 does not count on AMD
    Use(amd);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_SSE), 0u);
    amd.extendedEdx = 0x400000;
    // Install copies the values into the leaves, so a changed amd takes effect only after another
    // Use.
    Use(amd);
    EXPECT_EQ(ProcessorGetFeatures(PROCESSOR_FEATURE_SSE), 0x400000u);
}

TEST_F(ProcessorTest, MemoryDispatchFlagsFollowTheFeatures) {
    struct Case {
        FakeProcessor processor;
        uint32_t flags;
    };
    FakeProcessor none{"GenuineIntel", 1, 5, 2};
    FakeProcessor mmx = none;
    mmx.edx1 = 0x800000;
    FakeProcessor pentium3{"GenuineIntel", 1, 6, 8};
    pentium3.edx1 = 0x800000 | 0x2000000;
    FakeProcessor athlon{"AuthenticAMD", 1, 6, 2};
    athlon.edx1 = 0x800000 | 0x2000000;
    athlon.extendedEdx = 0x400000 | 0x40000000 | 0x80000000u;
    FakeProcessor k6{"AuthenticAMD", 1, 5, 8};
    k6.edx1 = 0x800000;
    k6.extendedEdx = 0x80000000u;  // plain 3DNow! selects nothing
    // MMX contributes 1 and SSE 2, so the Pentium III gives 3. The 4 appears only for the Athlon,
    // the one case with 0x40000000 set, making 7.
    const Case cases[] = {{none, 0}, {mmx, 1}, {pentium3, 3}, {athlon, 7}, {k6, 1}};
    for (const Case &c : cases) {
        Use(c.processor);
        ForcedCpuFeatures cleared(0);
        // Has to come after Use, because the flags are worked out from the processor installed at
        // that moment.
        InitMemoryDispatch();
        EXPECT_EQ(CpuFeatureFlags, c.flags) << c.processor.vendor << " family " << c.processor.family;
    }
}

// A plain TEST without the fixture, so the fake source is not installed and detection reads the
// machine running the tests.
TEST(ProcessorReal, TheRealProcessorIsDetectedConsistently) {
    const char *name = ProcessorGetName();
    // Asserted, not merely expected, because strlen below would dereference a null name.
    ASSERT_NE(name, nullptr);
    EXPECT_LE(std::strlen(name), 48u);
    EXPECT_GE(ProcessorGetType(), 0x100);
    // Every x86-64 processor has MMX and SSE2; the load-time dispatch saw the same.
    EXPECT_NE(ProcessorGetFeatures(PROCESSOR_FEATURE_MMX), 0u);
    EXPECT_NE(ProcessorGetFeatures(PROCESSOR_FEATURE_SSE2), 0u);
    // InitMemoryDispatch is not called here, so this relies on earlier tests leaving
    // CpuFeatureFlags as it was at load time.
    EXPECT_NE(CpuFeatureFlags & CpuFeatureWide64, 0u);
}

}  // namespace
