/*
 * Fills tables of OpenGL ES entry points by name and decides which one is in effect. The same
 * function lists drive loading and checking through different macros, so an entry added to a core
 * list is covered by both. gles() uses g_Current when it is set and otherwise falls back to
 * LoadDefault, which resolves the process's own table the first time it is asked for.
 */
#include "Runtime/GfxDevice/GLESFunctions.h"

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <string>

namespace gles_detail
{
const GLESFunctions* g_Current = nullptr;

namespace
{
GLESFunctions s_Default;
bool s_DefaultLoaded = false;
}

const GLESFunctions& LoadDefault()
{
    if (!s_DefaultLoaded)
    {
        // Set before the load and whatever its result, so the lookup runs once and a table with
        // missing entries is kept rather than resolved again.
        s_DefaultLoaded = true;
        LoadGLESFunctions(s_Default);
    }
    return s_Default;
}
} // namespace gles_detail

bool LoadGLESFunctions(GLESFunctions& table)
{
    bool complete = true;
// There is no early return, so one run logs the name of each missing required entry.
#define MIREL_GLES_LOAD_REQUIRED(ret, name, params, args)                                              \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress("gl" #name));             \
    if (table.name == nullptr)                                                                          \
    {                                                                                                   \
        ErrorString(std::string("OpenGL ES entry point not found: gl" #name));                          \
        complete = false;                                                                               \
    }
#define MIREL_GLES_LOAD_OPTIONAL(ret, name, params, args) \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress("gl" #name));
    MIREL_GLES2_CORE_FUNCTIONS(MIREL_GLES_LOAD_REQUIRED)
    MIREL_GLES2_OPTIONAL_FUNCTIONS(MIREL_GLES_LOAD_OPTIONAL)
    MIREL_GLES1_CORE_FUNCTIONS(MIREL_GLES_LOAD_OPTIONAL)
    MIREL_GLES1_OPTIONAL_FUNCTIONS(MIREL_GLES_LOAD_OPTIONAL)
#undef MIREL_GLES_LOAD_REQUIRED
#undef MIREL_GLES_LOAD_OPTIONAL
    return complete;
}

void SetGLESFunctions(const GLESFunctions* table)
{
    gles_detail::g_Current = table;
}

const GLESFunctions& GetDefaultGLESFunctions()
{
    return gles_detail::LoadDefault();
}

bool IsGLESFunctionTableComplete()
{
    // This may be an installed table, so a wrapper that leaves a core entry null fails here too.
    const GLESFunctions& table = gles();
#define MIREL_GLES_CHECK(ret, name, params, args) \
    if (table.name == nullptr)                    \
        return false;
    MIREL_GLES2_CORE_FUNCTIONS(MIREL_GLES_CHECK)
#undef MIREL_GLES_CHECK
    return true;
}

bool IsGLES1FunctionTableComplete()
{
    const GLESFunctions& table = gles();
#define MIREL_GLES_CHECK(ret, name, params, args) \
    if (table.name == nullptr)                    \
        return false;
    MIREL_GLES1_CORE_FUNCTIONS(MIREL_GLES_CHECK)
#undef MIREL_GLES_CHECK
    return true;
}
