#include "Runtime/Serialize/Transfer/TypeTree.h"

TypeTree::TypeTree(const TypeTree& other)
    : m_Children(other.m_Children)
{
    CopyFieldsFrom(other);
    AdoptChildren();
}

TypeTree::TypeTree(TypeTree&& other) noexcept
    : m_Children(std::move(other.m_Children))
{
    CopyFieldsFrom(other);
    AdoptChildren();
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        m_Children = other.m_Children;
        CopyFieldsFrom(other);
        AdoptChildren();
    }
    return *this;
}

TypeTree& TypeTree::operator=(TypeTree&& other) noexcept
{
    if (this != &other)
    {
        m_Children = std::move(other.m_Children);
        CopyFieldsFrom(other);
        AdoptChildren();
    }
    return *this;
}

void TypeTree::Reset()
{
    // Keep the father: a reset node stays where it is in its tree.
    TypeTree* father = m_Father;
    *this = TypeTree();
    m_Father = father;
}

void TypeTree::CopyFieldsFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPointer = other.m_DirectPointer;
}

void TypeTree::AdoptChildren()
{
    // The children were copied (their own children already point at them) or their list nodes
    // moved over: either way they still point at the old father.
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

size_t GetMinimumStreamSize(const TypeTree& tree)
{
    if (tree.m_IsArray)
        return 4;
    if (tree.m_ByteSize >= 0)
        return static_cast<size_t>(tree.m_ByteSize);
    size_t size = 0;
    for (const TypeTree& child : tree.m_Children)
        size += GetMinimumStreamSize(child);
    return size;
}
