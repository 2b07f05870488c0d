#pragma once
// Calls into the engine module from tests: a static or instance method of a MirelEngine class by
// name, through the runtime's invoke (so internal calls run behind the runtime's own wrapper, as
// from a script), with what it raised described as "<Class>: <message>".
#include "tests/Runtime/Mono/EngineModuleTest.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <initializer_list>
#include <string>

class EngineCallTest : public EngineModuleTest
{
protected:
    MonoClass* EngineClass(const char* name, const char* nameSpace = "MirelEngine");
    // Fails the test when the method does not exist.
    MonoMethod* EngineMethod(const char* className, const char* methodName, int parameterCount);

    // Invokes and records what was raised in `raised` ("" for nothing).
    MonoObject* Call(const char* className, const char* methodName, MonoObject* self, void** arguments, int parameterCount);
    MonoObject* Call(const char* className, const char* methodName, void** arguments = nullptr, int parameterCount = 0)
    {
        return Call(className, methodName, nullptr, arguments, parameterCount);
    }
    std::string CallString(const char* className, const char* methodName, MonoObject* self, void** arguments = nullptr, int parameterCount = 0);
    bool CallBool(const char* className, const char* methodName, MonoObject* self, void** arguments = nullptr, int parameterCount = 0);

    std::string raised;
};

// One field of a managed value type and where the engine's mirror of the record keeps it.
struct ManagedFieldOffset
{
    const char* name;
    size_t offset;
};
// Checks that the managed value type has the native record's size and each field at the native
// offset (the runtime counts value-type field offsets from a boxed value's header).
void ExpectManagedRecordLayout(MonoClass* klass, size_t nativeSize, std::initializer_list<ManagedFieldOffset> fields);

// "<Class>: <message>" of a managed exception; "" for null.
std::string DescribeManagedException(MonoObject* exception);
