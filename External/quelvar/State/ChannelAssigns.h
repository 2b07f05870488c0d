#pragma once
// Which vertex source channel of a mesh feeds which vertex input of a pass or a sub-program.
// Targets 0..28 are the channel codes of the language: 1 position, 2 colour, 3 normal, 4 the
// texture coordinate of every texture stage, 5..12 texture units 0..7, 13..28 the generic
// attributes. The graphics device binds the first kShaderInputCount targets. Plain data, copied
// freely; main thread only.
#include "External/quelvar/State/ShaderValues.h"

#include <cstdint>

namespace Quelvar
{
    enum
    {
        kChannelTargetCount = 29,
        kShaderInputCount = 13,      // targets the device binds (position .. texture unit 7)
        kShaderInputTexCoord0 = 5,   // target of texture unit 0
        kShaderInputStageTexCoord = 4
    };
    enum { kSourceChannelCount = kSourceCount };

    struct ChannelAssigns
    {
        int8_t sourceOf[kChannelTargetCount]; // source channel per target, -1 unbound
        uint32_t targetMask = 0;              // bit per bound target
        uint32_t sourceMask = 0;              // bit per source channel read
        bool directlyWired = true;            // every bound target holds its default source
        // Draw hints of the device: whether the vertex layout may be cached in a vertex array
        // object and whether draws with this assignment may be batched.
        bool cacheVertexArray = false;
        bool batchingAllowed = true;

        ChannelAssigns() { Clear(); }

        // Writes the entry and both mask bits (values below 32 only); the direct flag stays true
        // only while every binding is a default pair. Targets outside 0..28 are ignored.
        void Bind(int source, int target);
        // Clears the entry and its target bit, then recomputes the direct flag.
        void Unbind(int target);
        void Clear();

        bool IsInputUsed(int target) const { return target >= 0 && target < 32 && (targetMask & (1u << target)) != 0; }
        int GetSourceForInput(int target) const { return target >= 0 && target < kChannelTargetCount ? sourceOf[target] : -1; }
        bool IsEmpty() const { return targetMask == 0; }
        bool IsDirectlyWired() const { return directlyWired; }
    };

    // The source channel of a name after conversion to upper case: "VERTEX" 0, "NORMAL" 1,
    // "COLOR" 2, "TEXCOORD" 3, "TEXCOORD1" 4, "TANGENT" 5; any other name (null too) gives -1.
    int GetShaderChannelFromName(const char* name);
}
