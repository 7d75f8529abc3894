// Host SDK: the Physique modifier's export interface: per node, per vertex, the bones that move it.
#pragma once

#include <utility>
#include <vector>

#include "inode.h"
#include "modstack.h"

#define I_PHYINTERFACE 0x00100100
#define PHYSIQUE_CLASS_ID_A 0x00000100
#define PHYSIQUE_CLASS_ID_B 0x00000000

// The interfaces' destructors are defined in the library, so their type information lives there alone.

// Vertex types of GetVertexType.
#define RIGID_TYPE 1
#define DEFORMABLE_TYPE 2
#define RIGID_BLENDED_TYPE 5
#define DEFORMABLE_BLENDED_TYPE 6

class HSDK_API IPhyVertexExport {
public:
    virtual ~IPhyVertexExport();
    virtual int GetVertexType() = 0;
};

// A vertex moved by one bone.
class HSDK_API IPhyRigidVertex : public IPhyVertexExport {
public:
    ~IPhyRigidVertex() override;
    virtual INode *GetNode() = 0;
};

// A vertex moved by several bones with weights.
class HSDK_API IPhyBlendedRigidVertex : public IPhyVertexExport {
public:
    ~IPhyBlendedRigidVertex() override;
    virtual int GetNumberNodes() = 0;
    virtual INode *GetNode(int index) = 0;
    virtual float GetWeight(int index) = 0;
};

// The modifier's data for one node; vertex interfaces are given back through ReleaseVertexInterface.
class HSDK_API IPhyContextExport {
public:
    virtual ~IPhyContextExport();
    virtual void ConvertToRigid(BOOL flag) = 0;
    virtual void AllowBlending(BOOL flag) = 0;
    virtual int GetNumberVertices() = 0;
    virtual IPhyVertexExport *GetVertexInterface(int index) = 0;
    virtual void ReleaseVertexInterface(IPhyVertexExport *vertex) = 0;
};

class HSDK_API IPhysiqueExport {
public:
    virtual ~IPhysiqueExport();
    // The context of a node the modifier is applied to, or null; given back through ReleaseContextInterface.
    virtual IPhyContextExport *GetContextInterface(INode *node) = 0;
    virtual void ReleaseContextInterface(IPhyContextExport *context) = 0;
};

// Host side: a Physique modifier with scripted vertices, counting what it hands out and gets back.
class HSDK_API PhysiqueModifier : public Modifier {
public:
    struct Link {
        INode *bone;
        float weight;
    };
    struct Vertex {
        int type;
        std::vector<Link> links;
        bool hasInterface;
    };

    PhysiqueModifier();
    ~PhysiqueModifier() override;

    void AddRigidVertex(INode *bone);
    void AddBlendedVertex(std::vector<Link> links);
    // A vertex of another type, or one without a vertex interface.
    void AddOtherVertex(int type, bool hasInterface = true);
    // Host side: no export interface, or no context for any node.
    void SetInterfaceMissing(bool missing) { interfaceMissing = missing; }
    void SetContextMissing(bool missing) { contextMissing = missing; }

    void *GetInterface(ULONG id) override;
    void ReleaseInterface(ULONG id, void *i) override;

    // Hand-outs and give-backs, by interface level.
    int interfaceGets = 0, interfaceReleases = 0;
    int contextGets = 0, contextReleases = 0;
    int vertexGets = 0, vertexReleases = 0;
    bool rigidConverted = false, blendingAllowed = false;

    std::vector<Vertex> vertices;

private:
    class Export;
    class Context;
    Export *exportInterface;
    bool interfaceMissing = false;
    bool contextMissing = false;
};
