/*
 * Turns shader property names into integer IDs and back. Init looks a name up in the map, and on a
 * miss asks the built-in tables before drawing a number from the counter, then remembers the
 * result. The map and the tables are created and freed together under one lock.
 */
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
    const char kNoPropertyName[] = "<noninit>";

    std::mutex g_PropertyNameLock;
    // Ordered by byte comparison; keeps its own copy of every name.
    std::map<std::string, int>* g_PropertyNames = nullptr;
    // Kept outside the map so that it survives Cleanup: an ordinary name then gets a new ID, while
    // a built-in name gets the same one again.
    int g_NextPropertyID = 0;
}

namespace Quelvar
{
    int PropertyName::Init(const char* name)
    {
        std::lock_guard<std::mutex> lock(g_PropertyNameLock);
        if (g_PropertyNames == nullptr)
        {
            g_PropertyNames = new std::map<std::string, int>();
            InitializeBuiltinParamTables();
        }
        const auto found = g_PropertyNames->find(name);
        if (found != g_PropertyNames->end())
            return found->second;

        int index = 0;
        int id;
        // The index fills the low bits and the group the top two: "_Time" is vector 63, giving
        // 0x4000003F. An alias shares the ID of its main name. Per-object names are not asked for
        // here, so they get counter values.
        if (FindBuiltinVectorParam(name, index))
            id = index | kBuiltinVectorGroup;
        else if (FindBuiltinMatrixParam(name, index))
            id = index | kBuiltinMatrixGroup;
        else if (FindBuiltinTextureParam(name, index))
            id = index | kBuiltinTexEnvGroup;
        else
            id = g_NextPropertyID++;
        g_PropertyNames->emplace(name, id);
        return id;
    }

    const char* PropertyName::GetName(int id)
    {
        // -1 has both group bits set, so it is answered before the mask could take it for a
        // texture.
        if (id == kNoProperty)
            return kNoPropertyName;
        const int index = id & ~kBuiltinGroupMask;
        const char* builtin = nullptr;
        switch (id & kBuiltinGroupMask)
        {
        // The built-in cases read constant arrays and need no lock.
        case kBuiltinVectorGroup: builtin = index < kShaderVecCount ? GetBuiltinVectorName(index) : nullptr; break;
        case kBuiltinMatrixGroup: builtin = index < kShaderMatCount ? GetBuiltinMatrixName(index) : nullptr; break;
        case kBuiltinTexEnvGroup: builtin = index < kShaderTexEnvCount ? GetBuiltinTextureName(index) : nullptr; break;
        default:
        {
            std::lock_guard<std::mutex> lock(g_PropertyNameLock);
            if (g_PropertyNames != nullptr)
            {
                // The returned text lives in the map until Cleanup.
                for (const auto& entry : *g_PropertyNames)
                {
                    // The map is keyed by name, so finding an ID means scanning it.
                    if (entry.second == id)
                        return entry.first.c_str();
                }
            }
            return kNoPropertyName;
        }
        }
        return builtin != nullptr ? builtin : kNoPropertyName;
    }

    void PropertyName::Cleanup()
    {
        std::lock_guard<std::mutex> lock(g_PropertyNameLock);
        if (g_PropertyNames == nullptr)
            return;
        delete g_PropertyNames;
        g_PropertyNames = nullptr;
        CleanupBuiltinParamTables();
    }
}
