/*
 * Supplies a fallback occlusion runtime that stores a level's bytes and reports nothing as hidden,
 * and holds the pointer through which another runtime replaces it. Data goes in through
 * CreateData, can be copied out unchanged and ends in ReleaseData; the fallback makes no query
 * from it. Data must go back to the runtime that made it, so change the runtime while no data is
 * alive.
 */
#include "Platform/Umbra/OcclusionRuntime.h"

#include <cstring>
#include <new>
#include <vector>

// The built-in runtime's data: the bytes alone.
struct OcclusionData
{
    std::vector<uint8_t> bytes;
};

namespace
{
class BuiltinOcclusionRuntime final : public OcclusionRuntime
{
public:
    OcclusionData* CreateData(const uint8_t* bytes, size_t count) override
    {
        // No bytes give no data, so an OcclusionData made here holds at least one byte.
        if (bytes == nullptr || count == 0)
            return nullptr;
        OcclusionData* data = new (std::nothrow) OcclusionData();
        if (data != nullptr)
            data->bytes.assign(bytes, bytes + count);
        return data;
    }
    void ReleaseData(OcclusionData* data) override { delete data; }
    size_t GetDataSize(const OcclusionData& data) const override { return data.bytes.size(); }
    void GetDataBytes(const OcclusionData& data, uint8_t* out) const override
    {
        if (!data.bytes.empty())
            std::memcpy(out, data.bytes.data(), data.bytes.size());
    }
    int GetObjectCount(const OcclusionData&) const override { return 0; }
    int GetObjectUserIndex(const OcclusionData&, int) const override { return -1; }
    int GetGateCount(const OcclusionData&) const override { return 0; }
    int GetGateUserIndex(const OcclusionData&, int) const override { return -1; }
    size_t GetGateStateSize(const OcclusionData&) const override { return 0; }
    void SetGateOpen(uint8_t*, int, bool) const override {}
    OcclusionQuery* CreateQuery(const OcclusionData&) override { return nullptr; }
    void DeleteQuery(OcclusionQuery*) override {}
    void AttachGateStates(OcclusionQuery&, uint8_t*) override {}
    void AttachOcclusionBuffer(OcclusionQuery&, void*) override {}
    bool QueryVisibleObjects(OcclusionQuery&, uint32_t, const OcclusionCamera&, int32_t*, int, int& count) override
    {
        // Set even though nothing is found, so the caller does not read an unset number.
        count = 0;
        return true;
    }
    // Nothing is known to be hidden, so each box may be seen.
    bool TestBox(const void*, const Vector3f&, const Vector3f&) const override { return true; }
};

BuiltinOcclusionRuntime s_Builtin;
OcclusionRuntime* s_Installed = nullptr;
} // namespace

OcclusionRuntime& GetOcclusionRuntime()
{
    return s_Installed != nullptr ? *s_Installed : s_Builtin;
}

void SetOcclusionRuntime(OcclusionRuntime* runtime)
{
    // Not owned: the runtime must live for as long as it is installed.
    s_Installed = runtime;
}
