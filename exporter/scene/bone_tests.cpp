// Bone, root-bone and footstep tests of the node walk and the bone writers.
#include "scene/bone_tests.h"

#include "host_variant.h"

namespace {

// Classifies scene nodes by the class of their evaluated object and of their transform controller,
// answering 0 for null and the scene root before either is read. IsBoneNode evaluates the node at
// time 0 and hands the state to IsBoneState. The footstep and root tests never look at the object.
bool IsUsableNode(INode *node) { return node != nullptr && !node->IsRootNode(); }

bool ControllerIs(INode *node, const Class_ID &cid) {
    Control *controller = node->GetTMController();
    return controller != nullptr && controller->ClassID() == cid;
}

}  // namespace

int32_t IsBoneState(INode *node, const ObjectState &state) {
    if (!IsUsableNode(node)) return 0;
    if (state.obj) {
        Class_ID cid = state.obj->ClassID();
        if (cid == Class_ID(BONE_CLASS_ID, 0)) return 1;
        if constexpr (host_variant::HasBoneObject) {
            if (cid == BONE_OBJ_CLASSID) return 1;
        }
    }
    return ControllerIs(node, BIPSLAVE_CONTROL_CLASS_ID) || ControllerIs(node, BIPBODY_CONTROL_CLASS_ID);
}

int32_t IsBoneNode(INode *node) {
    if (!IsUsableNode(node)) return 0;
    return IsBoneState(node, node->EvalWorldState(0));
}

int32_t IsFootstepNode(INode *node, const ObjectState &state) {
    (void)state;
    if (!IsUsableNode(node)) return 0;
    return ControllerIs(node, FOOTPRINT_CLASS_ID) ? 1 : 0;
}

int32_t IsRootBoneNode(INode *node) {
    if (!IsUsableNode(node)) return 0;
    if (ControllerIs(node, BIPBODY_CONTROL_CLASS_ID)) return 1;
    INode *parent = node->GetParentNode();
    // A node of another kind directly under the scene root also gives 1, so the answer means
    // something only after a bone test.
    return parent != nullptr && parent->IsRootNode() ? 1 : 0;
}
