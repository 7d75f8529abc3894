// Host SDK stand-in: modifiers, derived objects, and the Physique and Skin modifiers' interfaces.
#include "iskin.h"
#include "phyexp.h"

// --- Modifier and derived object ------------------------------------------------------------------

Modifier::Modifier(Class_ID cid) : classId(cid) {}
Modifier::~Modifier() = default;
// The base offers no interfaces; modifiers that have one override this and its release.
void *Modifier::GetInterface(ULONG id) {
    (void)id;
    return nullptr;
}
void Modifier::ReleaseInterface(ULONG id, void *i) {
    (void)id;
    (void)i;
}

IDerivedObject::IDerivedObject(Object *below) : Object(GEN_DERIVOB_CLASS_ID, Class_ID(0x0B, 0)), objRef(below) {}

// Owns its modifiers and the object below, so each must come from new and belong to one derived
// object only. Deleting objRef runs on down a chain of derived objects.
IDerivedObject::~IDerivedObject() {
    for (Modifier *m : modifiers) delete m;
    delete objRef;
}

Modifier *IDerivedObject::GetModifier(int index) const {
    return index >= 0 && index < NumModifiers() ? modifiers[static_cast<size_t>(index)] : nullptr;
}

void IDerivedObject::AddModifier(Modifier *modifier) { modifiers.push_back(modifier); }

// Follows the stack down past each derived object; the superclass ID is what makes the cast valid.
// The result is null if the chain ends without an object.
Object *IDerivedObject::FindBaseObject() const {
    Object *object = objRef;
    while (object != nullptr && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        object = static_cast<IDerivedObject *>(object)->GetObjRef();
    }
    return object;
}

IPhyVertexExport::~IPhyVertexExport() = default;
IPhyRigidVertex::~IPhyRigidVertex() = default;
IPhyBlendedRigidVertex::~IPhyBlendedRigidVertex() = default;
IPhyContextExport::~IPhyContextExport() = default;
IPhysiqueExport::~IPhysiqueExport() = default;
ISkinContextData::~ISkinContextData() = default;
ISkin::~ISkin() = default;

// --- Physique -------------------------------------------------------------------------------------

namespace {

class RigidVertex : public IPhyRigidVertex {
public:
    explicit RigidVertex(INode *bone) : bone(bone) {}
    int GetVertexType() override { return RIGID_TYPE; }
    INode *GetNode() override { return bone; }

private:
    INode *bone;
};

class BlendedVertex : public IPhyBlendedRigidVertex {
public:
    // Copies the links, so the vertex keeps its bones and weights even if the modifier's list
    // changes before it is released. The bones themselves are not owned.
    explicit BlendedVertex(const std::vector<PhysiqueModifier::Link> &links) : links(links) {}
    int GetVertexType() override { return RIGID_BLENDED_TYPE; }
    int GetNumberNodes() override { return static_cast<int>(links.size()); }
    INode *GetNode(int i) override {
        return i >= 0 && i < GetNumberNodes() ? links[static_cast<size_t>(i)].bone : nullptr;
    }
    float GetWeight(int i) override {
        return i >= 0 && i < GetNumberNodes() ? links[static_cast<size_t>(i)].weight : 0.0f;
    }

private:
    std::vector<PhysiqueModifier::Link> links;
};

// Carries any type other than the two rigid ones and offers nothing but that type, so callers must
// check GetVertexType before casting to a rigid interface.
class OtherVertex : public IPhyVertexExport {
public:
    explicit OtherVertex(int type) : type(type) {}
    int GetVertexType() override { return type; }

private:
    int type;
};

}  // namespace

// Holds no state but the reference to its modifier, which must outlive it. Flags set through one
// context are therefore seen by all of them.
class PhysiqueModifier::Context : public IPhyContextExport {
public:
    explicit Context(PhysiqueModifier &owner) : owner(owner) {}
    // The flag is only recorded on the modifier; GetVertexInterface does not consult it and
    // returns the types as they were added.
    void ConvertToRigid(BOOL flag) override { owner.rigidConverted = flag != 0; }
    void AllowBlending(BOOL flag) override { owner.blendingAllowed = flag != 0; }
    int GetNumberVertices() override { return static_cast<int>(owner.vertices.size()); }
    IPhyVertexExport *GetVertexInterface(int index) override {
        if (index < 0 || index >= GetNumberVertices()) return nullptr;
        const Vertex &v = owner.vertices[static_cast<size_t>(index)];
        if (!v.hasInterface) return nullptr;
        // Counted only once an object is certain to be returned, so gets equal releases when the
        // caller gives back each non-null vertex exactly once.
        ++owner.vertexGets;
        // A rigid vertex uses its first link alone; without links it has a null bone.
        if (v.type == RIGID_TYPE) return new RigidVertex(v.links.empty() ? nullptr : v.links[0].bone);
        if (v.type == RIGID_BLENDED_TYPE) return new BlendedVertex(v.links);
        return new OtherVertex(v.type);
    }
    void ReleaseVertexInterface(IPhyVertexExport *vertex) override {
        if (vertex == nullptr) return;
        ++owner.vertexReleases;
        delete vertex;
    }

private:
    PhysiqueModifier &owner;
};

