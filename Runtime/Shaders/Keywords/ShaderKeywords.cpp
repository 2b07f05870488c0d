/*
 * Maps keyword names to bit indexes through a lazily built table and keeps the one current keyword
 * set. A lookup takes the lock, creates the table with the fixed names if there is none, then
 * finds or adds the name. The current set is changed by index alone, without the lock and without
 * touching the table.
 */
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

#include <map>
#include <mutex>

namespace
{
    // Registered in this order at the table's creation: their indexes are fixed.
    const char* const kFixedShaderKeywords[] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
        "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",
        "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
    };

    std::mutex g_KeywordLock;
    std::map<std::string, int>* g_KeywordTable = nullptr; // ordered by byte comparison
    ShaderKeywordSet g_CurrentKeywords;

    // The caller must hold g_KeywordLock and have created the table. Since entries are never
    // removed one by one, the table's size is the next free index: after the 19 fixed names the
    // first new one gets 19.
    int RegisterShaderKeywordLocked(const std::string& name)
    {
        const auto found = g_KeywordTable->find(name);
        if (found != g_KeywordTable->end())
            return found->second;
        const int count = static_cast<int>(g_KeywordTable->size());
        if (count >= kMaxShaderKeywords)
            return kMaxShaderKeywords;
        g_KeywordTable->emplace(name, count);
        return count;
    }
}

bool ShaderKeywordSet::IsEnabled(int index) const
{
    if (index < 0 || index >= kMaxShaderKeywords)
        return false;
    // Index 40, for example, is bit 8 of the high word.
    return index < 32 ? (low >> index) & 1 : (high >> (index - 32)) & 1;
}

void ShaderKeywordSet::Enable(int index)
{
    if (index < 0 || index >= kMaxShaderKeywords)
        return;
    if (index < 32)
        low |= 1u << index;
    else
        high |= 1u << (index - 32);
}

void ShaderKeywordSet::Disable(int index)
{
    if (index < 0 || index >= kMaxShaderKeywords)
        return;
    if (index < 32)
        low &= ~(1u << index);
    else
        high &= ~(1u << (index - 32));
}

int GetShaderKeywordIndex(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_KeywordLock);
    if (g_KeywordTable == nullptr)
    {
        g_KeywordTable = new std::map<std::string, int>();
        for (const char* keyword : kFixedShaderKeywords)
            RegisterShaderKeywordLocked(keyword);
    }
    return RegisterShaderKeywordLocked(name);
}

void CleanupShaderKeywords()
{
    std::lock_guard<std::mutex> lock(g_KeywordLock);
    delete g_KeywordTable;
    // The null pointer is what makes the next lookup rebuild the table. Names beyond the fixed
    // ones then get indexes in the order they are asked for anew.
    g_KeywordTable = nullptr;
}

const ShaderKeywordSet& GetCurrentShaderKeywords()
{
    return g_CurrentKeywords;
}

void EnableShaderKeyword(int index)
{
    g_CurrentKeywords.Enable(index);
}

void DisableShaderKeyword(int index)
{
    g_CurrentKeywords.Disable(index);
}
