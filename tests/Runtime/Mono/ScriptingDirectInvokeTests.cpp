/*
 * Exercises calls to compiled managed methods through a raw entry pointer. Method finds a method
 * of the Counter class, GetScriptingDirectEntry turns it into an entry or null, and
 * InvokeScriptingDirectEntry runs the entry on a target and returns the exception, or null when
 * there was none. Targets are held by GC handles and fetched from the handle for each call. The
 * tests then read the object's count field to see which calls took effect.
 */
#include "Runtime/Mono/ScriptingDirectInvoke.h"

#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
class ScriptingDirectInvokeTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so the tests use both members
    // without checking them.
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        counterClass = GetTestClass("Counter");
        ASSERT_NE(counterClass, nullptr);
        countField = mono_class_get_field_from_name(counterClass, "count");
        ASSERT_NE(countField, nullptr);
    }

    MonoMethod* Method(const char* name, int parameterCount)
    {
        return mono_class_get_method_from_name(counterClass, name, parameterCount);
    }

    int CountOf(MonoObject* counter)
    {
        // Mono copies the raw field value into this buffer, so its type has to match the width of
        // the managed field.
        int value = 0;
        mono_field_get_value(counter, countField, &value);
        return value;
    }

    MonoClass* counterClass = nullptr;
    MonoClassField* countField = nullptr;
};
}

TEST_F(ScriptingDirectInvokeTest, OnlyParameterlessVoidInstanceMethodsGetAnEntry)
{
    ASSERT_NE(AotDirectMethodLookup, 0);
    struct Case
    {
        const char* method;
        int parameterCount;
        bool expected;
    };
    const Case cases[] = {
        {"Increment", 0, true},
        {"Empty", 0, true},
        {"StaticMethod", 0, false},
        {"WithParameter", 1, false},
        {"ReturnsValue", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        MonoMethod* method = Method(c.method, c.parameterCount);
        // Checked first because a null method also gives a null entry, as the last line of this
        // test shows; a misspelt name would otherwise pass as one of the false rows.
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(GetScriptingDirectEntry(method) != nullptr, c.expected);
    }
    EXPECT_EQ(GetScriptingDirectEntry(nullptr), nullptr);
}

TEST_F(ScriptingDirectInvokeTest, CallsTheMethodOnTheTarget)
{
    void* entry = GetScriptingDirectEntry(Method("Increment", 0));
    ASSERT_NE(entry, nullptr);
    MonoObject* counter = ScriptingObjectNew(counterClass);
    // The handle keeps the object alive and at one address between the calls, until it is freed at
    // the end.
    const ScriptingGCHandle handle = ScriptingGCHandleNewPinned(counter);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(InvokeScriptingDirectEntry(entry, ScriptingGCHandleGetTarget(handle)), nullptr);
    EXPECT_EQ(CountOf(ScriptingGCHandleGetTarget(handle)), 3);
    ScriptingGCHandleFree(handle);
}

TEST_F(ScriptingDirectInvokeTest, AnExceptionIsReturnedAndLaterCallsStillWork)
{
    void* throwing = GetScriptingDirectEntry(Method("Throw", 0));
    void* increment = GetScriptingDirectEntry(Method("Increment", 0));
    ASSERT_TRUE(throwing && increment);
    MonoObject* counter = ScriptingObjectNew(counterClass);
    const ScriptingGCHandle handle = ScriptingGCHandleNewPinned(counter);

    // The managed exception comes back as a return value, so the native test code simply continues
    // after the call.
    MonoException* exception = InvokeScriptingDirectEntry(throwing, ScriptingGCHandleGetTarget(handle));
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))), "InvalidOperationException");

    EXPECT_EQ(InvokeScriptingDirectEntry(increment, ScriptingGCHandleGetTarget(handle)), nullptr);
    // The count is 1 from the single increment: the call that threw added nothing and did not stop
    // the next one from working.
    EXPECT_EQ(CountOf(ScriptingGCHandleGetTarget(handle)), 1);
    ScriptingGCHandleFree(handle);
}

TEST_F(ScriptingDirectInvokeTest, ACollectionDuringTheCallKeepsTheTargetValid)
{
    void* entry = GetScriptingDirectEntry(Method("CollectAndIncrement", 0));
    ASSERT_NE(entry, nullptr);
    // The new object goes straight into the handle without a local variable, leaving the handle as
    // the reference meant to keep it alive through five collections.
    const ScriptingGCHandle handle = ScriptingGCHandleNewPinned(ScriptingObjectNew(counterClass));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(InvokeScriptingDirectEntry(entry, ScriptingGCHandleGetTarget(handle)), nullptr);
    EXPECT_EQ(CountOf(ScriptingGCHandleGetTarget(handle)), 5);
    ScriptingGCHandleFree(handle);
}

TEST_F(ScriptingDirectInvokeTest, WeakHandleForgetsACollectedObject)
{
    ScriptingGCHandle weak = ScriptingGCHandleNewWeak(ScriptingObjectNew(counterClass));
    // A zero handle also has a null target, as the end of this test checks, so without this line a
    // handle that was never made would look like a collected object.
    ASSERT_NE(weak, 0u);
    void* collect = GetScriptingDirectEntry(Method("CollectAndIncrement", 0));
    // A second object serves as the call's target, because using the weak one would keep it alive
    // during the collection.
    const ScriptingGCHandle strong = ScriptingGCHandleNewPinned(ScriptingObjectNew(counterClass));
    // The collection runs in managed code, where no native frame holds the weak target.
    EXPECT_EQ(InvokeScriptingDirectEntry(collect, ScriptingGCHandleGetTarget(strong)), nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(weak), nullptr);
    ScriptingGCHandleFree(weak);
    ScriptingGCHandleFree(strong);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
}
