#pragma once
// SceneSettings (class 29): the per-level manager in manager-table slot 18 carrying a level's
// precomputed visibility data: the occlusion runtime's data object made from the stored bytes,
// the query mode passed to every visibility query, and the lists tying the data's static objects
// to renderers and its gates to occlusion portals. The scene of cullable renderers maps them onto
// its nodes before the next camera. The class's initialisation creates the one scene, its
// cleanup deletes it. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <vector>

class Renderer;
struct OcclusionData;

// A reference to an occlusion portal (class 41), whose component is not in this player yet; it
// is stored as "PPtr<OcclusionPortal>".
struct OcclusionPortalReference : PPtr<Object>
{
    static constexpr int kClassID = 41;
};

template<>
struct SerializeTraits<OcclusionPortalReference> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<OcclusionPortal>"; }
    template<class TransferFunction>
    static void Transfer(OcclusionPortalReference& data, TransferFunction& transfer) { transfer.TransferPPtr(data); }
};

class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID(SceneSettings);

    SceneSettings(MemLabelId label, ObjectCreationMode mode);
    // Leaves the scene without this data first when it uses it, then releases the data.
    ~SceneSettings() override;

    int GetClassID() const override { return kClassID; }
    // Asks the scene to map the data again.
    void AfterLoad(AfterLoadMode mode) override;

    // After the manager part: "m_PVSData" (a "vector" of "UInt8", aligned to 4), "m_QueryMode",
    // "m_PVSObjectsArray" ("PPtr<Renderer>" each), "m_PVSPortalsArray" ("PPtr<OcclusionPortal>").
    DECLARE_OBJECT_SERIALIZE()

    // The runtime's data object (null: the level has none).
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    // Replaces the data with one made from bytes (none for no bytes); the old one is released.
    void SetOcclusionBytes(const uint8_t* bytes, size_t count);
    uint32_t GetQueryMode() const { return m_QueryMode; }
    void SetQueryMode(uint32_t mode) { m_QueryMode = mode; }
    const std::vector<PPtr<Renderer>>& GetPVSObjects() const { return m_PVSObjectsArray; }
    void SetPVSObjects(const std::vector<PPtr<Renderer>>& objects) { m_PVSObjectsArray = objects; }
    const std::vector<OcclusionPortalReference>& GetPVSPortals() const { return m_PVSPortalsArray; }
    void SetPVSPortals(const std::vector<OcclusionPortalReference>& portals) { m_PVSPortalsArray = portals; }

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    void ReleaseOcclusionData();

    OcclusionData* m_OcclusionData = nullptr;
    uint32_t m_QueryMode = 1;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<OcclusionPortalReference> m_PVSPortalsArray;
};

// The settings of manager-table slot 18, or null when the slot is empty.
SceneSettings* GetSceneSettingsPtr();
