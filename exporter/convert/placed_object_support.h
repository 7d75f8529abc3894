// What the camera, dummy and light converters share: world positions in engine axes, the node
// key-track list, chunk links and the locked wireframe markers.
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_track.h"
#include "engine_access.h"
#include "scene/records.h"

// The translation of the node's world transform at t, host Y and Z exchanged.
Vector3 NodeWorldPosition(INode *node, TimeValue t);

// Appends the track to the exporter's node key-track list; its index, or NO_KEY_TRACK when the list
// could not take it (the track is then freed).
int32_t AppendNodeTrack(KeyTrack *track);
// The track at a key-track slot's index, or null for NO_KEY_TRACK and indices outside the list.
KeyTrack *NodeTrackAt(int32_t index);

// One half of an object header's link: the node index of node's record when that record is a ticked
// mesh or dummy, else 0xFFFF.
uint32_t LinkHalf(INode *node);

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

// The exporter's current export time and sampling clock.
TimeValue CurrentExportTime();

// Finishes a marker mesh made with CreateMesh: validates it, makes it an unlit wireframe (cullMode
// applied when not 0), locks it, assigns it to the main scene and names it. Null when the mesh could
// not be validated or no scene is open; the record then has no marker.
EngineMesh *FinishMarkerMesh(EngineMesh *mesh, uint32_t cullMode, const char *name);

// Engine mesh flags the converters set.
constexpr uint32_t MESH_FLAG_NOT_DRAWN = 0x2000;  // processed for its children, never queued or drawn
constexpr uint32_t MESH_FLAG_LOCKED = 0x10000;    // mode, show and hide setters leave it alone
