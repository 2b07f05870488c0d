/*
 * Turns two lists of class names into lookup tables keyed by class ID. The first query finds the
 * built flag clear and runs the build, which resolves each name and spreads a requirement over the
 * derived classes; later queries go straight to the maps. The tables are one process-wide object,
 * so clearing them or building from other declarations changes the answers for every caller.
 */
#include "Runtime/Misc/GameObjectUtility/ComponentRequirement.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility/ComponentRequirementLocal.h"

#include <map>

namespace
{
    // Declaring class -> required class, in order. A requirement binds the declaring class and
    // every class derived from it; the required class is stored as declared.
    constexpr ComponentRequirementDeclaration kRequirementDeclarations[] = {
        { "Renderer", "Transform" },
        { "MeshFilter", "Transform" },
        { "ParticleAnimator", "Transform" },
        { "EllipsoidParticleEmitter", "Transform" },
        { "WorldParticleCollider", "Transform" },
        { "ParticleSystem", "Transform" },
        { "ParticleSystemRenderer", "Transform" },
        { "Camera", "Transform" },
        { "Light", "Transform" },
        { "Rigidbody", "Transform" },
        { "GUIElement", "Transform" },
        { "AudioSource", "Transform" },
        { "AudioListener", "Transform" },
        { "AudioReverbZone", "Transform" },
        { "AudioLowPassFilter", "AudioBehaviour" },
        { "AudioEchoFilter", "AudioBehaviour" },
        { "AudioDistortionFilter", "AudioBehaviour" },
        { "AudioReverbFilter", "AudioBehaviour" },
        { "AudioHighPassFilter", "AudioBehaviour" },
        { "AudioChorusFilter", "AudioBehaviour" },
        { "TextMesh", "Transform" },
        { "Collider", "Transform" },
        { "Joint", "Rigidbody" },
        { "ConstantForce", "Rigidbody" },
        { "FlareLayer", "Camera" },
        { "GUILayer", "Camera" },
        { "Halo", "Transform" },
        { "Cloth", "Transform" },
        { "ClothRenderer", "InteractiveCloth" },
        { "SkinnedCloth", "SkinnedMeshRenderer" },
    };

    // Classes of which one game object may hold several components (exact class only).
    constexpr const char* kMultipleAllowed[] = {
        "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
        "AudioSource", "Skybox", "MonoBehaviour", "NetworkView",
    };

    // Both maps are keyed by class ID. The flag is separate from their contents because a build
    // that resolves no name leaves them empty yet counts as done.
    struct Tables
    {
        std::map<int32_t, RequiredComponentSet, std::less<int32_t>,
                 STLAllocator<std::pair<const int32_t, RequiredComponentSet>, kMemBaseObject>> required;
        std::map<int32_t, bool, std::less<int32_t>, STLAllocator<std::pair<const int32_t, bool>, kMemBaseObject>> multiple;
        bool built = false;
    };

    // Made on first use; the process's exit releases it.
    Tables& GetTables()
    {
        static Tables* tables = new Tables();
        return *tables;
    }

    // The queries come through here, while the build itself uses GetTables: going through this
    // function there would recurse, as the flag is still false during a build.
    Tables& GetBuiltTables()
    {
        Tables& tables = GetTables();
        if (!tables.built)
            BuildComponentRequirementTables();
        return tables;
    }
}

void BuildComponentRequirementTables(const ComponentRequirementDeclaration* declarations, size_t declarationCount,
                                     const char* const* multipleAllowed, size_t multipleAllowedCount)
{
    Tables& tables = GetTables();
    // Emptied first, so a rebuild replaces the earlier declarations instead of adding to them.
    tables.required.clear();
    tables.multiple.clear();

    dynamic_array<int> derived(kMemDynamicArray);
    for (size_t i = 0; i < declarationCount; ++i)
    {
        const int declaring = StringToClassID(declarations[i].declaringClass);
        const int required = StringToClassID(declarations[i].requiredClass);
        // An unregistered name on either side drops only this pair; the remaining declarations are
        // still applied.
        if (declaring == -1 || required == -1)
            continue;
        // The array is reused across declarations; without the clear, classes of the previous one
        // would receive this requirement too.
        derived.clear();
        Object::FindAllDerivedClasses(declaring, derived, false);
        // Sets merge what several declarations give one class. If a class derives from both a
        // declarer of Transform and a declarer of Rigidbody, it ends with both IDs, and a repeated
        // Transform is stored once.
        for (int classID : derived)
            tables.required[classID].insert(required);
    }

    for (size_t i = 0; i < multipleAllowedCount; ++i)
    {
        // No expansion over derived classes here: a class derived from AudioSource gets no entry
        // and may appear only once.
        const int classID = StringToClassID(multipleAllowed[i]);
        if (classID != -1)
            tables.multiple[classID] = true;
    }
    tables.built = true;
}

void BuildComponentRequirementTables()
{
    BuildComponentRequirementTables(kRequirementDeclarations, sizeof(kRequirementDeclarations) / sizeof(kRequirementDeclarations[0]),
                                    kMultipleAllowed, sizeof(kMultipleAllowed) / sizeof(kMultipleAllowed[0]));
}

void ClearComponentRequirementTables()
{
    Tables& tables = GetTables();
    tables.required.clear();
    tables.multiple.clear();
    tables.built = false;
}

bool AreComponentRequirementTablesBuilt()
{
    return GetTables().built;
}

size_t GetRequiredComponentsEntryCount()
{
    return GetTables().required.size();
}

const RequiredComponentSet& GetRequiredComponents(int32_t classID)
{
    // operator[] adds an empty set for an unknown class, so the returned reference is valid for
    // every ID. Map nodes do not move on later insertions; the reference lasts until the tables
    // are cleared or rebuilt.
    return GetBuiltTables().required[classID];
}

bool IsMultipleAllowed(int32_t classID)
{
    const Tables& tables = GetBuiltTables();
    auto found = tables.multiple.find(classID);
    return found != tables.multiple.end() && found->second;
}
