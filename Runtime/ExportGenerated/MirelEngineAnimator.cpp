// Internal calls of MirelEngine.Animator: the name hash of animation states.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Animation/Clips/TorvaneSupport.h"

#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

namespace
{
// The standard CRC-32, through the animation library's name-hash table (TorvaneSupport.h): over
// the low byte of each unit when every unit is ASCII, else over the UTF-8 bytes; both agree for
// ASCII names.
int Animator_CUSTOM_StringToHash(MonoString* name)
{
    if (name == nullptr)
        return 0;
    const int length = mono_string_length(name);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
    std::string bytes;
    if (ScriptingStringIsASCII(units, length))
        bytes.assign(units, units + length);
    else
        bytes = ScriptingStringToStdString(name);
    return static_cast<int>(ComputeNameHash(bytes));
}
}

MIREL_INTERNAL_CALL(Animator, StringToHash, Animator_CUSTOM_StringToHash)
