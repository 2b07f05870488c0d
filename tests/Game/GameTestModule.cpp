/*
 * Finds managed classes, calls their static methods by name and copies arrays and strings between
 * C++ and Mono for the game's tests. The class lookups and the object makers start the runtime
 * first, so a test may begin with either. Class lookups and calls report failures as non-fatal
 * expectations and return null, which the later steps accept, so a test runs on after a missing
 * class. Results come back as Mono objects, which the unboxing and array functions turn into plain
 * C++ values.
 */
#include "tests/Game/GameTestModule.h"

#include "tests/Game/GameTestNatives.h"

#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

extern "C" {
// Mono's ahead-of-time compiler names this symbol after the assembly, so the two must be renamed
// together.
extern void* mono_aot_module_GameTestScripts_info;
}

void EnsureGameTestRuntime()
{
    // The natives and the module are registered once per process, and before the runtime starts
    // below, since native symbols must be known by then.
    static bool added = false;
    if (!added)
    {
        added = true;
        RegisterGameTestNatives();
        AddTestModule("GameTestScripts", mono_aot_module_GameTestScripts_info);
    }
    EnsureTestScriptingRuntime();
}

void ResetGameStatics()
{
    // Passing `raised` keeps CallStatic from reporting the exception itself, so the failure
    // appears once, with the text below.
    std::string raised;
    CallStatic(ProbeClass("StaticsReset"), "Reset", {}, &raised);
    EXPECT_EQ(raised, "") << "resetting the game's statics";
}

MonoClass* GameClass(const char* nameSpace, const char* name)
{
    EnsureGameTestRuntime();
    MonoClass* klass = GetTestModuleClass("GameScripts", nameSpace, name);
    EXPECT_NE(klass, nullptr) << nameSpace << "." << name;
    return klass;
}

MonoClass* ProbeClass(const char* name)
{
    EnsureGameTestRuntime();
    MonoClass* klass = GetTestModuleClass("GameTestScripts", "GameTests", name);
    EXPECT_NE(klass, nullptr) << "GameTests." << name;
    return klass;
}

// Arguments follow mono_runtime_invoke: a value type is passed as a pointer to its value, a
// reference type as the object pointer itself. Without `raised`, an exception fails the test; with
// it, the caller must check the text. A null class returns null and leaves `raised` empty.
MonoObject* CallStatic(MonoClass* klass, const char* method, std::vector<void*> arguments, std::string* raised)
{
    if (raised != nullptr)
        raised->clear();
    if (klass == nullptr)
        return nullptr;
    // Only the parameter count selects among overloads, not the argument types.
    MonoMethod* found = mono_class_get_method_from_name(klass, method, static_cast<int>(arguments.size()));
    EXPECT_NE(found, nullptr) << mono_class_get_name(klass) << "." << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
    std::string text;
    if (exception != nullptr)
    {
        MonoString* message = nullptr;
        MonoClass* exceptionClass = mono_object_get_class(exception);
        MonoProperty* property = mono_class_get_property_from_name(mono_get_exception_class(), "Message");
        MonoObject* inner = nullptr;
        if (property != nullptr)
            message = reinterpret_cast<MonoString*>(mono_property_get_value(property, exception, nullptr, &inner));
        // The class name comes without its namespace: a System.ArgumentException with message
        // "bad" gives "ArgumentException: bad".
        text = std::string(mono_class_get_name(exceptionClass)) + ": " + (message != nullptr ? ScriptingStringToStdString(message) : "");
    }
    if (raised != nullptr)
        *raised = text;
    else
        EXPECT_EQ(text, "") << "from " << mono_class_get_name(klass) << "." << method;
    return result;
}

int32_t UnboxInt(MonoObject* value)
{
    // The object must be a boxed 32-bit integer. INT32_MIN stands for null, so a method that
    // really returns INT32_MIN looks the same.
    return value != nullptr ? *static_cast<int32_t*>(mono_object_unbox(value)) : INT32_MIN;
}

int32_t CallInt(MonoClass* klass, const char* method, std::vector<void*> arguments)
{
    return UnboxInt(CallStatic(klass, method, std::move(arguments)));
}

namespace
{
// T must have the size of the managed element, because the bytes are copied unconverted. A null
// array gives an empty vector.
template<typename T>
std::vector<T> ArrayOf(MonoObject* object)
{
    std::vector<T> values;
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    if (array == nullptr)
        return values;
    const uintptr_t length = mono_array_length(array);
    values.resize(length);
    if (length != 0)
        std::memcpy(values.data(), mono_array_addr_with_size(array, sizeof(T), 0), length * sizeof(T));
    return values;
}

// The raw copy bypasses the garbage collector's write barrier, so this suits only elements that
// hold no references.
template<typename T>
MonoArray* NewArray(MonoClass* elementClass, const std::vector<T>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, values.size());
    if (!values.empty())
        std::memcpy(mono_array_addr_with_size(array, sizeof(T), 0), values.data(), values.size() * sizeof(T));
    return array;
}
}

std::vector<int32_t> IntArray(MonoObject* array) { return ArrayOf<int32_t>(array); }
std::vector<float> FloatArray(MonoObject* array) { return ArrayOf<float>(array); }
std::vector<int8_t> SByteArray(MonoObject* array) { return ArrayOf<int8_t>(array); }

std::vector<std::string> StringArray(MonoObject* object)
{
    std::vector<std::string> values;
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    if (array == nullptr)
        return values;
    for (uintptr_t i = 0; i < mono_array_length(array); ++i)
        values.push_back(ScriptingStringToStdString(mono_array_get(array, MonoString*, i)));
    return values;
}

// The runtime may not be up yet: a call's arguments can be made before the class it goes to.
MonoArray* NewByteArray(const std::vector<uint8_t>& bytes)
{
    EnsureGameTestRuntime();
    return NewArray(mono_get_byte_class(), bytes);
}

MonoArray* NewSByteArray(const std::vector<int8_t>& bytes)
{
    EnsureGameTestRuntime();
    return NewArray(mono_get_sbyte_class(), bytes);
}

// The text is read as UTF-8 up to the first NUL, so anything after an embedded NUL is dropped.
MonoString* NewString(const std::string& text)
{
    EnsureGameTestRuntime();
    return mono_string_new(mono_domain_get(), text.c_str());
}

// Elements are references, so each is stored through mono_array_setref, which tells the collector
// about it, instead of through NewArray's copy.
MonoArray* NewStringArray(const std::vector<std::string>& texts)
{
    EnsureGameTestRuntime();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        mono_array_setref(array, i, NewString(texts[i]));
    return array;
}
