// Controllers for the host SDK stand-in's tests, built as a user keys a track.
#pragma once

#include <initializer_list>

#include <control.h>
#include <inode.h>

namespace host_sdk_test {

// A key at tick t holding a float in x, or the point (x, y, z).
inline HostKey KeyAt(TimeValue t, float x, float y = 0.0f, float z = 0.0f) {
    HostKey k;
    k.time = t;
    k.value[0] = x;
    k.value[1] = y;
    k.value[2] = z;
    return k;
}

// A controller of class (classA, 0) and the given super class holding the keys.
inline Control *Linear(unsigned long classA, SClass_ID superClass, std::initializer_list<HostKey> keys) {
    auto *c = new Control(Class_ID(classA, 0), superClass);
    for (const HostKey &k : keys) c->AddKey(k);
    return c;
}

// The node's transform controller, a PRS made when the node has none.
inline Control *Transform(INode *node) {
    if (!node->GetTMController()) node->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
    return node->GetTMController();
}

}  // namespace host_sdk_test
