/*
 * Registers native functions with the Mono runtime and keeps their names in call order, duplicates
 * included.
 */
#include "Runtime/ExportGenerated/InternalCall.h"

#include <mono/metadata/loader.h>

namespace
{
std::vector<const char*>& RegisteredNames()
{
    static std::vector<const char*> names;
    return names;
}
}

void RegisterInternalCall(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
    // Stores only the pointer, so the string must outlive the list.
    RegisteredNames().push_back(name);
}

const std::vector<const char*>& GetRegisteredInternalCallNames()
{
    return RegisteredNames();
}
