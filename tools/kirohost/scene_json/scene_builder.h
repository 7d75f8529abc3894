// The scene loader's builder: what it keeps while a scene file becomes a host scene (materials by name, nodes
// waiting for their parents), shared by the files that build materials and nodes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "scene_json/fields.h"
#include "scene_json/scene_json.h"

namespace kirohost {

// A node as the file gives it, kept until every node exists.
struct PendingNode {
    scene_fields::Field field;
    INode *node = nullptr;
    std::string parent;
    std::string targetParent;  // the node the target hangs under, when the file names one
    PhysiqueModifier *physique = nullptr;
    SkinModifier *skin = nullptr;
    size_t depth = 0;  // levels below the root, once the parents are linked
};

class SceneBuilder {
public:
    SceneBuilder(kiro::testing::HostScene &scene, SceneSummary &summary, std::string baseFolder)
        : scene(scene), summary(summary), baseFolder(std::move(baseFolder)) {}

    void Build(const scene_fields::Field &root);

private:
    // Materials (materials.cpp).
    void AddMaterial(const scene_fields::Field &f);
    void AddStandardMaterial(const scene_fields::Field &f, const std::string &name);
    void AddGenericMaterial(const scene_fields::Field &f, const std::string &name);
    // The map of the file f names, told to the summary as material's map which (its channel on or off).
    BitmapTex *MapFor(const scene_fields::Field &f, const std::string &material, const std::string &which, bool on);
    Mtl *MaterialNamed(const scene_fields::Field &f, const char *where);

    // Nodes (nodes.cpp).
    void AddNode(const scene_fields::Field &f);
    INode *AddMesh(const scene_fields::Field &f, PendingNode &p);
    INode *AddLight(const scene_fields::Field &f, const std::string &name);
    void LinkParents();
    void RefuseAimLoops();
    void FinishNode(PendingNode &p);
    void SetTransform(PendingNode &p);
    void SetTarget(PendingNode &p);
    void SetCamera(PendingNode &p);
    void SetLightValues(PendingNode &p);
    void SetExclusions(PendingNode &p);
    void AddSkin(const scene_fields::Field &skin, PendingNode &p);
    INode *NodeNamed(const scene_fields::Field &f);

    // The registry (scene_json.cpp), written once everything else is built.
    void ReadRegistry(const scene_fields::Field &f);
    void ApplyRegistry() const;

    kiro::testing::HostScene &scene;
    SceneSummary &summary;
    std::string baseFolder;
    std::map<std::string, Mtl *> materialsByName;
    std::map<std::string, size_t> nodesByName;
    std::vector<PendingNode> pending;

    struct RegistryValues {
        bool given = false;
        bool removeKey = false;         // "registry": null, the plug-in never ran or was installed here
        bool installPathGiven = false;  // "install_path" named, as a folder or as null (removed)
        std::optional<std::string> installPath;
        std::optional<uint32_t> preferences, boneSampleRate;
    } registry;
};

}  // namespace kirohost
