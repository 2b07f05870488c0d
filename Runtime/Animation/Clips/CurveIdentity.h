#pragma once
// The identity of an animated property, as the Animation component binds it: the path of the
// transform below the animated root (empty for the root), the class ID of the component (4 for
// the transform curves), the attribute (property name) and, for class 114, the script. Its hash
// keys the binding's identity map.
#include <cstdint>
#include <string_view>

// The ELF string hash over the bytes of text, each taken as a signed 8-bit value.
uint32_t ElfStringHash(std::string_view text);

// ElfStringHash(path) ^ classID ^ ElfStringHash(attribute); results below 2 become 2 (0 and 1
// mark the identity map's empty and deleted slots).
uint32_t CurveIdentityHash(std::string_view path, int classID, std::string_view attribute);

// The hash kept in a clip curve's hash word: computed on first use (the word is 0 until then).
inline uint32_t CachedCurveIdentityHash(int& hashWord, std::string_view path, int classID, std::string_view attribute)
{
    if (hashWord == 0)
        hashWord = static_cast<int>(CurveIdentityHash(path, classID, attribute));
    return static_cast<uint32_t>(hashWord);
}
