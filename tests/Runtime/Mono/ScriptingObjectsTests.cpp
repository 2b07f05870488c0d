/*
 * Tests the helpers that create and construct managed objects, read arrays, relate classes and
 * recognise generic lists. Expected values come either from fields of small test classes or from
 * the Mono API asked for the same thing directly. The fixture only makes sure that the scripting
 * runtime is running; the tests share nothing else.
 */
#include "Runtime/Mono/ScriptingObjects.h"

#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

namespace
{
class ScriptingObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestScriptingRuntime(); }

    // Reads the integer field named value from the object's own class. The class must have that
    // field, since the result of the lookup is used unchecked.
    int ValueOf(MonoObject* object)
    {
        int value = 0;
        mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), "value"), &value);
        return value;
    }
};
}

TEST_F(ScriptingObjectsTest, RunDefaultConstructor)
{
    // Any pointer that is not null will do, as it is only compared. It shows that a successful
    // call clears the slot.
    MonoObject* exception = reinterpret_cast<MonoObject*>(1);

    MonoObject* constructed = ScriptingObjectNew(GetTestClass("DefaultConstructed"));
    ASSERT_NE(constructed, nullptr);
    EXPECT_EQ(ValueOf(constructed), 0) << "ScriptingObjectNew runs no constructor";
    RunDefaultConstructor(constructed, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ValueOf(constructed), 7);

    // Only a constructor with parameters: nothing runs.
    MonoObject* parameterOnly = ScriptingObjectNew(GetTestClass("ParameterOnlyConstructed"));
    // Set again because the call before cleared it; otherwise the null below would prove nothing.
    exception = reinterpret_cast<MonoObject*>(1);
    RunDefaultConstructor(parameterOnly, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ValueOf(parameterOnly), 0);

    MonoObject* throwing = ScriptingObjectNew(GetTestClass("ThrowingConstructor"));
    RunDefaultConstructor(throwing, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "NotSupportedException");

    LogCapture log;
    // Runs the same failing constructor once more, this time without a slot: the exception goes to
    // the log as its single entry.
    RunDefaultConstructorLogged(throwing);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeException);
    EXPECT_NE(log.Entries()[0].message.find("raised by a constructor"), std::string::npos);
}

TEST_F(ScriptingObjectsTest, ArraysAndClasses)
{
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), 5);
    EXPECT_EQ(ScriptingArrayLength(array), 5);
    // The element size is needed to find the elements from native code. Writing the last of the
    // five through this pointer and reading it back through the runtime shows that both address
    // the same memory.
    int* elements = static_cast<int*>(ScriptingArrayElements(array, sizeof(int)));
    elements[4] = 99;
    EXPECT_EQ(mono_array_get(array, int, 4), 99);

    MonoClass* exceptionClass = mono_class_from_name(mono_get_corlib(), "System", "Exception");
    MonoClass* argumentClass = mono_class_from_name(mono_get_corlib(), "System", "ArgumentException");
    MonoClass* serializable = mono_class_from_name(mono_get_corlib(), "System.Runtime.Serialization", "ISerializable");
    EXPECT_TRUE(ScriptingClassIsSubclassOf(argumentClass, exceptionClass));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(argumentClass, serializable)) << "interfaces count";
    EXPECT_FALSE(ScriptingClassIsSubclassOf(exceptionClass, argumentClass));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(nullptr, exceptionClass));
    // An array is an object too, and its class is the array class rather than that of its
    // elements.
    EXPECT_EQ(ScriptingClassOfObject(reinterpret_cast<MonoObject*>(array)), mono_array_class_get(mono_get_int32_class(), 1));
}

// The element field is the array inside the list that holds its items. A plain array has no such
// field, so it gives null.
TEST_F(ScriptingObjectsTest, ListElementFieldOnlyForGenericLists)
{
    MonoClass* holder = GetTestClass("ListHolder");
    ASSERT_NE(holder, nullptr);
    MonoType* listType = mono_field_get_type(mono_class_get_field_from_name(holder, "numbers"));
    MonoType* arrayType = mono_field_get_type(mono_class_get_field_from_name(holder, "plain"));

    MonoClassField* items = ScriptingListElementField(mono_type_get_type(listType), listType);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(mono_field_get_name(items), "_items");
    // The code for a one-dimensional, zero-based array.
    EXPECT_EQ(mono_type_get_type(mono_field_get_type(items)), MONO_TYPE_SZARRAY);

    EXPECT_EQ(ScriptingListElementField(mono_type_get_type(arrayType), arrayType), nullptr);
    // The type code alone is not enough: a generic instance without its type gives null.
    EXPECT_EQ(ScriptingListElementField(MONO_TYPE_GENERICINST, nullptr), nullptr);
}
