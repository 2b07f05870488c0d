#pragma once
// The input of fuzz_compressed_mesh, shared by the target and its seed writer: one mode byte,
// then the stream of one record as asset files hold it.
//   mode % 4 == 0: a compressed rotation curve ("m_CompressedRotationCurves" element);
//   mode % 4 == 1..3: a compressed mesh ("m_CompressedMesh"), re-compressed at that level after
//   it decompressed.
#include "Runtime/Serialize/TransferFunctions.h"

#include <cstdint>
#include <vector>

namespace CompressedMeshFuzz
{
    template<class Record>
    std::vector<uint8_t> Write(uint8_t mode, Record& record)
    {
        dynamic_array<uint8_t> stream;
        MemoryCacheWriter cacher(stream);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cacher);
        transfer.Transfer(record, "Base");
        transfer.GetCachedWriter().CompleteWriting();
        std::vector<uint8_t> bytes(1, mode);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        return bytes;
    }

    template<class Record>
    void Read(const uint8_t* data, size_t size, Record& record)
    {
        dynamic_array<uint8_t> stream;
        stream.assign(data, data + size);
        MemoryCacheReader cacher(stream);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cacher, 0, stream.size());
        transfer.Transfer(record, "Base");
        transfer.GetCachedReader().EndRead();
    }
}
