#pragma once
// CurveBinder: ties each animated property of an Animation component's clips to the memory it
// writes on an object below the animated root, once per binding rebuild, so that sampling
// writes values without looking names up: a transform's local pose, a float or bool field of a
// component (found through the class's generated type tree), or one value of a renderer's
// material. It also marks the animated transforms (temporary flags 1) and reports which parts
// of the transforms' pose are animated. Failures are silent: a property whose path, component,
// attribute or field type does not resolve stays unanimated. Main thread only.
#include "Runtime/Serialize/Transfer/TypeTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Object;
class Renderer;
class Transform;

// One animated property: the transform's path below the root ("" for the root, "a/b"), the
// class of the component (4 for the transform curves, 21 for a renderer's materials, 114 for
// scripts), the attribute and, for class 114, the script's instance ID.
struct CurveIdentity
{
    std::string path;
    int classID = 0;
    std::string attribute;
    int scriptInstanceID = 0;
    uint32_t hash = 0;   // CurveIdentityHash of the three
};

// The binder's input: each identity with the index of its bound curve. Identities that do not
// bind are removed; the others are renumbered in order.
typedef std::vector<std::pair<CurveIdentity, int>> CurveIdentitySet;

enum BindKind : uint32_t
{
    kUnbound = 0,
    kBindFloat = 1,              // target: the float
    kBindTransformRotation = 2,  // target: the local rotation (x, y, z, w)
    kBindTransformPosition = 3,  // target: the local position
    kBindTransformScale = 4,     // target: the local scale
    kBindBool = 5,               // target: the byte
    // Material kinds: sub-kind | property ID << 4 | component << 28; the target object is the
    // renderer, the target the index of the (material index, renderer) pair.
    kBindMaterialFloat = 6,
    kBindMaterialColor = 7,        // component r, g, b, a (or x, y, z, w)
    kBindMaterialTexEnvFloat = 8,
    kBindMaterialScaleOffset = 9,  // scale x 0, scale y 1, offset x 2, offset y 3
};

inline uint32_t MaterialBindSubKind(uint32_t kind) { return kind & 0xFu; }
inline int MaterialBindPropertyID(uint32_t kind) { return static_cast<int>((kind >> 4) & 0xFFFFFu); }
inline int MaterialBindComponent(uint32_t kind) { return static_cast<int>(kind >> 28); }
inline bool IsMaterialBindKind(uint32_t kind) { return (kind & 0xFu) >= kBindMaterialFloat; }

struct BoundCurve
{
    void* target = nullptr;          // the written value; for material kinds the pair's index
    uint32_t kind = kUnbound;
    uint32_t activeStateMask = 0;    // 0 from the binder; filled by sampling
    Object* targetObject = nullptr;  // the transform, component or renderer written
};

typedef std::vector<std::pair<int, Renderer*>> MaterialPairList;   // (material index, renderer)

// The transform property mask: bit 0 position, bit 1 rotation, bit 3 scale.
enum AnimatedTransformProperties : int
{
    kAnimatesPosition = 1,
    kAnimatesRotation = 2,
    kAnimatesScale = 8,
};

class CurveBinder
{
public:
    // Binds every identity of set below root: bound is sized and filled in the identities'
    // renumbered order, pairs gets the material pairs, animatedTransforms the top of each
    // animated sub-hierarchy (depth first), transformMask the animated pose properties.
    void BindCurves(CurveIdentitySet& set, Transform& root, std::vector<BoundCurve>& bound, MaterialPairList& pairs,
                    std::vector<Transform*>& animatedTransforms, int& transformMask);
    // The same rules for one identity (no marks, mask or pairs; a material curve's target is its
    // material index).
    bool BindCurve(const CurveIdentity& identity, Transform& root, BoundCurve& bound);
    // The kind and target of attribute on object (of classID; class 21 on its renderer).
    bool CalculateBindKind(int classID, Object& object, const std::string& attribute, uint32_t& kind, void*& target);

    // The kind of a type-tree node: "float" 1, "bool" 5, "UInt8" with the check-box meta flag
    // (0x100) 5, anything else 0.
    static uint32_t BindKindOfNode(const TypeTree& node);
    // Material attributes ("[1]._Color.a", "_MainTex.rotation", "_MainTex_ST.sx" ...): the
    // material index and the packed kind; false when the attribute does not parse.
    static bool ParseMaterialAttribute(const std::string& attribute, int& materialIndex, uint32_t& kind);

private:
    // The component of the identity's class on the transform's game object (class 21: the
    // renderer; class 114: the script component running the identity's script).
    static Object* FindTargetComponent(Transform& transform, const CurveIdentity& identity);
    // CalculateBindKind for a script component: its fields through a tree made from it.
    static bool CalculateScriptBindKind(Object& object, const std::string& attribute, uint32_t& kind, void*& target);
    static void ClearAnimatedMarks(Transform& transform);
    static void CollectAnimatedTransforms(Transform& transform, std::vector<Transform*>& animated);

    std::map<int, TypeTree> m_TypeTrees;   // by class ID, generated on first use, kept
};

// The process-wide binder, made on first use.
CurveBinder& GetCurveBinder();
