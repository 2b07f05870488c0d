/*
 * Finds engine classes and methods by name, invokes them through the Mono runtime and turns
 * managed exceptions into comparable text. Call looks the method up, runs it and records the
 * outcome in `raised`; CallString and CallBool convert what it returns. A raise and a null result
 * both come back as null, so `raised` is what tells them apart.
 */
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include "Runtime/Mono/ScriptingStrings.h"

MonoClass* EngineCallTest::EngineClass(const char* name, const char* nameSpace)
{
    MonoClass* klass = mono_class_from_name(manager->GetEngineImage(), nameSpace, name);
    EXPECT_NE(klass, nullptr) << nameSpace << "." << name;
    return klass;
}

MonoMethod* EngineCallTest::EngineMethod(const char* className, const char* methodName, int parameterCount)
{
    MonoClass* klass = EngineClass(className);
    // Name and parameter count are the whole key, so overloads with the same count cannot be told
    // apart here.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, parameterCount) : nullptr;
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    return method;
}

MonoObject* EngineCallTest::Call(const char* className, const char* methodName, MonoObject* self, void** arguments, int parameterCount)
{
    raised.clear();
    MonoMethod* method = EngineMethod(className, methodName, parameterCount);
    if (method == nullptr)
    {
        // Not empty, so a test that expects no exception fails as well.
        raised = "no such method";
        return nullptr;
    }
    MonoObject* exception = nullptr;
    // Given a place for the exception, the runtime stores it there instead of letting it propagate
    // into native code.
    MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
    raised = DescribeManagedException(exception);
    return exception != nullptr ? nullptr : result;
}

std::string EngineCallTest::CallString(const char* className, const char* methodName, MonoObject* self, void** arguments, int parameterCount)
{
    MonoObject* result = Call(className, methodName, self, arguments, parameterCount);
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : std::string("<none>");
}

bool EngineCallTest::CallBool(const char* className, const char* methodName, MonoObject* self, void** arguments, int parameterCount)
{
    MonoObject* result = Call(className, methodName, self, arguments, parameterCount);
    // A raise reads as false, so a test expecting false should look at `raised` too.
    return result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

void ExpectManagedRecordLayout(MonoClass* klass, size_t nativeSize, std::initializer_list<ManagedFieldOffset> fields)
{
    ASSERT_NE(klass, nullptr);
    uint32_t alignment = 0;
    EXPECT_EQ(mono_class_value_size(klass, &alignment), static_cast<int>(nativeSize)) << mono_class_get_name(klass);
    for (const ManagedFieldOffset& field : fields)
    {
        MonoClassField* managed = mono_class_get_field_from_name(klass, field.name);
        ASSERT_NE(managed, nullptr) << field.name;
        // Subtracting the object header gives the offset within the value itself: with a 16-byte
        // header, a field reported at 20 lies at 4.
        EXPECT_EQ(mono_field_get_offset(managed) - sizeof(MonoObject), field.offset) << field.name;
    }
}

namespace
{
// An object field of the exception's class or a base class (null when none has it).
MonoObject* ExceptionField(MonoObject* exception, const char* name)
{
    MonoClassField* field = nullptr;
    // Starts at the exception's own class and climbs until a class yields the field, so derived
    // exceptions work too.
    for (MonoClass* c = mono_object_get_class(exception); c != nullptr && field == nullptr; c = mono_class_get_parent(c))
        field = mono_class_get_field_from_name(c, name);
    MonoObject* value = nullptr;
    if (field != nullptr)
        mono_field_get_value(exception, field, &value);
    return value;
}
}

// Follows the chain of inner exceptions recursively and ends at one without an inner. A failed
// type initialiser reads like "System.TypeInitializationException: <message> <-
// System.NullReferenceException".
std::string DescribeManagedException(MonoObject* exception)
{
    if (exception == nullptr)
        return "";
    MonoClass* klass = mono_object_get_class(exception);
    std::string text = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
    const std::string messageText = ScriptingStringToStdString(reinterpret_cast<MonoString*>(ExceptionField(exception, "_message")));
    if (!messageText.empty())
        text += ": " + messageText;
    // Type initialisers and reflection wrap the interesting exception.
    if (MonoObject* inner = ExceptionField(exception, "_innerException"))
        text += " <- " + DescribeManagedException(inner);
    return text;
}
