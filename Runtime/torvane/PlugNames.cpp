/*
 * Turns the library's built-in plug names into CRC-32 identifiers and answers lookups by index or
 * by identifier. The first call of PlugNameTable hashes each name with the compile-time byte table
 * and keeps the result in function-local statics, so later calls only read it. PlugId and
 * XformComponentSlot go through that same call, so callers need no set-up step.
 */
#include "Runtime/torvane/PlugNames.h"

#include "Runtime/torvane/Internal/PlugNamesLocal.h"

#include <atomic>

namespace torvane
{
namespace
{
    // The position of a name is its public index: GravityWeight must stay at 43 and PositionX to
    // ScaleZ at 92 to 101. A list shorter than kPlugNameCount would still compile, leaving null
    // pointers at the end that BuildTable would read through.
    constexpr const char* kPlugNames[kPlugNameCount] = {
        "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax",
        "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB",
        "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX",
        "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
        "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight",
        "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT",
        "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT",
        "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
        "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX",
        "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ",
    };

    // One lookup per byte.
    struct CRC32Table
    {
        uint32_t entries[256];
        constexpr CRC32Table() : entries()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                uint32_t value = i;
                // Eight steps, low bit first, fold the reflected polynomial into the byte. For i =
                // 128 seven plain shifts bring value down to 1, and the eighth step then gives
                // 0xEDB88320.
                for (int bit = 0; bit < 8; ++bit)
                    value = (value & 1u) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
                entries[i] = value;
            }
        }
    };
    constexpr CRC32Table kCRC32Table;

    std::atomic<uint32_t> g_BuildCount {0};

    struct Table
    {
        PlugNameEntry entries[kPlugNameCount];
    };

    // Every entry identifier 0 and name null; under the first one-time guard.
    Table& ZeroedTable()
    {
        static Table table = [] {
            Table zeroed;
            for (PlugNameEntry& entry : zeroed.entries)
                entry = PlugNameEntry {0, nullptr};
            return zeroed;
        }();
        return table;
    }

    const PlugNameEntry* BuildTable()
    {
        // Runs only inside the initialiser of the static in PlugNameTable, which is why the
        // entries can be filled in without a lock.
        Table& table = ZeroedTable();
        for (int i = 0; i < kPlugNameCount; ++i)
        {
            const char* name = kPlugNames[i];
            size_t length = 0;
            while (name[length] != '\0')
                ++length;
            table.entries[i] = PlugNameEntry {ComputePlugCRC32(name, length), name};
        }
        g_BuildCount.fetch_add(1, std::memory_order_relaxed);
        return table.entries;
    }
}

// An empty input returns 0, because the initial value and the final complement cancel.
uint32_t ComputePlugCRC32(const void* bytes, size_t size)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = kCRC32Table.entries[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

const PlugNameEntry* PlugNameTable()
{
    // The second one-time guard: concurrent first callers wait for one builder.
    static const PlugNameEntry* const table = BuildTable();
    return table;
}

uint32_t PlugId(int index)
{
    return PlugNameTable()[index].m_ID;
}

int XformComponentSlot(uint32_t typeID)
{
    // PositionX..Z, QuaternionX..W, ScaleX..Z: slot 3 (the fourth float of t) has no entry.
    static constexpr int kSlots[kPlugScaleZ - kPlugPositionX + 1] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
    const PlugNameEntry* table = PlugNameTable();
    // QuaternionX has index 95, so 95 - 92 = 3 picks slot 4, stepping over the unused slot 3.
    for (int i = kPlugPositionX; i <= kPlugScaleZ; ++i)
        if (table[i].m_ID == typeID)
            return kSlots[i - kPlugPositionX];
    return -1;
}

uint32_t PlugNameTableBuildCount()
{
    return g_BuildCount.load(std::memory_order_relaxed);
}
}
