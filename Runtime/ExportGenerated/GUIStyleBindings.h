#pragma once
// The native style record that a managed GUIStyle hands to an internal call (its "m_Ptr").
// Managed code passes the pointer itself; a style whose record is gone (freed by Cleanup, or
// never made) arrives as null, and the call raises NullReferenceException rather than touching
// freed memory.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingExceptions.h"

inline GUIStyle& NativeStyleOrRaise(GUIStyle* style)
{
    if (style == nullptr)
        RaiseNullReferenceException();
    return *style;
}
