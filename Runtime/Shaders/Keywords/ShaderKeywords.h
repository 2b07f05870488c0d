#pragma once
// Shader keywords: names of the variants a GPU program is compiled in, each mapped to a fixed
// index 0..63 (one bit of a 64-bit mask), and the one global set of keywords that renderers switch
// on and off and sub-program selection reads.
//
// Thread: the name table is locked (the loading thread's parser and the main thread both look names
// up); the current set belongs to the main thread.
#include <cstdint>
#include <string>

enum { kMaxShaderKeywords = 64 };

// A 64-bit keyword mask kept as two words: bit n of the mask is keyword index n.
struct ShaderKeywordSet
{
    uint32_t low = 0;  // keywords 0..31
    uint32_t high = 0; // keywords 32..63

    bool IsEnabled(int index) const;
    void Enable(int index);  // an index of 64 or more changes nothing
    void Disable(int index); // likewise
    uint64_t Mask() const { return (uint64_t(high) << 32) | low; }
    bool operator==(const ShaderKeywordSet& other) const { return low == other.low && high == other.high; }
};

// The keyword's index; a new name gets the next free index (the fixed keywords come first, 0 to 18).
// With 64 names registered a new name gets 64 and is not stored: it has no bit. Names are
// case-sensitive.
int GetShaderKeywordIndex(const std::string& name);
// Frees the name table; a later lookup rebuilds it with the fixed keywords first.
void CleanupShaderKeywords();

// The current keyword set, all clear at start.
const ShaderKeywordSet& GetCurrentShaderKeywords();
void EnableShaderKeyword(int index);
void DisableShaderKeyword(int index);
