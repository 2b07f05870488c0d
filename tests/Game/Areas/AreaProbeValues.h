#pragma once
// Values passed to and read from the area tests' managed probes, and the peer's frames as text:
// what every area test file needs around its probe calls.
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AreaProbeValues
{
inline MonoArray* ProbeInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

inline MonoArray* ProbeBools(const std::vector<bool>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_boolean_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, MonoBoolean, i, values[i] ? 1 : 0);
    return array;
}

inline MonoArray* ProbeBytes(const std::vector<uint8_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, uint8_t, i, values[i]);
    return array;
}

inline MonoArray* ProbeStrings(const std::vector<std::string>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_setref(array, i, NewString(values[i].c_str()));
    return array;
}

// The elements of a managed array of T (none for null).
template <typename T>
std::vector<T> ProbeArrayOf(MonoObject* result)
{
    std::vector<T> values;
    if (!result)
        return values;
    MonoArray* array = reinterpret_cast<MonoArray*>(result);
    for (uintptr_t i = 0; i < mono_array_length(array); ++i)
        values.push_back(mono_array_get(array, T, i));
    return values;
}

inline std::vector<int> ProbeIntsOf(MonoObject* result)
{
    return ProbeArrayOf<int32_t>(result);
}

inline std::vector<bool> ProbeBoolsOf(MonoObject* result)
{
    std::vector<bool> values;
    for (MonoBoolean value : ProbeArrayOf<MonoBoolean>(result))
        values.push_back(value != 0);
    return values;
}

// A managed string as UTF-8; "null" for null.
inline std::string ProbeStr(MonoObject* result)
{
    if (!result)
        return "null";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

inline bool ProbeBool(MonoObject* result)
{
    return result && *static_cast<mono_bool*>(mono_object_unbox(result));
}

// A static call on the probe that must not raise.
inline MonoObject* ProbeCall(MonoClass* probe, const char* name, std::vector<void*> args)
{
    std::string raised;
    MonoObject* result = CallStatic(probe, name, std::move(args), &raised);
    EXPECT_EQ(raised, "") << name;
    return result;
}

// One "command: hex body" line per frame.
inline std::string PeerFrameText(const std::vector<gamepeer::Frame>& frames)
{
    std::string text;
    for (const gamepeer::Frame& frame : frames)
        text += std::to_string(frame.command) + ": " + gamepeer::Hex(frame.body) + "\n";
    return text;
}
} // namespace AreaProbeValues
