#pragma once
// TypeTree: the description of a serialized layout, one node per field, built by
// TypeTreeTransfer from a class's transfer routine. The root of an object's tree is named
// "Base" and has the class name as its type.
//
// Nodes live on the "TypeTree" memory label. A tree belongs to its caller; copying a node copies
// its whole subtree (the copy's own father is null).
#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <list>
#include <string>

class TypeTree
{
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemTypeTree>> TypeTreeString;
    typedef std::list<TypeTree, STLAllocator<TypeTree, kMemTypeTree>> TypeTreeList;

    TypeTree() = default;
    TypeTree(const TypeTree& other);
    TypeTree(TypeTree&& other) noexcept;
    TypeTree& operator=(const TypeTree& other);
    TypeTree& operator=(TypeTree&& other) noexcept;

    // Back to a fresh node: no children, empty names, the default values below.
    void Reset();

    // A child's father is its parent node; fathers are fixed up on every copy and move.
    TypeTreeList m_Children;        // in creation order
    TypeTree* m_Father = nullptr;   // null at the root
    TypeTreeString m_Type;          // type name
    TypeTreeString m_Name;          // field name
    int32_t m_ByteSize = -1;        // fixed size in the stream; -1 when variable
    int32_t m_Index = -1;           // creation number within the tree; -1 when unnumbered
    int32_t m_IsArray = 0;          // 1 for a container's "Array" node and for "TypelessData"
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;        // TransferMetaFlags
    int32_t m_ByteOffset = -1;      // offset of the field in the object; -1 when unknown
    void* m_DirectPointer = nullptr; // the field in the object the tree was built from

private:
    void CopyFieldsFrom(const TypeTree& other);
    void AdoptChildren();
};

// The fewest bytes a value described by tree takes in a stream: fixed-size nodes their size,
// containers their count, other nodes the sum of their children.
size_t GetMinimumStreamSize(const TypeTree& tree);
