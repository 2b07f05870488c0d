#pragma once
// The built-in plug names of the library and their identifiers: each identifier is the standard
// CRC-32 (reflected, initial value all ones, final complement; zlib's) of the name's bytes, the
// same rule that gives the m_ID and m_TypeID words of the asset data. The table is built once
// per process, on the first call from any thread, and never changes afterwards.
#include <cstddef>
#include <cstdint>

namespace torvane
{
    struct PlugNameEntry
    {
        uint32_t m_ID;          // CRC-32 of m_Name
        const char* m_Name;     // constant text
    };

    inline constexpr int kPlugNameCount = 102;

    // Indices callers pass to PlugId (the index is part of the interface).
    enum PlugNameIndex : int
    {
        kPlugGravityWeight = 43,
        kPlugPositionX = 92,    // PositionX .. ScaleZ: the components of an xform
        kPlugScaleZ = 101,
    };

    // The table of kPlugNameCount entries, built on the first call.
    const PlugNameEntry* PlugNameTable();
    // The identifier of entry index (0 to kPlugNameCount - 1; not checked).
    uint32_t PlugId(int index);

    // The standard CRC-32 of size bytes.
    uint32_t ComputePlugCRC32(const void* bytes, size_t size);

    // The slot among the twelve floats of an xform (t x, y, z, w; q x, y, z, w; s x, y, z, w) that
    // a binding of this plug identifier animates, or -1 when it names no xform component
    // (PositionX 0 .. PositionZ 2, QuaternionX 4 .. QuaternionW 7, ScaleX 8 .. ScaleZ 10).
    int XformComponentSlot(uint32_t typeID);
}
