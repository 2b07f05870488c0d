#pragma once
// NavMeshSettings: the per-level manager in manager-table slot 22 that references the level's
// navigation mesh and hands it to the navigation runtime when the level is loaded. Its class
// callbacks create and destroy the runtime (NavMeshManager). Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

class NavMesh;

class NavMeshSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID(NavMeshSettings);

    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Hands the referenced mesh (or none, when the reference does not resolve) to the runtime;
    // nothing for an object made from code while the world runs.
    void AfterLoad(AfterLoadMode mode) override;

    // After the manager part, "m_NavMesh" ("PPtr<NavMesh>").
    DECLARE_OBJECT_SERIALIZE()

    void SetNavMesh(NavMesh* navMesh);
    // The reference by instance ID (it need not name a live navigation mesh).
    void SetNavMeshInstanceID(int32_t instanceID) { m_NavMesh.SetInstanceID(instanceID); }
    int32_t GetNavMeshInstanceID() const { return m_NavMesh.GetInstanceID(); }

    static void RegisterClass();
    // Create and destroy the navigation runtime.
    static void InitializeClass();
    static void CleanupClass();

private:
    PPtr<Object> m_NavMesh;
};
