/*
 * Gives each distinct tag text a small integer and turns it back into text. A map finds the ID for
 * a text, a vector finds the text for an ID, and one lock guards both, since they have to change
 * together.
 */
#include "External/quelvar/Library/ShaderTags.h"

#include <map>
#include <mutex>
#include <vector>

namespace
{
    struct TagTextLess
    {
        bool operator()(const std::string& a, const std::string& b) const
        {
            const size_t n = a.size() < b.size() ? a.size() : b.size();
            for (size_t i = 0; i < n; ++i)
            {
                // Unsigned, so bytes above 127 sort the same whether or not char is signed; only A
                // to Z are folded.
                const unsigned char ca = static_cast<unsigned char>(a[i]);
                const unsigned char cb = static_cast<unsigned char>(b[i]);
                const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
                const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
                if (la != lb)
                    return la < lb;
            }
            return a.size() < b.size();
        }
    };

    std::mutex g_TagLock;
    std::map<std::string, int, TagTextLess> g_TagIDs;
    std::vector<const std::string*> g_TagTexts; // by ID; points at the map's keys
}

namespace Quelvar
{
    int GetTagID(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(g_TagLock);
        const auto found = g_TagIDs.find(text);
        if (found != g_TagIDs.end())
            return found->second;
        const int id = static_cast<int>(g_TagTexts.size());
        const auto added = g_TagIDs.emplace(text, id).first;
        // Map keys stay in place when others are added, so the pointer holds until ClearTagTable.
        g_TagTexts.push_back(&added->first);
        return id;
    }

    std::string GetTagName(int id)
    {
        std::lock_guard<std::mutex> lock(g_TagLock);
        if (id < 0 || static_cast<size_t>(id) >= g_TagTexts.size())
            return "<unknown tag>";
        // Returns a copy, since the stored text may go once the lock is released.
        return *g_TagTexts[id];
    }

    void ClearTagTable()
    {
        std::lock_guard<std::mutex> lock(g_TagLock);
        g_TagIDs.clear();
        g_TagTexts.clear();
    }
}
