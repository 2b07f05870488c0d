// Fuzz target: the stored form of every registered class that makes objects. The input picks a
// class; an object of it reads the stream, writes what it read, a second object of the class
// reads that and writes again, and both writes must be the same bytes (what a class reads it
// writes back unchanged, whatever the stream held).
//
// Input: the class ID (2 bytes, low byte first; an ID that makes no object picks the class at
// that position modulo the number of classes), then the object's stream.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <vector>

namespace
{
    // The registered classes that are not abstract and whose factory makes an object.
    std::vector<int> g_Classes;

    Object* Make(int classID)
    {
        Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
            object->Reset();
        return object;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    dynamic_array<int> classes(kMemDynamicArray);
    Object::FindAllDerivedClasses(ClassID(Object), classes, true);
    for (int classID : classes)
        if (Object* object = Make(classID))
        {
            g_Classes.push_back(classID);
            DeleteObjectWithLabel(object);
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || g_Classes.empty())
        return 0;
    const int requested = data[0] | (data[1] << 8);
    const int classID = std::find(g_Classes.begin(), g_Classes.end(), requested) != g_Classes.end()
                            ? requested
                            : g_Classes[static_cast<size_t>(requested) % g_Classes.size()];

    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data + 2, data + size);
    Object* object = Make(classID);
    ReadObjectFromVector(*object, stream, 0);
    dynamic_array<uint8_t> written(kMemDynamicArray), again(kMemDynamicArray);
    WriteObjectToVector(*object, written, 0);

    Object* copy = Make(classID);
    ReadObjectFromVector(*copy, written, 0);
    WriteObjectToVector(*copy, again, 0);
    size_t first = 0;
    while (first < std::min(written.size(), again.size()) && written[first] == again[first])
        ++first;
    MIREL_FUZZ_CHECK(written.size() == again.size() && first == written.size(),
                     "class %d: what was read writes %zu bytes, read again %zu bytes, first difference at %zu", classID, written.size(),
                     again.size(), first);
    DeleteObjectWithLabel(copy);
    DeleteObjectWithLabel(object);
    return 0;
}
