#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Serialize/TransferFlags.h"

#include <cstring>

bool TypeTreesMatch(const TypeTree& first, const TypeTree& second)
{
    if (first.m_ByteSize != second.m_ByteSize || first.m_Version != second.m_Version ||
        first.m_Name != second.m_Name || first.m_Type != second.m_Type)
        return false;
    if ((first.m_MetaFlag & kTransferMetaAlignBytes) != (second.m_MetaFlag & kTransferMetaAlignBytes))
        return false;
    if (first.m_Children.size() != second.m_Children.size())
        return false;
    auto other = second.m_Children.begin();
    for (const TypeTree& child : first.m_Children)
    {
        if (!TypeTreesMatch(child, *other))
            return false;
        ++other;
    }
    return true;
}

const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* segment = path;
    for (;;)
    {
        const char* dot = std::strchr(segment, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - segment) : std::strlen(segment);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), segment, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
        if (dot == nullptr)
            return node;
        segment = dot + 1;
    }
}
