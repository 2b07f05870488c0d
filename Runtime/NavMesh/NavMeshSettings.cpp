/*
 * Connects a level's stored mesh reference to the navigation runtime. InitializeClass creates the
 * manager, AfterLoad resolves the reference and passes on the mesh, its height sources and its
 * tile flags, and CleanupClass destroys the manager. SetNavMesh changes only the reference; the
 * runtime learns of it at the next AfterLoad that gets as far as loading.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

void NavMeshSettings::AfterLoad(AfterLoadMode mode)
{
    LevelGameManager::AfterLoad(mode);
    if (mode == kAfterLoadFromCode && IsWorldRunning())
        return;
    NavMeshManager* manager = GetNavMeshManagerInstance();
    if (manager == nullptr)
        return;
    // The reference resolves through the instance-ID map, else by loading the object.
    NavMesh* navMesh = CastToNavMesh(m_NavMesh.Get());
    if (navMesh == nullptr || navMesh->GetNavMesh() == nullptr)
    {
        // Passed on as null rather than ignored, so that a mesh and crowd still in use are
        // released.
        manager->LoadNavMesh(nullptr, nullptr);
        return;
    }
    // The manager keeps the mesh pointer without owning it, so ForgetNavMesh has to run before
    // that mesh is freed.
    manager->LoadNavMesh(navMesh->GetNavMesh(), &navMesh->GetHeightSources(), navMesh->GetTileFlags());
}

void NavMeshSettings::SetNavMesh(NavMesh* navMesh)
{
    m_NavMesh = PPtr<Object>(navMesh);
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // The member is a PPtr<Object>, so the narrower type name has to be given explicitly.
    transfer.TransferWithTypeString(m_NavMesh, "m_NavMesh", "PPtr<NavMesh>");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

void NavMeshSettings::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(LevelGameManager), "NavMeshSettings", sizeof(NavMeshSettings),
                              &ProduceObject<NavMeshSettings>, false);
}

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    DestroyNavMeshManager();
}
