/*
 * Answers whether GL offers an extension and finds GL functions by name. QueryGLExtension reads
 * the string through gles(), whose default table is itself filled by GetGLProcAddress. The string
 * pointer and the program handle are kept between calls, and only the string can be reset.
 */
#include "Runtime/GfxDevice/GLExtensions.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstring>
#include <dlfcn.h>

namespace
{
const char* s_ExtensionString = nullptr;
void* s_ProgramHandle = nullptr;
bool s_ProgramHandleOpened = false;
}

bool FindGLExtensionInString(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr)
        return false;

    const size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* where = std::strstr(start, name);
        if (where == nullptr)
            return false;
        const char* terminator = where + length;
        // A space or the terminator: both are 0 once bit 5 is cleared.
        if ((where == extensions || where[-1] == ' ') && (*terminator & ~0x20) == 0)
            return true;
        // Skipping the whole hit loses no match: a valid one starts the string or follows a space,
        // and the rejected hit contains no space.
        start = terminator;
    }
}

bool QueryGLExtension(const char* name)
{
    if (s_ExtensionString == nullptr)
        s_ExtensionString = reinterpret_cast<const char*>(gles().GetString(GL_EXTENSIONS));
    if (s_ExtensionString == nullptr)
        return false;
    return FindGLExtensionInString(s_ExtensionString, name);
}

void ResetGLExtensionString()
{
    s_ExtensionString = nullptr;
}

void* GetGLProcAddress(const char* name)
{
    if (!s_ProgramHandleOpened)
    {
        // Marks the attempt, not its success: a failed dlopen is not repeated, and lookups then go
        // straight to the context layer.
        s_ProgramHandleOpened = true;
        s_ProgramHandle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    }
    void* address = s_ProgramHandle ? dlsym(s_ProgramHandle, name) : nullptr;
    if (address == nullptr)
        address = EAGLContext::GetProcAddress(name);
    return address;
}
