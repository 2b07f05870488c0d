#pragma once
// The native content of a GUI element: its text, tooltip and image. The script bindings fill
// one temporary record per call, whose texts borrow the script strings.
#include "Runtime/IMGUI/TextUtil.h"

#include <cstdint>

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;   // Texture instance ID; 0 for none
};
