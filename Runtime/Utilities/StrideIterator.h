#pragma once

#include <cstddef>
#include <cstdint>

// A channel's strided position: the channel in vertex 0 and the stream's stride. Null when the
// channel is absent. Shared by the vertex data of the device and the CPU skinning below it.
struct StrideIterator
{
    const uint8_t* pointer = nullptr;
    size_t stride = 0;
};
