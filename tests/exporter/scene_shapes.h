// Host-scene pieces the preview and window tests build their fixture scenes from: a closed box and a
// linear position track.
#pragma once

#include <array>
#include <initializer_list>

#include <control.h>
#include <inode.h>
#include <triobj.h>

namespace scene_shapes {

// Makes the node's mesh a closed box of 2 sx by 2 sy by 2 sz around its pivot, faces wound as the host
// winds them, one smoothing group per side.
inline void MakeBox(INode *node, float sx, float sy, float sz) {
    Mesh &mesh = static_cast<TriObject *>(node->GetObjectRef())->mesh;
    mesh.setNumVerts(8);
    mesh.setNumFaces(12);
    for (int i = 0; i < 8; ++i) mesh.setVert(i, Point3(i & 1 ? sx : -sx, i & 2 ? sy : -sy, i & 4 ? sz : -sz));
    const int faces[12][3] = {{0, 2, 3}, {3, 1, 0}, {4, 5, 7}, {7, 6, 4}, {0, 1, 5}, {5, 4, 0},
                              {1, 3, 7}, {7, 5, 1}, {3, 2, 6}, {6, 7, 3}, {2, 0, 4}, {4, 6, 2}};
    for (int f = 0; f < 12; ++f) {
        mesh.faces[f].setVerts(faces[f][0], faces[f][1], faces[f][2]);
        mesh.faces[f].setSmGroup(1u << (f / 2));
    }
}

// Gives the node linear position keys, one per (time, x, y, z).
inline void MoveLinearly(INode *node, std::initializer_list<std::array<float, 4>> keys) {
    node->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
    auto *position = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    position->SetKeyLayout(HostKeyLayout::LinearPoint3);
    for (const auto &k : keys) {
        HostKey key;
        key.time = static_cast<TimeValue>(k[0]);
        key.value[0] = k[1];
        key.value[1] = k[2];
        key.value[2] = k[3];
        position->AddKey(key);
    }
    node->GetTMController()->SetPositionController(position);
}

}  // namespace scene_shapes
