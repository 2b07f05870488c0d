// Fuzz target: the stored forms of script fields. The input is a layout (form numbers, see
// ScriptFieldFormTable.h, ended by 0xFF; at most 64) and then the field stream. The stream is
// read as the script field walks read it; whatever it holds, the reader stays inside the data
// (out-of-range reads are reported and read zeros), and what was read writes back to bytes that
// read again to the same values.
#include "tests/Fuzz/FuzzSupport.h"
#include "tests/Fuzz/ScriptFieldFormTable.h"

#include "Runtime/Serialize/Transfer/FileCache.h"

#include <algorithm>

namespace
{
std::vector<uint8_t> WriteForms(const std::vector<uint8_t>& layout, std::vector<StagedScriptFields>& values)
{
    dynamic_array<uint8_t> data(kMemDynamicArray);
    MemoryCacheWriter cacher(data);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    TransferScriptFieldForms(transfer, layout, values);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Reads the stream; true when it was read without leaving it.
bool ReadForms(const std::vector<uint8_t>& layout, const uint8_t* bytes, size_t size, std::vector<StagedScriptFields>& values)
{
    dynamic_array<uint8_t> data(kMemDynamicArray);
    data.assign(bytes, bytes + size);
    MemoryCacheReader cacher(data);
    BinaryReadTransfer transfer(0);
    CacheWrapReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, data.size());
    TransferScriptFieldForms(transfer, layout, values);
    const bool outOfRange = reader.IsOutOfRange();
    const size_t end = reader.EndRead();
    MIREL_FUZZ_CHECK(outOfRange || end <= size, "the read ended at %zu of %zu bytes without a report", end, size);
    return !outOfRange;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> layout;
    size_t position = 0;
    while (position < size && data[position] != 0xFF && layout.size() < 64)
        layout.push_back(data[position++]);
    if (position < size && data[position] == 0xFF)
        ++position;

    std::vector<StagedScriptFields> first;
    ReadForms(layout, data + position, size - position, first);
    const std::vector<uint8_t> written = WriteForms(layout, first);
    std::vector<StagedScriptFields> second;
    MIREL_FUZZ_CHECK(ReadForms(layout, written.data(), written.size(), second), "bytes written from read values do not read back");
    const std::vector<uint8_t> again = WriteForms(layout, second);
    MIREL_FUZZ_CHECK(again == written, "values read back write %zu bytes instead of the same %zu", again.size(), written.size());
    return 0;
}
