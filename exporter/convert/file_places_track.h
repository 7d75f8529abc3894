// The places track a file written now holds for a camera, dummy, light or mesh: the preview's track, or
// one sampled again in the world where the file cuts the link the preview kept.
#pragma once

#include "animation/key_track.h"
#include "scene/records.h"

// The places track of a node (which 0) or of a camera's or light's target (which 1) as a file written
// now must hold it. The preview sampled it in its parent's frame when it linked the parent; once the
// user has unticked that parent the file cuts the link and places the object in the world, so its
// places (and a mesh's or dummy's turns) are sampled again in the world into a copy that keeps the
// track's other keys. The copy goes with this.
class FilePlacesTrack {
public:
    FilePlacesTrack(NodeRecord *record, KeyTrack *track, int which);
    ~FilePlacesTrack();
    FilePlacesTrack(const FilePlacesTrack &) = delete;
    FilePlacesTrack &operator=(const FilePlacesTrack &) = delete;
    KeyTrack *Get() const { return copy_ != nullptr ? copy_ : track_; }

private:
    KeyTrack *track_;
    KeyTrack *copy_ = nullptr;
};
