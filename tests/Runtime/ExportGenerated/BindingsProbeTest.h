#pragma once
// Calls of the tests' BindingsProbe (compiled managed code calling the engine API as scripts do)
// with float arrays in and out.
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <mono/metadata/appdomain.h>

#include <initializer_list>
#include <vector>

class BindingsProbeTest : public EngineCallTest
{
protected:
    static MonoArray* Floats(std::initializer_list<float> values)
    {
        MonoArray* array = ScriptingArrayNew(mono_get_single_class(), static_cast<int>(values.size()));
        float* elements = static_cast<float*>(ScriptingArrayElements(array, sizeof(float)));
        for (float value : values)
            *elements++ = value;
        return array;
    }
    static MonoArray* Floats(int count) { return ScriptingArrayNew(mono_get_single_class(), count); }
    static std::vector<float> Read(MonoArray* array)
    {
        const float* elements = static_cast<const float*>(ScriptingArrayElements(array, sizeof(float)));
        return std::vector<float>(elements, elements + ScriptingArrayLength(array));
    }

    // Runs BindingsProbe.<method>; its exception (or the returned one) lands in `raised`.
    MonoObject* Probe(const char* method, void** arguments, int count)
    {
        MonoObject* result = InvokeTestStatic("BindingsProbe", method, arguments, count);
        if (result != nullptr && mono_class_is_subclass_of(mono_object_get_class(result), mono_get_exception_class(), false))
        {
            raised = DescribeManagedException(result);
            return nullptr;
        }
        raised.clear();
        return result;
    }
};
