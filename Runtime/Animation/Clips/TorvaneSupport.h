#pragma once
// Small functions around the animation library: the name-hash table (CRC-32) that the library's
// identifiers and the script call "StringToHash" use, the lookup in a Pelmor's name table, and
// the transform test of bound objects.
#include "Runtime/BaseClasses/Object.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Transform;

// The 256 entries of the reflected CRC-32 table (polynomial 0xEDB88320); built once.
void BuildNameHashTable();
bool IsNameHashTableReady();
const uint32_t* GetNameHashTable();

// CRC-32 of the bytes with the table (all bits set first, complemented last): 0 for "".
// Builds the table first when nobody has.
uint32_t ComputeNameHash(const char* bytes, size_t length);
inline uint32_t ComputeNameHash(const std::string& text) { return ComputeNameHash(text.data(), text.size()); }

// A Pelmor's names by identifier (name hash).
typedef std::map<uint32_t, std::string> PelmorNameTable;
// The name stored under exactly this identifier; empty when there is none.
std::string LookupPelmorName(const PelmorNameTable& table, uint32_t identifier);

// The object when its class derives from Transform (class 4), else null; null for null. A
// template so that the cast is compiled where Transform is complete (its code lies above this
// area): callers include Transform.h.
template<class TransformType = Transform>
TransformType* CastToTransform(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Transform)))
        return nullptr;
    return static_cast<TransformType*>(object);
}
