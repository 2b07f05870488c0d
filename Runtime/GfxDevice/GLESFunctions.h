#pragma once
// The one table of OpenGL ES entry points. Every GL call of the back ends goes through the
// current table (`gles()`), so a test can install a wrapper that records or fakes calls while the
// real Mesa functions do the work underneath.
//
// Entry points are named once, in GLESFunctionList.h: core OpenGL ES 2.0 functions are required,
// extension functions optional (null when the implementation lacks them; callers check the
// matching GraphicsCaps flag first). The OpenGL ES 1.1 entry points (opengles11/GLES11FunctionList.h)
// live in the same table, so one wrapper sees the calls of both back ends; they are loaded as
// optional and checked by IsGLES1FunctionTableComplete. Main thread only, like the device.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/GLESFunctionList.h"
#include "Runtime/GfxDevice/opengles11/GLES11FunctionList.h"

struct GLESFunctions
{
#define MIREL_GLES_MEMBER(ret, name, params, args) ret (GL_APIENTRY* name) params = nullptr;
    MIREL_GLES2_CORE_FUNCTIONS(MIREL_GLES_MEMBER)
    MIREL_GLES2_OPTIONAL_FUNCTIONS(MIREL_GLES_MEMBER)
    MIREL_GLES1_CORE_FUNCTIONS(MIREL_GLES_MEMBER)
    MIREL_GLES1_OPTIONAL_FUNCTIONS(MIREL_GLES_MEMBER)
#undef MIREL_GLES_MEMBER
};

// Resolves every entry through GetGLProcAddress. A missing required entry is logged by name and
// makes the result false (the table is then unusable); missing optional entries stay null.
bool LoadGLESFunctions(GLESFunctions& table);

// The table in effect. Before SetGLESFunctions it is the table loaded from the process's own GL
// (loaded on first use).
namespace gles_detail { extern const GLESFunctions* g_Current; const GLESFunctions& LoadDefault(); }
inline const GLESFunctions& gles()
{
    return gles_detail::g_Current ? *gles_detail::g_Current : gles_detail::LoadDefault();
}

// Installs a table (null restores the default one). The table must outlive its use.
void SetGLESFunctions(const GLESFunctions* table);

// The table loaded from the process's GL, unwrapped.
const GLESFunctions& GetDefaultGLESFunctions();

// Whether every required entry of the current table is set.
bool IsGLESFunctionTableComplete();
// Whether every fixed-function entry the OpenGL ES 1.1 device needs is set.
bool IsGLES1FunctionTableComplete();
