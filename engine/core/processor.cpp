// Processor identification: one CPUID walk, then a type code, a name and feature bits.
#include <cstring>

#include "core/cpuid.h"
#include "core/memory_routines.h"
#include "kiro/processor.h"

namespace {

// Identifies the processor once and answers type, name and feature queries from one shared record
// that the first query fills. Detection matches the vendor text of leaf 0 against a table, then
// picks type and name from the family and model bits of leaf 1, preferring the brand string for
// Intel and AMD. Clearing the record makes the next query detect again, so each getter calls
// EnsureDetected before it reads.
constexpr uint32_t kNameCapacity = 48;
constexpr uint32_t kBrandLeafFirst = 0x80000002;
constexpr uint32_t kBrandLeafLast = 0x80000004;

struct Detection {
    // Set at the start of Detect, so that its early returns count as finished too and later
    // queries do not repeat the walk.
    int32_t done;
    int32_t type;
    // Room for three brand leaves of 16 bytes each, 3 * 16 = 48, and a terminator.
    char name[kNameCapacity + 1];
    CpuidResult leaf1;
    CpuidResult extended1;  // leaf 0x80000001
};

// Zero-initialised at load; InitMemoryDispatch may query it before any dynamic initialiser runs.
Detection detection;

enum class Vendor { Intel, Amd, Other };

struct VendorEntry {
    const char text[13];
    Vendor vendor;
    int32_t type;
    const char *name;
};

constexpr VendorEntry kVendors[] = {
    {"GenuineIntel", Vendor::Intel, PROCESSOR_TYPE_INTEL, "Unknown processor"},
    {"AuthenticAMD", Vendor::Amd, PROCESSOR_TYPE_AMD, "Unknown AMD processor"},
    {"CyrixInstead", Vendor::Other, PROCESSOR_TYPE_CYRIX, "Cyrix processor"},
    {"CentaurHauls", Vendor::Other, PROCESSOR_TYPE_UNKNOWN, "VIA processor"},
    {"NexGenDriven", Vendor::Other, PROCESSOR_TYPE_UNKNOWN, "NexGen processor"},
    {"RiseRiseRise", Vendor::Other, PROCESSOR_TYPE_UNKNOWN, "Rise processor"},
    {"GenuineTMx86", Vendor::Other, PROCESSOR_TYPE_UNKNOWN, "Transmeta processor"},
    {"UMC UMC UMC ", Vendor::Other, PROCESSOR_TYPE_UNKNOWN, "UMC processor"},
};

struct Model {
    int32_t type;
    const char *name;
};

// Bits 8 to 11: 0x6B1 gives family 6 and, through ModelOf, model 11, which IntelModel names
// Pentium III.
uint32_t FamilyOf(uint32_t eax) { return (eax >> 8) & 0xF; }
uint32_t ModelOf(uint32_t eax) { return (eax >> 4) & 0xF; }

Model IntelModel(uint32_t family, uint32_t model) {
    switch (family) {
    case 4: return {PROCESSOR_TYPE_INTEL, "486"};
    case 5: return {PROCESSOR_TYPE_INTEL, "Pentium"};
    case 15: return {PROCESSOR_TYPE_PENTIUM_IV, "Pentium IV"};
    case 6:
        switch (model) {
        case 1: return {PROCESSOR_TYPE_PENTIUM_PRO, "Pentium Pro"};
        case 3: return {PROCESSOR_TYPE_PENTIUM_II, "Pentium II, model 3"};
        case 5:
        case 7:
        case 8:
        case 11: return {PROCESSOR_TYPE_PENTIUM_III, "Pentium III"};
        case 9: return {PROCESSOR_TYPE_PENTIUM_III, "Pentium M"};
        case 10: return {PROCESSOR_TYPE_PENTIUM_III, "Pentium III Xeon"};
        default: return {PROCESSOR_TYPE_INTEL, "Unknown processor"};
        }
    default: return {PROCESSOR_TYPE_INTEL, "Unknown processor"};
    }
}

int32_t AmdType(uint32_t family, uint32_t model) {
    if (family == 5) {
        if (model <= 3) return 0x135;
        if (model <= 7) return 0x136;
        if (model == 8) return 0x137;
        return 0x138;
    }
    if (family == 6) return 0x139;
    return PROCESSOR_TYPE_AMD;
}

// strncpy writes no terminator when text fills all 48 bytes, hence the explicit zero; shorter text
// is padded with zeros, so nothing of an earlier name survives.
void SetName(const char *text) {
    std::strncpy(detection.name, text, kNameCapacity);
    detection.name[kNameCapacity] = '\0';
}

// The brand string of leaves 0x80000002 to 0x80000004, when the processor has them: each 16-byte
// piece is appended up to its first zero byte.
bool ReadBrandString(bool skipLeadingSpaces) {
    // Leaf 0x80000000 reports the highest extended leaf in eax. Returning here leaves the name as
    // it was, which the AMD branch of Detect relies on.
    if (ReadCpuid(0x80000000).eax < kBrandLeafLast) return false;
    char brand[kNameCapacity + 1] = {};
    uint32_t length = 0;
    for (uint32_t leaf = kBrandLeafFirst; leaf <= kBrandLeafLast; ++leaf) {
        const CpuidResult r = ReadCpuid(leaf);
        const uint32_t words[4] = {r.eax, r.ebx, r.ecx, r.edx};
        char piece[16];
        std::memcpy(piece, words, sizeof piece);
        for (char c : piece) {
            if (c == '\0') break;
            brand[length++] = c;
        }
    }
    const char *start = brand;
    if (skipLeadingSpaces) {
        while (*start == ' ') ++start;
    }
    SetName(start);
    return true;
}

void Detect() {
    detection = Detection{};
    detection.done = 1;
    detection.type = PROCESSOR_TYPE_UNKNOWN;
    SetName("Unknown processor");

    const CpuidResult leaf0 = ReadCpuid(0);
    char vendor[12];
    // The vendor text lies in ebx, edx, ecx, in that order: "Genu", "ineI", "ntel".
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    // With 0 as the highest basic leaf there is no leaf 1 to read, so type and name stay unknown
    // and the feature words stay zero.
    if (leaf0.eax == 0) return;

    detection.leaf1 = ReadCpuid(1);
    detection.extended1 = ReadCpuid(0x80000001);

    const VendorEntry *match = nullptr;
    for (const VendorEntry &entry : kVendors) {
        if (CompareMemoryBytes(vendor, entry.text, 12) == 0) {
            match = &entry;
            break;
        }
    }
    // An unlisted vendor keeps the unknown type and name, but its feature words are already stored
    // and can be queried.
    if (match == nullptr) return;

    const uint32_t family = FamilyOf(detection.leaf1.eax);
    const uint32_t model = ModelOf(detection.leaf1.eax);
    switch (match->vendor) {
    case Vendor::Intel: {
        const Model m = IntelModel(family, model);
        detection.type = m.type;
        if (!ReadBrandString(true)) SetName(m.name);
        break;
    }
    case Vendor::Amd:
        detection.type = AmdType(family, model);
        SetName(match->name);
        ReadBrandString(false);
        break;
    case Vendor::Other:
        detection.type = match->type;
        SetName(match->name);
        break;
    }
}

void EnsureDetected() {
    if (!detection.done) Detect();
}

bool IsAmdType(int32_t type) { return type >= 0x130 && type <= 0x14F; }

}  // namespace

