#pragma once
// NavMesh: a baked navigation mesh as an engine object. It owns one Detour tile (the bytes
// dtCreateNavMeshData writes, as the data builder bakes them) and the Detour navigation mesh
// made from it, with the list of height sources the navigation height query samples. It has no
// stored form: a level cannot hold one; code makes it (SetTileData) and hands it to the level's
// NavMeshSettings. Main thread only.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class dtNavMesh;

// One height source: four 32-bit words, the fourth the instance ID of an object the installed
// height-source interface can sample.
struct NavMeshHeightSource
{
    uint32_t data[3];
    int32_t instanceID;
};
typedef dynamic_array<NavMeshHeightSource> NavMeshHeightSourceList;

// Bits of NavMesh::GetTileFlags.
enum NavMeshTileFlags : uint8_t
{
    // The tile's detail mesh is an exact height mesh: agents take their height from it.
    kNavMeshTileHasHeightMesh = 1 << 0,
};

class NavMesh : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(NavMesh);

    NavMesh(MemLabelId label, ObjectCreationMode mode);
    // Frees the Detour mesh and the tile bytes.
    ~NavMesh() override;

    int GetClassID() const override { return kClassID; }

    // Copies the tile bytes, checks them and builds the Detour mesh. Corrupt or truncated bytes
    // log an error naming this object and leave it without a mesh (false); the previous mesh is
    // released either way.
    bool SetTileData(const uint8_t* data, size_t size, uint8_t tileFlags = 0);

    // The Detour mesh, or null without valid tile data. Owned by this object.
    dtNavMesh* GetNavMesh() const { return m_NavMesh; }
    uint8_t GetTileFlags() const { return m_TileFlags; }
    NavMeshHeightSourceList& GetHeightSources() { return m_HeightSources; }
    const NavMeshHeightSourceList& GetHeightSources() const { return m_HeightSources; }

    static void RegisterClass();

private:
    void ReleaseMesh();

    dtNavMesh* m_NavMesh = nullptr;          // allocated by Detour (Navigation label)
    dynamic_array<uint8_t> m_TileData;       // the bytes m_NavMesh reads; label Navigation
    NavMeshHeightSourceList m_HeightSources; // label Navigation
    uint8_t m_TileFlags = 0;
};

// The object when its class derives from NavMesh, else null.
NavMesh* CastToNavMesh(Object* object);
