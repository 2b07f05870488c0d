/*
 * Resolves animated properties to a bind kind and a target. BindCurves takes each identity through
 * BindCurve: the path gives a transform, FindTargetComponent an object on it, and
 * CalculateBindKind the kind and target. Identities that fail leave the set and the rest are
 * renumbered. Temporary flags on the transforms serve as marks while this runs, so nothing else
 * may use them meanwhile. Type trees are gathered per class ID without a lock, so calls on the
 * shared binder must not overlap.
 */
#include "Runtime/Animation/CurveBinder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/TransformWalk.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// Set on script bool fields (and any "UInt8" shown as a check box).
constexpr uint32_t kCheckBoxMetaFlag = 0x100;
constexpr uint32_t kMaterialPropertyIDLimit = 1u << 20;   // bits 4 to 23 of the kind

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}
} // namespace

// A UInt8 counts as a bool only with the check-box flag; without it, and for other types such as
// int, the result is kUnbound, which the callers treat as failure.
uint32_t CurveBinder::BindKindOfNode(const TypeTree& node)
{
    if (node.m_Type == "float")
        return kBindFloat;
    if (node.m_Type == "bool")
        return kBindBool;
    if (node.m_Type == "UInt8" && (node.m_MetaFlag & kCheckBoxMetaFlag) != 0)
        return kBindBool;
    return kUnbound;
}

// Splits an attribute into an optional [index], a property name and an optional suffix, and packs
// the last two into kind. With property ID 5, "[2]._Color.g" gives materialIndex 2 and
// kBindMaterialColor | 0x50 | 0x10000000; without a suffix the property is a single float. On
// failure kind is left as it was, but materialIndex may have changed.
bool CurveBinder::ParseMaterialAttribute(const std::string& attribute, int& materialIndex, uint32_t& kind)
{
    std::string rest = attribute;
    materialIndex = 0;
    if (!rest.empty() && rest[0] == '[')
    {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
            return false;
        // The digits up to the ']'. A negative index (or one past an int) fails the binding: the
        // renderer would instantiate its material at that index and write before its list.
        const long index = std::strtol(rest.c_str() + 1, nullptr, 10);
        if (index < 0 || index > INT_MAX)
            return false;
        materialIndex = static_cast<int>(index);
        rest = rest.substr(dot + 1);
    }
    const size_t dot = rest.find('.');
    const std::string property = rest.substr(0, dot);
    if (property.empty())
        return false;
    const int id = Quelvar::PropertyName::Init(property.c_str());
    // An ID that does not fit the kind's 20 bits (the device's built-in groups) is not animated.
    if (id < 0 || static_cast<uint32_t>(id) >= kMaterialPropertyIDLimit)
        return false;
    uint32_t subKind = kBindMaterialFloat;
    uint32_t component = 0;
    if (dot != std::string::npos)
    {
        const std::string suffix = rest.substr(dot + 1);
        if (suffix.empty())
            return false;
        // The last letter tells the axes of a scale or offset apart: a suffix starting with s
        // gives component 0 when it ends in x, else 1; one starting with o gives 2 or 3.
        const bool endsInX = suffix.back() == 'x';
        subKind = kBindMaterialColor;
        switch (suffix[0])
        {
            case 'r':
                // A lone r is a colour's first component; a longer suffix starting with r selects
                // the texture kind instead.
                if (suffix.size() > 1)
                    subKind = kBindMaterialTexEnvFloat;
                component = 0;
                break;
            case 'x': component = 0; break;
            case 'g': case 'y': component = 1; break;
            case 'b': case 'z': component = 2; break;
            case 'a': case 'w': component = 3; break;
            case 's': subKind = kBindMaterialScaleOffset; component = endsInX ? 0 : 1; break;
            case 'o': subKind = kBindMaterialScaleOffset; component = endsInX ? 2 : 3; break;
            default: return false;
        }
    }
    kind = subKind | (static_cast<uint32_t>(id) << 4) | (component << 28);
    return true;
}