class PhysiqueModifier::Export : public IPhysiqueExport {
public:
    explicit Export(PhysiqueModifier &owner) : owner(owner) {}
    IPhyContextExport *GetContextInterface(INode *node) override {
        // The node is only checked for null; which node is passed makes no difference to the
        // context.
        if (node == nullptr || owner.contextMissing) return nullptr;
        ++owner.contextGets;
        // Each call makes a new context that the caller must hand to ReleaseContextInterface,
        // where it is counted and deleted.
        return new Context(owner);
    }
    void ReleaseContextInterface(IPhyContextExport *context) override {
        if (context == nullptr) return;
        ++owner.contextReleases;
        delete context;
    }

private:
    PhysiqueModifier &owner;
};

// One export object serves every GetInterface call and lives until the destructor. It only stores
// the reference here, so passing *this during construction is fine.
PhysiqueModifier::PhysiqueModifier()
    : Modifier(Class_ID(PHYSIQUE_CLASS_ID_A, PHYSIQUE_CLASS_ID_B)), exportInterface(new Export(*this)) {}

PhysiqueModifier::~PhysiqueModifier() { delete exportInterface; }

void PhysiqueModifier::AddRigidVertex(INode *bone) { vertices.push_back(Vertex{RIGID_TYPE, {Link{bone, 1.0f}}, true}); }
void PhysiqueModifier::AddBlendedVertex(std::vector<Link> links) {
    vertices.push_back(Vertex{RIGID_BLENDED_TYPE, std::move(links), true});
}
void PhysiqueModifier::AddOtherVertex(int type, bool hasInterface) {
    vertices.push_back(Vertex{type, {}, hasInterface});
}

void *PhysiqueModifier::GetInterface(ULONG id) {
    if (id != I_PHYINTERFACE || interfaceMissing) return nullptr;
    ++interfaceGets;
    // The void pointer must be made from the interface type, because the caller casts it back to
    // that type.
    return static_cast<IPhysiqueExport *>(exportInterface);
}

// Only counts: the export object stays usable afterwards, since the modifier owns it.
void PhysiqueModifier::ReleaseInterface(ULONG id, void *i) {
    if (id == I_PHYINTERFACE && i != nullptr) ++interfaceReleases;
}

// --- Skin -----------------------------------------------------------------------------------------

class SkinModifier::Context : public ISkinContextData {
public:
    explicit Context(SkinModifier &owner) : owner(owner) {}
    int GetNumPoints() override { return static_cast<int>(owner.points.size()); }
    int GetNumAssignedBones(int point) override {
        return point >= 0 && point < GetNumPoints() ? static_cast<int>(owner.points[static_cast<size_t>(point)].size())
                                                    : 0;
    }
    int GetAssignedBone(int point, int index) override {
        // GetNumAssignedBones returns 0 for a bad point, so this one test covers both the point
        // and the index.
        if (index < 0 || index >= GetNumAssignedBones(point)) return -1;
        return owner.points[static_cast<size_t>(point)][static_cast<size_t>(index)].bone;
    }
    float GetBoneWeight(int point, int index) override {
        if (index < 0 || index >= GetNumAssignedBones(point)) return 0.0f;
        return owner.points[static_cast<size_t>(point)][static_cast<size_t>(index)].weight;
    }

private:
    SkinModifier &owner;
};

class SkinModifier::Skin : public ISkin {
public:
    explicit Skin(SkinModifier &owner) : owner(owner) {}
    int GetNumBones() override { return static_cast<int>(owner.bones.size()); }
    INode *GetBone(int index) override {
        return index >= 0 && index < GetNumBones() ? owner.bones[static_cast<size_t>(index)] : nullptr;
    }
    ISkinContextData *GetContextInterface(INode *node) override {
        if (node == nullptr || owner.contextMissing) return nullptr;
        ++owner.contextGets;
        // Unlike a Physique context, this is the modifier's one shared context, so the caller must
        // not delete it.
        return owner.context;
    }

private:
    SkinModifier &owner;
};

SkinModifier::SkinModifier() : Modifier(SKIN_CLASSID), skin(new Skin(*this)), context(new Context(*this)) {}

SkinModifier::~SkinModifier() {
    delete skin;
    delete context;
}

// Returns the index by which GetBone finds the bone; the first bone gets 0.
int SkinModifier::AddBone(INode *bone) {
    bones.push_back(bone);
    return static_cast<int>(bones.size()) - 1;
}

// Points are numbered in the order they are added, and their weights are kept as given, without
// being scaled to a sum of 1.
void SkinModifier::AddPoint(std::vector<Assignment> assignments) { points.push_back(std::move(assignments)); }

void *SkinModifier::GetInterface(ULONG id) {
    if (id != I_SKIN || interfaceMissing) return nullptr;
    ++interfaceGets;
    return static_cast<ISkin *>(skin);
}

// As with Physique, a release is counted for the matching ID and a non-null pointer, and nothing
// is freed.
void SkinModifier::ReleaseInterface(ULONG id, void *i) {
    if (id == I_SKIN && i != nullptr) ++interfaceReleases;
}
