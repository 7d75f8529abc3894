// The one place where the four host builds differ: KIRO_HOST_VERSION (3 to 6) names the host release.
#pragma once

#include <cstdint>

#include <maxapi.h>

#ifndef KIRO_HOST_VERSION
#error "KIRO_HOST_VERSION must name the host release (3 to 6)"
#endif

namespace host_variant {

static_assert(KIRO_HOST_VERSION >= 3 && KIRO_HOST_VERSION <= 6, "host releases 3 to 6 are built");
constexpr bool Host3Variant = KIRO_HOST_VERSION == 3;

// Code compiled once for every later host (the tests' shared objects) sees only what those hosts have in
// common: the release and what differs between releases 4 to 6 are left out, so that using them fails.
#ifndef KIRO_LATER_HOSTS_SHARE_THE_CODE
constexpr int Version = KIRO_HOST_VERSION;
constexpr bool Host4Variant = Version == 4;
constexpr bool Host5Variant = Version == 5;
constexpr bool Host6Variant = Version == 6;

// The version word LibVersion reports: release in the high 16 bits, interface number in bits 8 to 15.
constexpr uint32_t LibVersionWord = Host3Variant ? 0x0C1C0700u : Host4Variant ? 0x10680800u : 0x13880800u;
#endif

// Host 3 has no rollup categories.
constexpr bool RollupHasCategory = !Host3Variant;
constexpr int RollupCategory = 4000;

#ifndef KIRO_LATER_HOSTS_SHARE_THE_CODE
// Hosts 3 and 4 report table indices outside a table to the host's assertion routine.
constexpr bool AssertTableIndices = Host3Variant || Host4Variant;
#endif

// Host 3 has no bone object; the bone helper object is a bone in every host.
constexpr bool HasBoneObject = !Host3Variant;

// Skin weights come from the Physique modifier in every build, and from the Skin modifier after host 3.
constexpr bool SkinModifierRecognised = !Host3Variant;

// Adds a rollup page to the host's command panel, with the standard category where the host has them.
inline HWND AddRollupPage(Interface *ip, HINSTANCE instance, int dialog, DLGPROC procedure, const char *title) {
    MCHAR *titleText = const_cast<MCHAR *>(title);
#if KIRO_HOST_VERSION >= 4
    return ip->AddRollupPage(instance, MAKEINTRESOURCEA(dialog), procedure, titleText, 0, 0, RollupCategory);
#else
    return ip->AddRollupPage(instance, MAKEINTRESOURCEA(dialog), procedure, titleText, 0, 0);
#endif
}

}  // namespace host_variant
