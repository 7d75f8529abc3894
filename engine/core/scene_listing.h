// Which scenes list a member (a top-level mesh, a camera, a light, a material or a skeleton), so that a
// member that dies or moves reaches the scenes that list it without walking every scene (not exported).
#pragma once

#include <cstdint>

#include "kiro/scene.h"

// The five lists of a scene; each kind is booked apart, so that records of different kinds never mix.
enum class ListedKind : uint8_t { Mesh, Camera, Light, Material, Skeleton };
inline constexpr int kListedKindCount = 5;

// Books that scene lists member, which it does not yet. False, with the books unchanged, when memory
// for them cannot be had: the caller then leaves the member out of the list as well.
bool BookListing(ListedKind kind, const void *member, Scene *scene);

// Takes the booking of scene listing member out; nothing when there is none.
void UnbookListing(ListedKind kind, const void *member, Scene *scene);

// The number of scenes that list member, and one of them by index (0 to the number - 1; null past it).
// Bookings of other members never move member's; taking member out of one scene moves the scene of
// its last index into the freed one.
int32_t CountListingScenes(ListedKind kind, const void *member);
Scene *ListingSceneAt(ListedKind kind, const void *member, int32_t index);

// The bookings of from become those of to (which has none): a mesh replaced by its packed record.
void MoveListings(ListedKind kind, const void *from, const void *to);

// Calls visit(scene) for every scene that lists member, in the order of their indices. visit may book
// and unbook other members (the books may grow under it), never member itself.
template <typename Visit>
void ForEachListingScene(ListedKind kind, const void *member, Visit visit) {
    for (int32_t index = 0; index < CountListingScenes(kind, member); ++index)
        visit(ListingSceneAt(kind, member, index));
}

// Calls take(scene) for every scene that lists member, in the order of their indices; take returns
// whether member stays in that scene. The books of member are then those of the scenes it stayed in,
// in the same order. While the walk lasts member counts as listed by no scene: take may take it out
// of the scene it is given (its own unbooking then changes nothing), and may book and unbook other
// members, never book member itself.
void TakeOutOfListingScenesWith(ListedKind kind, const void *member, bool (*take)(Scene *, void *), void *context);

template <typename Take>
void TakeOutOfListingScenes(ListedKind kind, const void *member, Take take) {
    TakeOutOfListingScenesWith(
        kind, member, [](Scene *scene, void *context) { return (*static_cast<Take *>(context))(scene); }, &take);
}

// Takes member out of every scene that lists it with remove(scene). Its books are emptied whatever
// remove does, so that the walk always ends and a freed member is never booked.
template <typename Remove>
void RemoveFromEveryListingScene(ListedKind kind, const void *member, Remove remove) {
    TakeOutOfListingScenes(kind, member, [&remove](Scene *scene) {
        remove(scene);
        return false;
    });
}