// Picks the way to a target by class. Whole position, scale and rotation use the transform's own
// addresses; a transform attribute that matches none of them, such as m_LocalPosition.x, falls
// through to the type tree and is looked up there as a single field. For a material, object is the
// renderer. On false, kind is kUnbound and target null.
bool CurveBinder::CalculateBindKind(int classID, Object& object, const std::string& attribute, uint32_t& kind, void*& target)
{
    kind = kUnbound;
    target = nullptr;
    if (classID == ClassID(Transform))
    {
        Transform& transform = static_cast<Transform&>(object);
        if (attribute == "m_LocalPosition")
        {
            kind = kBindTransformPosition;
            target = transform.GetLocalPositionAddress();
            return true;
        }
        if (attribute == "m_LocalScale")
        {
            kind = kBindTransformScale;
            target = transform.GetLocalScaleAddress();
            return true;
        }
        if (attribute == "m_LocalRotation")
        {
            kind = kBindTransformRotation;
            target = transform.GetLocalRotationAddress();
            return true;
        }
    }
    else if (classID == ClassID(Material))
    {
        int materialIndex = 0;
        if (!ParseMaterialAttribute(attribute, materialIndex, kind))
            return false;
        // The pointer carries the material index, not an address, and must not be dereferenced;
        // BindCurves reads it back as a number.
        target = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
        return true;
    }
    if (classID == ClassID(MonoBehaviour))
        return CalculateScriptBindKind(object, attribute, kind, target);
    // The tree is made from the first object met for a class ID and then reused: it supplies the
    // node's type and byte offset, while the base address comes from the object at hand.
    auto found = m_TypeTrees.find(classID);
    if (found == m_TypeTrees.end())
    {
        found = m_TypeTrees.emplace(classID, TypeTree()).first;
        GenerateTypeTree(object, found->second, kNoTransferFlags);
    }
    const TypeTree* node = FindTypeTreeNodeByPath(found->second, attribute.c_str());
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    kind = BindKindOfNode(*node);
    if (kind == kUnbound)
        return false;
    target = reinterpret_cast<uint8_t*>(&object) + node->m_ByteOffset;
    return true;
}

bool CurveBinder::CalculateScriptBindKind(Object& object, const std::string& attribute, uint32_t& kind, void*& target)
{
    // A script's tree holds its own fields, so it is made from this object each time and not
    // kept. A field qualifies when it lies in the native object or in the script's managed
    // instance (pinned for the component's life); fields of nested objects lie elsewhere.
    TypeTree tree;
    GenerateTypeTree(object, tree, kNoTransferFlags);
    const TypeTree* node = FindTypeTreeNodeByPath(tree, attribute.c_str());
    if (node == nullptr)
        return false;
    uint8_t* address = nullptr;
    if (node->m_ByteOffset >= 0)
        address = reinterpret_cast<uint8_t*>(&object) + node->m_ByteOffset;
    else if (ScriptingObjectPtr instance = object.GetCachedScriptingObject())
    {
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(instance);
        const uint8_t* field = static_cast<const uint8_t*>(node->m_DirectPointer);
        const size_t size = GetScriptingBridge().GetObjectSize(instance);
        // The target is kept as a raw address, so a field outside the instance is refused: with 64
        // bytes, begin + 56 passes and begin + 64 does not.
        if (field != nullptr && field >= begin && static_cast<size_t>(field - begin) < size)
            address = const_cast<uint8_t*>(field);
    }
    if (address == nullptr)
        return false;
    kind = BindKindOfNode(*node);
    if (kind == kUnbound)
        return false;
    target = address;
    return true;
}

// Finds the object an identity's class refers to. A material is not a component, so its identity
// yields the renderer, and BindCurves relies on this when it casts the target object to Renderer.
// For scripts the first component with the wanted script wins; a second one is not reached.
Object* CurveBinder::FindTargetComponent(Transform& transform, const CurveIdentity& identity)
{
    if (identity.classID == ClassID(Transform))
        return &transform;
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (identity.classID == ClassID(MonoBehaviour))
    {
        // The script component running the identity's script.
        ScriptingBridge& scripting = GetScriptingBridge();
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(ClassID(MonoBehaviour)) &&
                scripting.GetScriptInstanceID(*component) == identity.scriptInstanceID)
                return component;
        }
        return nullptr;
    }
    const int classID = identity.classID == ClassID(Material) ? ClassID(Renderer) : identity.classID;
    return gameObject->FindComponentDerivedFrom(classID);
}

bool CurveBinder::BindCurve(const CurveIdentity& identity, Transform& root, BoundCurve& bound)
{
    // Reset first, so that a failed call leaves a default entry and no old values.
    bound = BoundCurve();
    Transform* transform = identity.path.empty() ? &root : root.FindChildByPath(identity.path.c_str());
    if (transform == nullptr)
        return false;
    Object* component = FindTargetComponent(*transform, identity);
    if (component == nullptr)
        return false;
    uint32_t kind = kUnbound;
    void* target = nullptr;
    if (!CalculateBindKind(identity.classID, *component, identity.attribute, kind, target))
        return false;
    bound.target = target;
    bound.kind = kind;
    bound.targetObject = component;
    return true;
}

