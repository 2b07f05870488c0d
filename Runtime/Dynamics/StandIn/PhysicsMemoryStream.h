#pragma once
// Stand-in for what the physics integration offers the meshes: the kit's SDK object and the
// growable memory stream that carries cooked meshes. The physics area replaces this file.
#include "Platform/PhysX/PhysicsKit.h"

#include <cstring>
#include <vector>

// Written by the cooker (any thread), then read from the start by mesh creation.
class MemoryStream : public PhysicsStream
{
public:
    void StoreBytes(const void* data, size_t count) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
    }
    bool ReadBytes(void* out, size_t count) override
    {
        if (count > m_Bytes.size() - m_ReadPosition)
            return false;
        std::memcpy(out, m_Bytes.data() + m_ReadPosition, count);
        m_ReadPosition += count;
        return true;
    }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_ReadPosition = 0;
};

// An empty stream; deleted through its virtual destructor.
inline PhysicsStream* ConstructMemoryStream()
{
    return new MemoryStream();
}

// The kit's SDK object, made on first use and kept for the whole process (meshes destroyed during
// exit still release into it). Main thread only.
inline PhysicsSDK* GetPhysicsSDK()
{
    static PhysicsSDK* sdk = new PhysicsSDK();
    return sdk;
}
