/*
 * Builds a Detour navigation mesh from baked tile bytes and ties its lifetime to an engine object.
 * SetTileData first drops the old mesh, then checks the new bytes, copies them and lets Detour
 * initialise over the copy. The mesh pointer, the bytes and the flags change together, so after a
 * failure all three are empty. ReleaseMesh is the common way out, used by the destructor as well.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include "Runtime/NavMesh/NavMeshTileReader.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <recastnavigation/DetourNavMesh.h>

#include <cstring>

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_TileData(kMemNavigation)
    , m_HeightSources(kMemNavigation)
{
}

NavMesh::~NavMesh()
{
    ReleaseMesh();
}

void NavMesh::ReleaseMesh()
{
    if (m_NavMesh != nullptr)
    {
        // A crowd that still plans over this mesh lets go of it first.
        if (NavMeshManager* manager = GetNavMeshManagerInstance())
            manager->ForgetNavMesh(m_NavMesh);
        // The mesh goes before its bytes, because it points into m_TileData until it is freed.
        dtFreeNavMesh(m_NavMesh);
        m_NavMesh = nullptr;
    }
    m_TileData.clear();
    m_TileFlags = 0;
}

bool NavMesh::SetTileData(const uint8_t* data, size_t size, uint8_t tileFlags)
{
    // Releasing comes before the check, so data must not point into this object's own m_TileData,
    // which is cleared here.
    ReleaseMesh();
    InstallNavigationAllocator();
    const NavMeshTileStatus status = CheckNavMeshTileData(data, size);
    if (status == kNavMeshTileBadWalkableRadius)
    {
        dtMeshHeader header;
        // Copied out instead of cast, since the caller's bytes need not be aligned for the header.
        std::memcpy(&header, data, sizeof(header));
        ErrorStringObject(FormatString("The navigation mesh '%s' cannot be used: its tile data is %s (%g).", GetName(),
                                       NavMeshTileStatusText(status), header.walkableRadius),
                          GetInstanceID());
        return false;
    }
    if (status != kNavMeshTileOK)
    {
        ErrorStringObject(FormatString("The navigation mesh '%s' cannot be used: its tile data is %s.", GetName(),
                                       NavMeshTileStatusText(status)),
                          GetInstanceID());
        return false;
    }
    m_TileData.assign(data, data + size);
    dtNavMesh* mesh = dtAllocNavMesh();
    // Detour reads the bytes in place and leaves them to this object (no DT_TILE_FREE_DATA).
    if (mesh == nullptr || dtStatusFailed(mesh->init(m_TileData.data(), static_cast<int>(m_TileData.size()), 0)))
    {
        // Also reached with a null mesh, which Detour's free function accepts. The flags need no
        // reset, as they are stored only on success.
        dtFreeNavMesh(mesh);
        m_TileData.clear();
        ErrorStringObject(FormatString("The navigation mesh '%s' cannot be used: Detour does not accept its tile data.", GetName()),
                          GetInstanceID());
        return false;
    }
    m_NavMesh = mesh;
    m_TileFlags = tileFlags;
    return true;
}

void NavMesh::RegisterClass()
{
    // The base class has to be known before a class that names it as its parent is registered.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "NavMesh", sizeof(NavMesh), &ProduceObject<NavMesh>, false);
}

NavMesh* CastToNavMesh(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(NavMesh)) ? static_cast<NavMesh*>(object) : nullptr;
}
