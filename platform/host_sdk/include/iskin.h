// Host SDK: the Skin modifier's interface: its bones, and per node the bones and weights of each point.
#pragma once

#include <utility>
#include <vector>

#include "inode.h"
#include "modstack.h"

#define I_SKIN 0x00010000
#define SKIN_CLASSID Class_ID(0x0095C723, 0x00015666)

// The modifier's data for one node; it belongs to the modifier.
class HSDK_API ISkinContextData {
public:
    virtual ~ISkinContextData();  // defined in the library, as ISkin's
    virtual int GetNumPoints() = 0;
    virtual int GetNumAssignedBones(int point) = 0;
    // The bone's index in the modifier's bone list (GetBone).
    virtual int GetAssignedBone(int point, int index) = 0;
    virtual float GetBoneWeight(int point, int index) = 0;
};

class HSDK_API ISkin {
public:
    virtual ~ISkin();
    virtual int GetNumBones() = 0;
    virtual INode *GetBone(int index) = 0;
    virtual ISkinContextData *GetContextInterface(INode *node) = 0;
};

// Host side: a Skin modifier with scripted bones and points, counting its interface hand-outs.
class HSDK_API SkinModifier : public Modifier {
public:
    struct Assignment {
        int bone;  // index in the bone list; may be negative
        float weight;
    };

    SkinModifier();
    ~SkinModifier() override;

    int AddBone(INode *bone);  // its index
    void AddPoint(std::vector<Assignment> assignments);
    void SetInterfaceMissing(bool missing) { interfaceMissing = missing; }
    void SetContextMissing(bool missing) { contextMissing = missing; }

    void *GetInterface(ULONG id) override;
    void ReleaseInterface(ULONG id, void *i) override;

    int interfaceGets = 0, interfaceReleases = 0;
    int contextGets = 0;

    std::vector<INode *> bones;
    std::vector<std::vector<Assignment>> points;

private:
    class Skin;
    class Context;
    Skin *skin;
    Context *context;
    bool interfaceMissing = false;
    bool contextMissing = false;
};
