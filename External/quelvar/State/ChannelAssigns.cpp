/*
 * Keeps the table of which source channel feeds each target, with bit masks and a flag telling
 * whether the wiring is the default one. Bind and Unbind edit single targets and Clear resets the
 * whole. GetShaderChannelFromName turns a channel name into a source number that Bind can take.
 */
#include "External/quelvar/State/ChannelAssigns.h"

#include <cstring>

namespace
{
    // The target each source feeds when nothing rewires it.
    const int kDefaultTargetOfSource[Quelvar::kSourceCount] = {1, 3, 2, 5, 6, 7};

    bool IsDefaultPair(int source, int target)
    {
        return source >= 0 && source < Quelvar::kSourceCount && kDefaultTargetOfSource[source] == target;
    }
}

namespace Quelvar
{
    void ChannelAssigns::Bind(int source, int target)
    {
        if (target < 0 || target >= kChannelTargetCount)
            return;
        sourceOf[target] = static_cast<int8_t>(source < 0 ? -1 : source);
        targetMask |= 1u << target;
        if (source >= 0 && source < 32)
            sourceMask |= 1u << source;
        // Once false it stays false through later binds. Bind(3, 5) keeps it true; Bind(3, 6)
        // clears it, since source 3 defaults to target 5.
        if (directlyWired)
            directlyWired = IsDefaultPair(source, target);
    }

    void ChannelAssigns::Unbind(int target)
    {
        if (target < 0 || target >= kChannelTargetCount)
            return;
        sourceOf[target] = -1;
        targetMask &= ~(1u << target);
        // The removed pair alone cannot settle the flag, so the remaining targets are checked
        // again; removing the only non-default pair makes it true.
        directlyWired = true;
        for (int t = 0; t < kChannelTargetCount; ++t)
        {
            if (sourceOf[t] != -1 && !IsDefaultPair(sourceOf[t], t))
                directlyWired = false;
        }
    }

    void ChannelAssigns::Clear()
    {
        // All bits set reads as -1 in an int8_t.
        std::memset(sourceOf, 0xFF, sizeof(sourceOf));
        targetMask = 0;
        sourceMask = 0;
        directlyWired = true;
    }

    int GetShaderChannelFromName(const char* name)
    {
        if (name == nullptr)
            return kSourceNone;
        static const char* const kSourceNames[kSourceCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
        char upper[16];
        size_t length = std::strlen(name);
        if (length >= sizeof(upper))
            return kSourceNone;
        // Includes the terminator, which strcmp needs.
        for (size_t i = 0; i <= length; ++i)
        {
            const char c = name[i];
            upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        for (int source = 0; source < kSourceCount; ++source)
        {
            if (std::strcmp(upper, kSourceNames[source]) == 0)
                return source;
        }
        return kSourceNone;
    }
}
