#pragma once
// The occlusion-culling runtime as the scene of cullable renderers and the scene settings use
// it: precomputed visibility data made from a level's bytes (static objects and gates, each with
// a user index), a query over the data with a gate-state vector, a camera, a visibility query
// giving the indexes of the visible static objects, and an occlusion buffer that the query fills
// and that tests boxes afterwards. The phone build links the vendor's kit behind this interface;
// this player has none, so the built-in runtime keeps the bytes of a level's data (so that they
// are written back unchanged) but describes no objects or gates and makes no query: the scene
// then culls every renderer against the camera planes only. Tests install their own runtime
// (SetOcclusionRuntime). Main thread only.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// Opaque objects of the runtime.
struct OcclusionData;
struct OcclusionQuery;

// Bytes the scene allocates for the occlusion buffer of one cull (16-byte aligned).
constexpr size_t kOcclusionBufferSize = 34816;

// The camera of one visibility query: the planes beyond the frustum's six, the world-to-clip
// matrix and the position.
struct OcclusionCamera
{
    Plane extraPlanes[4];
    int extraPlaneCount = 0;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
};

class OcclusionRuntime
{
public:
    virtual ~OcclusionRuntime() = default;

    // Data made from a level's bytes (null: no data, the level is culled without occlusion).
    virtual OcclusionData* CreateData(const uint8_t* bytes, size_t count) = 0;
    virtual void ReleaseData(OcclusionData* data) = 0;
    // The stored bytes of the data: their number, and a copy into out (GetDataSize bytes).
    virtual size_t GetDataSize(const OcclusionData& data) const = 0;
    virtual void GetDataBytes(const OcclusionData& data, uint8_t* out) const = 0;

    virtual int GetObjectCount(const OcclusionData& data) const = 0;
    virtual int GetObjectUserIndex(const OcclusionData& data, int object) const = 0;
    virtual int GetGateCount(const OcclusionData& data) const = 0;
    virtual int GetGateUserIndex(const OcclusionData& data, int gate) const = 0;
    // Bytes of the gate-state vector (all gates closed when zeroed).
    virtual size_t GetGateStateSize(const OcclusionData& data) const = 0;
    virtual void SetGateOpen(uint8_t* gateStates, int gate, bool open) const = 0;

    // A query over the data (null: the runtime cannot query, no occlusion culling).
    virtual OcclusionQuery* CreateQuery(const OcclusionData& data) = 0;
    virtual void DeleteQuery(OcclusionQuery* query) = 0;
    // Hands the gate-state vector (owned by the caller, alive while attached) to the query.
    virtual void AttachGateStates(OcclusionQuery& query, uint8_t* gateStates) = 0;
    // Attaches (or with null detaches) the occlusion buffer the next query fills.
    virtual void AttachOcclusionBuffer(OcclusionQuery& query, void* buffer) = 0;
    // Writes the indexes of the visible static objects (at most capacity) and their number;
    // returns the result flag: true when the list needs no further plane test.
    virtual bool QueryVisibleObjects(OcclusionQuery& query, uint32_t flags, const OcclusionCamera& camera, int32_t* results, int capacity, int& count) = 0;
    // Whether the box (minimum and maximum corner) may be seen in a buffer a query filled.
    virtual bool TestBox(const void* buffer, const Vector3f& minimum, const Vector3f& maximum) const = 0;
};

// The runtime in use: the one installed, else the built-in one.
OcclusionRuntime& GetOcclusionRuntime();
// Installs a runtime (null: the built-in one again). For tests and the phone build's kit.
void SetOcclusionRuntime(OcclusionRuntime* runtime);
