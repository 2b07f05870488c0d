// The scripting side of the native-to-script message queue: parameters become managed objects
// (boxed int and float, string, object arrays nested at most ten deep) and queued messages reach
// the methods of the tests' MessageProbe scripts through the queue's pass, as the player loop
// runs it.
#include "PlatformDependent/iPhonePlayer/Input/SendMessageQueue.h"
#include "Runtime/Mono/SendMessageToScripts.h"

#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
using SendMessageToScriptsTest = ScriptComponentTest;

SendMessageRecord Message(const char* path, const char* method, SendMessageParam parameter)
{
    SendMessageRecord record;
    record.objectPath = path;
    record.methodName = method;
    record.parameter = std::move(parameter);
    return record;
}

// Arrays nested levels deep, a string innermost.
SendMessageParam Nested(int levels)
{
    SendMessageParam parameter = SendMessageParam::String("core");
    for (int i = 0; i < levels; ++i)
        parameter = SendMessageParam::Array({parameter});
    return parameter;
}

// How deep the arrays of the converted object go, and what the innermost element is: "null",
// "string:<text>" or the class name.
std::string Describe(MonoObject* object, int& arrays)
{
    arrays = 0;
    while (object != nullptr && mono_object_get_class(object) == mono_array_class_get(mono_get_object_class(), 1))
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        if (mono_array_length(array) != 1)
            return "length " + std::to_string(mono_array_length(array));
        ++arrays;
        object = mono_array_get(array, MonoObject*, 0);
    }
    if (object == nullptr)
        return "null";
    if (mono_object_get_class(object) == mono_get_string_class())
        return "string:" + ScriptingStringToStdString(reinterpret_cast<MonoString*>(object));
    return mono_class_get_name(mono_object_get_class(object));
}

TEST_F(SendMessageToScriptsTest, ParametersBecomeManagedObjects)
{
    {
        MonoObject* boxed = SendMessageParamToScriptObject(SendMessageParam::Int(-12));
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(mono_object_get_class(boxed), mono_get_int32_class());
        EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(boxed)), -12);
    }
    {
        MonoObject* boxed = SendMessageParamToScriptObject(SendMessageParam::Float(2.5f));
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(mono_object_get_class(boxed), mono_get_single_class());
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(boxed)), 2.5f);
    }
    {
        // The bytes and their length, an embedded zero included; none gives the empty text.
        MonoObject* text = SendMessageParamToScriptObject(SendMessageParam::String(std::string("h\xC3\xA9", 3)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(mono_string_length(reinterpret_cast<MonoString*>(text)), 2);
        MonoObject* empty = SendMessageParamToScriptObject(SendMessageParam::String(""));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(mono_string_length(reinterpret_cast<MonoString*>(empty)), 0);
    }
    for (int32_t type : {0, 1, 6, -1})
    {
        SendMessageParam other;
        other.type = type;
        EXPECT_EQ(SendMessageParamToScriptObject(other), nullptr) << type;
    }
    {
        // Mixed elements; one that converts to null stays null.
        SendMessageParam unknown;
        unknown.type = 9;
        MonoObject* object = SendMessageParamToScriptObject(SendMessageParam::Array({SendMessageParam::Int(1), unknown, SendMessageParam::String("s")}));
        ASSERT_NE(object, nullptr);
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        ASSERT_EQ(mono_array_length(array), 3u);
        EXPECT_EQ(mono_object_get_class(mono_array_get(array, MonoObject*, 0)), mono_get_int32_class());
        EXPECT_EQ(mono_array_get(array, MonoObject*, 1), nullptr);
        EXPECT_EQ(mono_object_get_class(mono_array_get(array, MonoObject*, 2)), mono_get_string_class());
    }
}

TEST_F(SendMessageToScriptsTest, ArraysNestDownToTheTenthLevel)
{
    struct Case
    {
        int levels;
        int arrays;           // arrays the result has
        const char* inner;    // and what sits innermost
    };
    // Depth counts every conversion, the innermost value's too: nine arrays keep their string
    // (the tenth conversion); from ten arrays on, the eleventh conversion gives null.
    const Case cases[] = {
        {0, 0, "string:core"},
        {1, 1, "string:core"},
        {9, 9, "string:core"},
        {10, 10, "null"},
        {11, 10, "null"},
        {15, 10, "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levels);
        int arrays = 0;
        EXPECT_EQ(Describe(SendMessageParamToScriptObject(Nested(c.levels)), arrays), c.inner);
        EXPECT_EQ(arrays, c.arrays);
    }
    // The depth is restored after a cut-off: a flat value converts again.
    EXPECT_NE(SendMessageParamToScriptObject(SendMessageParam::Int(1)), nullptr);
}

TEST_F(SendMessageToScriptsTest, QueuedMessagesReachTheScriptMethods)
{
    GameObject& root = NewGameObject("Board");
    GameObject& child = NewGameObject("Cell", &root);
    SetStringField(AddScript(root, "MessageProbe")->GetInstance(), "tag", "b");
    SetStringField(AddScript(child, "MessageProbe")->GetInstance(), "tag", "c");
    NewGameObject("Plain");
    ProcessSendMessageQueue(GetSendMessageQueue());
    ClearLogs();

    QueueSendMessage(Message("Board", "TakeInt", SendMessageParam::Int(41)));
    QueueSendMessage(Message("/Board/Cell", "TakeString", SendMessageParam::String("hi")));
    QueueSendMessage(Message("Board", "TakeFloat", SendMessageParam::Float(0.25f)));
    QueueSendMessage(Message("Board", "TakeObject", SendMessageParam::Array({SendMessageParam::Int(1)})));
    QueueSendMessage(Message("Nowhere", "TakeInt", SendMessageParam::Int(1)));
    QueueSendMessage(Message("Plain", "TakeInt", SendMessageParam::Int(1)));
    QueueSendMessage(Message("Board", "NoSuchMethod", SendMessageParam::Int(1)));
    ConsoleCapture console;
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_EQ(console.Stop(),
              "SendMessage: object Nowhere not found!\n"
              "SendMessage: object Plain does not have receiver for function TakeInt!\n"
              "SendMessage: object Board does not have receiver for function NoSuchMethod!\n");
    EXPECT_EQ(MessageLog(), "b.TakeInt(41),c.TakeString(hi),b.TakeFloat(25/100),b.TakeObject(System.Object[])");
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0u);
}
}