// Returning true sends the walk on into the children, so the whole hierarchy is reset. Marks left
// from an earlier binding would otherwise be collected as animated.
void CurveBinder::ClearAnimatedMarks(Transform& transform)
{
    WalkHierarchy(
        TransformWalkFrame {&transform, 0},
        [](TransformWalkFrame& frame) {
            frame.transform->SetTemporaryFlags(0);
            return true;
        },
        &NextChildTransform, &NothingAfterChildren);
}

// Lists only the topmost marked transform of each branch: when a parent and its child are both
// marked, only the parent is taken.
void CurveBinder::CollectAnimatedTransforms(Transform& transform, std::vector<Transform*>& animated)
{
    // A marked transform is taken and its subtree passed over.
    WalkHierarchy(
        TransformWalkFrame {&transform, 0},
        [&animated](TransformWalkFrame& frame) {
            if (frame.transform->GetTemporaryFlags() == 0)
                return true;
            animated.push_back(frame.transform);
            return false;
        },
        &NextChildTransform, &NothingAfterChildren);
}

// Fills bound so that each remaining identity's index points at its entry. On entry the indices
// must be distinct and run from 0 to the set's size - 1; one outside that range is dropped like a
// failed binding. pairs is not cleared, so pairs already in it keep their positions and are
// shared, while the other outputs start afresh.
void CurveBinder::BindCurves(CurveIdentitySet& set, Transform& root, std::vector<BoundCurve>& bound, MaterialPairList& pairs,
                             std::vector<Transform*>& animatedTransforms, int& transformMask)
{
    bound.assign(set.size(), BoundCurve());
    animatedTransforms.clear();
    transformMask = 0;
    ClearAnimatedMarks(root);
    const size_t count = set.size();
    std::vector<uint8_t> isBound(count, 0);
    size_t removed = 0;
    for (auto& [identity, index] : set)
    {
        BoundCurve curve;
        if (index < 0 || static_cast<size_t>(index) >= count || !BindCurve(identity, root, curve))
        {
            index = -1;   // leaves the set below
            ++removed;
            continue;
        }
        if (identity.classID == ClassID(Transform))
        {
            Transform& transform = static_cast<Transform&>(*curve.targetObject);
            transform.SetTemporaryFlags(1);
            // Prefix tests, so a curve on one component such as m_LocalPosition.x sets the same
            // bit as one on the whole vector.
            if (StartsWith(identity.attribute, "m_LocalPosition"))
                transformMask |= kAnimatesPosition;
            if (StartsWith(identity.attribute, "m_LocalRotation"))
                transformMask |= kAnimatesRotation;
            if (StartsWith(identity.attribute, "m_LocalScale"))
                transformMask |= kAnimatesScale;
        }
        if (IsMaterialBindKind(curve.kind))
        {
            // The target still holds the material index here and is replaced by the position of
            // its pair, so curves on one material of one renderer share an entry. If pairs holds
            // two others, a new pair goes to position 2 and the target becomes 2.
            const std::pair<int, Renderer*> pair(static_cast<int>(reinterpret_cast<intptr_t>(curve.target)),
                                                 static_cast<Renderer*>(curve.targetObject));
            auto found = std::find(pairs.begin(), pairs.end(), pair);
            if (found == pairs.end())
                found = pairs.insert(pairs.end(), pair);
            curve.target = reinterpret_cast<void*>(static_cast<intptr_t>(found - pairs.begin()));
        }
        bound[static_cast<size_t>(index)] = curve;
        isBound[static_cast<size_t>(index)] = 1;
    }
    if (removed != 0)
    {
        // The bound entries close up in index order; each identity takes its entry's new index.
        std::vector<int> newIndex(count, -1);
        // kept never passes i, so closing up in place overwrites no entry still to be read. With
        // entries 0 and 2 of three bound, entry 2 moves to 1 and its identity's index becomes 1.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (isBound[i] != 0)
            {
                newIndex[i] = static_cast<int>(kept);
                bound[kept++] = bound[i];
            }
        bound.resize(kept);
        // Failed identities must go before the renumbering, as their index of -1 would reach
        // outside newIndex.
        set.erase(std::remove_if(set.begin(), set.end(), [](const std::pair<CurveIdentity, int>& entry) { return entry.second < 0; }), set.end());
        for (auto& entry : set)
            entry.second = newIndex[static_cast<size_t>(entry.second)];
    }
    // Runs after the loop, which sets the marks it reads.
    CollectAnimatedTransforms(root, animatedTransforms);
}

CurveBinder& GetCurveBinder()
{
    static CurveBinder* binder = new CurveBinder();   // lives to the process's end with its trees
    return *binder;
}
