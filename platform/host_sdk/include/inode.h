// Host SDK: INode, one node of the host's scene tree.
//
// A node keeps its transform relative to its parent, so that moving a parent carries its children:
// world = local * parent (matrix3.h). The scene's root node is the top of the tree and has no object.
// A node owns its children, its object and its transform controller; materials belong to the scene.
#pragma once

#include <functional>

#include "control.h"
#include "imtl.h"
#include "interval.h"
#include "matrix3.h"
#include "object.h"
#include "strclass.h"
#include "tab.h"

class HSDK_API INode {
public:
    explicit INode(const char *name = "", bool isRoot = false);
    ~INode();
    INode(const INode &) = delete;
    INode &operator=(const INode &) = delete;

    MCHAR *GetName() { return name.data(); }
    void SetName(const char *text) { name = text; }
    int IsRootNode() const { return isRoot ? 1 : 0; }

    // Tree.
    INode *GetParentNode() const { return parent; }
    int NumberOfChildren() const { return children.Count(); }
    INode *GetChildNode(int i) const { return i >= 0 && i < children.Count() ? children[i] : nullptr; }
    // Links the child under this node, after the last child (keepTM: its world transform stays).
    void AttachChild(INode *child, int keepTM = 1);
    // Removes the node from the scene and frees it; its children move to its parent (in its place).
    void Delete(TimeValue t, int keepChildPosition);

    // Display state.
    int IsHidden(DWORD hflags = 0, BOOL forRenderer = FALSE) const;
    void Hide(BOOL onOff) { hidden = onOff != 0; }
    DWORD GetWireColor() const { return wireColor; }
    void SetWireColor(DWORD color) { wireColor = color; }
    float GetVisibility(TimeValue t, Interval *valid = nullptr) const;
    void SetVisibility(TimeValue t, float vis) { (void)t; visibility = vis; }

    // Material, object, target, controllers.
    Mtl *GetMtl() const { return mtl; }
    void SetMtl(Mtl *m) { mtl = m; }
    Object *GetObjectRef() const { return object; }
    void SetObjectRef(Object *o);                 // the node takes ownership
    const ObjectState &EvalWorldState(TimeValue time, BOOL evalHidden = TRUE);
    INode *GetTarget() const { return target; }
    void SetTargetNode(INode *t) { target = t; }  // host side: the target node of a target camera or light
    Control *GetTMController() const { return tmController; }
    void SetTMController(Control *c);             // the node takes ownership
    Control *GetVisController() const { return visController; }
    void SetVisController(Control *c);            // the node takes ownership; its float curve is the visibility

    // Transforms (rows as in matrix3.h).
    Matrix3 GetNodeTM(TimeValue t, Interval *valid = nullptr) const;  // world transform of the node's pivot
    void SetNodeTM(TimeValue t, const Matrix3 &tm);                   // keeps the local transform that gives tm
    Matrix3 GetParentTM(TimeValue t) const;                           // the parent's node transform
    Matrix3 GetObjectTM(TimeValue t, Interval *valid = nullptr) const;  // object offset * node transform
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval *valid = nullptr) const;
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval *valid = nullptr) const;
    void SetObjOffsetTM(const Matrix3 &offset) { objectOffset = offset; }  // host side
    // Host side: an animated node; its transform relative to its parent at each time (null: the fixed one).
    void SetLocalTMCurve(std::function<Matrix3(TimeValue)> curve) { localCurve = std::move(curve); }

private:
    MSTR name;
    bool isRoot;
    bool hidden = false;
    INode *parent = nullptr;
    Tab<INode *> children;
    Object *object = nullptr;
    ObjectState state;
    Mtl *mtl = nullptr;
    INode *target = nullptr;
    Control *tmController = nullptr;
    Control *visController = nullptr;
    std::function<Matrix3(TimeValue)> localCurve;
    DWORD wireColor = 0x00808080;
    float visibility = 1.0f;
    Matrix3 localTM;
    Matrix3 objectOffset;
};
