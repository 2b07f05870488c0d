#pragma once
// Driving objects' transfer routines outside of serialized files: an object's state to a byte
// array and back, copying one object's serialized state into another of its class, type trees
// of objects, and collecting every object an object reaches through its references.
// Main thread (objects are looked up and loaded through the object model).
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class Object;

// Empties data (freeing its storage), writes the object's fields into it with TransferWrite and
// cuts it to the written length. Logs "Error while writing serialized data." when the stream
// cannot be completed.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags);

// Reads the object's fields from the whole of data with TransferRead. Logs "Error while reading
// serialized data." when the read ends past the data (reading less is not reported).
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags);

// Copies the serialized state of source into destination (same class; for script components
// also the same type tree), then runs destination's AfterLoad(kAfterLoadCopySerializedData).
// False, logged "Source and Destination Types do not match", and destination unchanged
// otherwise.
bool CopySerializedData(Object& source, Object& destination);

// Resets tree to a fresh node and builds the object's type tree into it (TransferTypeTree),
// with the object and its class's instance size for the byte offsets.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);

// Whether two trees describe the same stream: byte size, name, type, version and the align flag
// agree node by node, with the same number of children matching in order. Indices, the array
// mark, byte offsets and the other meta flags are not compared.
bool TypeTreesMatch(const TypeTree& first, const TypeTree& second);

// The node reached from tree by a dotted path of field names ("m_LocalPosition.x"): the first
// name is looked up among tree's children (not tree itself), each further name among the
// children of the node found before. Null when a name is not found.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path);

typedef std::set<int32_t> InstanceIDSet;

// Adds the object and every object it reaches through references flagged
// kTransferMetaFollowReference to set (loading objects that are not in memory).
void CollectReferencedInstanceIDs(Object& object, InstanceIDSet& set);

// The visitor of CollectReferencedInstanceIDs. Each newly found object is visited once; objects
// are visited one after another from a work list, so long reference chains do not nest.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet* set) : m_Set(set) {}

    // Adds a followed reference's object and visits its references; returns the ID unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    InstanceIDSet* m_Set;                 // borrowed
    dynamic_array<int32_t> m_Pending;     // found, references not yet visited
    bool m_Visiting = false;
};