void ResetProcessorDetection() { detection = Detection{}; }

extern "C" {

KIRO_API int32_t ProcessorGetType(void) {
    EnsureDetected();
    return detection.type;
}

// The pointer leads into the shared record: callers must not free it, and its text changes when
// detection is reset.
KIRO_API const char *ProcessorGetName(void) {
    EnsureDetected();
    return detection.name;
}

// Feature bits come back masked in place, not as 0 or 1, so a present CMOV reads 0x8000 and
// callers test for nonzero. The LEAF1 cases return a whole register.
KIRO_API uint32_t ProcessorGetFeatures(int32_t feature) {
    EnsureDetected();
    const uint32_t edx1 = detection.leaf1.edx;
    const uint32_t extendedEdx = detection.extended1.edx;
    switch (feature) {
    case PROCESSOR_FEATURE_MMX: return edx1 & 0x800000u;
    case PROCESSOR_FEATURE_CMOV: return edx1 & 0x8000u;
    // AMD types take this from bit 22 of the extended word, all others from bit 25 of leaf 1.
    case PROCESSOR_FEATURE_SSE: return IsAmdType(detection.type) ? extendedEdx & 0x400000u : edx1 & 0x2000000u;
    case PROCESSOR_FEATURE_3DNOW: return extendedEdx & 0x80000000u;
    case PROCESSOR_FEATURE_SSE2: return edx1 & 0x4000000u;
    case PROCESSOR_FEATURE_3DNOW_EXT: return extendedEdx & 0x40000000u;
    case PROCESSOR_FEATURE_LEAF1_EBX: return detection.leaf1.ebx;
    case PROCESSOR_FEATURE_LEAF1_ECX: return detection.leaf1.ecx;
    case PROCESSOR_FEATURE_LEAF1_EDX: return detection.leaf1.edx;
    default: return 0;
    }
}
}
