#pragma once
// LODGroup (class 205): a component that lists up to eight levels of detail, each with the
// fraction of the screen height below which it gives way to the next level and the renderers
// that make up the level. While enabled on an active game object the group has an entry in the
// LODGroupManager (Runtime/Camera/LODGroupManager.h) with its world reference point and level
// distances; a disabled group is registered with index 0 (no entry), so its renderers are culled.
// A group claims each renderer it lists: the renderer keeps a pointer to it and its scene node
// holds the group's manager index and the renderer's LOD mask (bit i: listed in level i). A
// renderer listed by a second group keeps the first and a warning is logged.
//
// Stored after the Component fields: "m_LocalReferencePoint" (Vector3f), "m_Size",
// "m_ScreenRelativeTransitionHeight", "m_LODs" (vector of "LOD": "screenRelativeHeight",
// "renderers": vector of "LODRenderer": "renderer", a "PPtr<Renderer>"), "m_Enabled" (a bool,
// not aligned after). Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/RendererLODGroup.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Renderer;

class LODGroup : public Component, public RendererLODGroup
{
public:
    static constexpr int kClassID = ClassID(LODGroup);
    enum { kMaximumLODLevels = 8 };

    struct LODRenderer
    {
        PPtr<Renderer> renderer;
        DECLARE_SERIALIZE(LODRenderer)
    };
    struct LOD
    {
        float screenRelativeHeight = 0.0f;
        std::vector<LODRenderer> renderers;
        DECLARE_SERIALIZE(LOD)
    };

    LODGroup(MemLabelId label, ObjectCreationMode mode);
    // Releases its renderers and its manager entry when still registered.
    ~LODGroup() override;

    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    // Registers again when the game object exists and is active (after a load and on activation).
    void AfterLoad(AfterLoadMode mode) override;
    // Cuts the level list to eight.
    void CheckConsistency() override;
    // Reference point at the origin, size 1, no transition band, no levels.
    void Reset() override;
    // For a newly added group: three levels at 0.6, 0.3 and 0.1 of the screen height.
    void PostReset() override;
    void Deactivate(DeactivateOperation operation) override;

    // Enters the group in the manager (enabled: an entry of its own; disabled: index 0) and
    // claims the renderers it lists.
    void Register();
    // Releases the claimed renderers and the manager entry; index -1 afterwards.
    void Unregister();
    // The transform moved (flags of Transform's change bits): with the scale bit the world size
    // and distances are recomputed, otherwise only the reference point.
    void TransformChanged(int changeFlags);

    // -1 not registered, 0 registered while disabled, else the manager entry.
    int GetLODGroupIndex() const override { return m_LODGroupIndex; }
    // The manager moved this group's entry: the claimed renderers' scene nodes follow.
    void SetLODGroupIndex(int index);
    // Bit i for every level whose list holds a reference to the renderer (by instance ID).
    uint32_t GetLODMask(const Renderer& renderer) const override;
    // Forgets a renderer that goes away (swapped with the last claimed one).
    void RemoveFromCachedRenderers(Renderer* renderer) override;
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(const std::vector<LOD>& lods) { m_LODs = lods; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    // World reference point and world size from the transform.
    void GetWorldReferencePointAndSize(Vector3f& point, float& size);
    void WriteGroupData(const Vector3f& point, float size);

    Vector3f m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Size = 1.0f;
    std::vector<LOD> m_LODs;
    int m_LODGroupIndex = -1;
    bool m_Enabled = true;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    dynamic_array<Renderer*> m_CachedRenderers;
};
