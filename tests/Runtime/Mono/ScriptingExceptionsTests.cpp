/*
 * Checks how native code raises managed exceptions, how such exceptions are logged and how a
 * source position is read from a stack trace. For a raise, CatchRaised calls the managed
 * ExceptionProbe, which calls back into ExceptionProbe_RaiseKind; the exception travels to the
 * managed caller, which returns its type and message joined by a bar, or "none". The flag
 * g_RanAfterRaise is shared between the callback and the tests and shows whether native code
 * continued. Tests that need the engine module enter the data folder before they create a
 * MonoManager.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Set only at the end of ExceptionProbe_RaiseKind, so it stays false when a raise really leaves
// the function. Reset it before each call that is to be judged by it.
bool g_RanAfterRaise = false;

[[noreturn]] void RaiseWithFormat(void (*raise)(const char*, ...), const std::string& text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is taken
    // literally.
    raise("%s", text.c_str());
    // The function pointer type does not say that the call never returns. The abort keeps the
    // noreturn promise and ends the process if a raise does come back.
    std::abort();
}

// RaiseExceptionFormat takes a va_list, which only a variadic function can build from its own
// arguments; this wrapper supplies one.
[[noreturn]] void CallRaiseExceptionFormat(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseExceptionFormat(nameSpace, className, format, arguments);
}

// MirelTests.ExceptionProbe::RaiseKind
void ExceptionProbe_RaiseKind(int kind, MonoString* text)
{
    const std::string message = ScriptingStringToStdString(text);
    // The cases need no break because each raise leaves the function. Only a kind without a case,
    // such as 99, gets to the flag below.
    switch (kind)
    {
    case 0:
        RaiseNullReferenceException();
    case 1:
        RaiseWithFormat(&RaiseNullReferenceExceptionFormat, message);
    case 2:
        RaiseWithFormat(&RaiseIndexOutOfRangeExceptionFormat, message);
    case 3:
        RaiseWithFormat(&RaiseSecurityExceptionFormat, message);
    case 4:
        CallRaiseExceptionFormat("System", "ArgumentException", "%s", message.c_str());
    case 5:
        RaiseWithFormat(&RaiseMirelExceptionFormat, message);
    default:
        break;
    }
    g_RanAfterRaise = true;
}

class ScriptingExceptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        // The runtime lasts for the whole process while the fixture is rebuilt for each test, so
        // the internal call is registered once, after the runtime has started.
        static bool registered = false;
        if (!registered)
            mono_add_internal_call("MirelTests.ExceptionProbe::RaiseKind", reinterpret_cast<const void*>(&ExceptionProbe_RaiseKind));
        registered = true;
        g_RanAfterRaise = false;
    }

    std::string CatchRaised(int kind, const std::string& text)
    {
        int kindArgument = kind;
        // Mono takes a value type argument by address and a reference type argument as the object
        // pointer itself, hence the different form of the two entries.
        void* arguments[] = {&kindArgument, ScriptingStringNewFromStdString(text)};
        MonoObject* result = InvokeTestStatic("ExceptionProbe", "CatchRaised", arguments, 2);
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
    }
};
}

TEST_F(ScriptingExceptionsTest, RaisedExceptionsArriveInTheManagedCaller)
{
    // Declared before the manager and so destroyed after it: the manager loads and is torn down
    // with the data folder as working folder.
    ScopedWorkingFolder working(TestDataFolder());
    // Not used by the rows directly, but the last one expects MirelEngine.MirelException, which
    // lives in the module loaded here.
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);

    struct Case
    {
        const char* name;
        int kind;
        std::string expected;
    };
    const Case cases[] = {
        {"null reference, empty message", 0, "System.NullReferenceException|"},
        {"null reference with text", 1, "System.NullReferenceException|no object here"},
        {"index out of range", 2, "System.IndexOutOfRangeException|no object here"},
        {"security", 3, "System.Security.SecurityException|no object here"},
        {"core library class by name", 4, "System.ArgumentException|no object here"},
        {"the engine's own exception", 5, "MirelEngine.MirelException|no object here"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_RanAfterRaise = false;
        EXPECT_EQ(CatchRaised(c.kind, "no object here"), c.expected);
        EXPECT_FALSE(g_RanAfterRaise) << "native code after the raise ran";
    }
    // No case matches 99, so the callback returns normally and sets the flag. This proves that the
    // flag can become true, which gives the false checks above their meaning.
    EXPECT_EQ(CatchRaised(99, "nothing"), "none");
    EXPECT_TRUE(g_RanAfterRaise);
}

TEST_F(ScriptingExceptionsTest, TheEngineExceptionHasItsFourConstructors)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    MonoClass* klass = mono_class_from_name(manager.GetEngineImage(), "MirelEngine", "MirelException");
    ASSERT_NE(klass, nullptr);
    std::vector<std::string> signatures;
    // Mono keeps its position in this opaque pointer: it must start as null, and the loop ends
    // when a null method comes back. The parameter loop below works the same way with its own
    // iterator.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        std::string text;
        void* parameters = nullptr;
        while (MonoType* type = mono_signature_get_params(signature, &parameters))
        {
            // Mono allocates this name for the caller, who has to release it with mono_free.
            char* name = mono_type_get_name(type);
            text += std::string(text.empty() ? "" : ",") + name;
            mono_free(name);
        }
        signatures.push_back(text);
    }
    // Sorted so that the order in which Mono lists the methods does not matter. The constructor
    // without parameters gives an empty string and comes first.
    std::sort(signatures.begin(), signatures.end());
    EXPECT_EQ(signatures, (std::vector<std::string> {"", "System.Runtime.Serialization.SerializationInfo,System.Runtime.Serialization.StreamingContext",
                                                      "System.String", "System.String,System.Exception"}));
}

TEST_F(ScriptingExceptionsTest, LongMessagesAreCutAndNeverSplitACharacter)
{
    const std::string separator = "System.IndexOutOfRangeException|";
    struct Case
    {
        const char* name;
        std::string text;
        std::string expectedMessage;
    };
    // With a limit of N bytes, N-1 letters plus a two-byte character make N+1 bytes. A plain cut
    // at N would keep half of that character, so all of it goes and N-1 bytes remain. After N-2
    // letters the same character ends exactly at N and stays, while "tail" is dropped. A four-byte
    // character after N-2 letters would be cut in the middle, which leaves N-2 bytes.
    const Case cases[] = {
        {"exactly the limit", std::string(kMaxExceptionMessageBytes, 'x'), std::string(kMaxExceptionMessageBytes, 'x')},
        {"one byte over", std::string(kMaxExceptionMessageBytes + 1, 'y'), std::string(kMaxExceptionMessageBytes, 'y')},
        {"far over", std::string(20000, 'z'), std::string(kMaxExceptionMessageBytes, 'z')},
        {"two-byte character across the limit", std::string(kMaxExceptionMessageBytes - 1, 'a') + "\xC3\xA9",
         std::string(kMaxExceptionMessageBytes - 1, 'a')},
        {"two-byte character ending at the limit", std::string(kMaxExceptionMessageBytes - 2, 'b') + "\xC3\xA9" + "tail",
         std::string(kMaxExceptionMessageBytes - 2, 'b') + "\xC3\xA9"},
        {"four-byte character across the limit", std::string(kMaxExceptionMessageBytes - 2, 'c') + "\xF0\x9F\x98\x80",
         std::string(kMaxExceptionMessageBytes - 2, 'c')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string result = CatchRaised(2, c.text);
        // Only the start of the result is printed on failure, since a message can be thousands of
        // bytes long.
        ASSERT_EQ(result.compare(0, separator.size(), separator), 0) << result.substr(0, 80);
        const std::string message = result.substr(separator.size());
        EXPECT_EQ(message.size(), c.expectedMessage.size());
        EXPECT_EQ(message, c.expectedMessage);
    }
}

TEST_F(ScriptingExceptionsTest, LogScriptException_LogsAnExceptionEntry)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);

    MonoMethod* thrower = GetTestMethod("ExceptionProbe", "ThrowArgument", 1);
    ASSERT_NE(thrower, nullptr);
    void* arguments[] = {ScriptingStringNew("bad argument text")};
    MonoObject* exception = nullptr;
    // Invoked directly because InvokeTestStatic would fail the test on the very exception that is
    // wanted here.
    mono_runtime_invoke(thrower, nullptr, arguments, &exception);
    ASSERT_NE(exception, nullptr);

    // Capturing starts after the throw, so the single entry counted below comes from
    // LogScriptException.
    LogCapture log;
    LogScriptException(reinterpret_cast<MonoException*>(exception), 0, "Prefix: ");
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeException);
    // A search from the end limited to position 0 can match only at the start, so this is a prefix
    // test.
    EXPECT_EQ(log.Entries()[0].message.rfind("Prefix: ", 0), 0u);
    EXPECT_NE(log.Entries()[0].message.find("bad argument text"), std::string::npos);

    // A null exception must log nothing, so the count stays at 1.
    LogScriptException(nullptr, 0, nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

// Works on plain strings, so it uses no fixture and does not start the runtime.
TEST(ScriptingStackTraceTest, FileAndLineOfTheFirstProjectEntry)
{
    struct Case
    {
        const char* name;
        const char* trace;
        std::string file;
        int line;
    };
    // A relative path or one under the project folder wins over earlier entries outside it: in the
    // third row A.cs:3 and B.cs:4 are passed over for Game/C.cs:5. If all entries lie outside, the
    // first one is the answer.
    const Case cases[] = {
        {"relative first entry", "Game.Update () (at Game/Areas/Map.cs:42)\nOther () (at Game/Net/Link.cs:7)\n", "Game/Areas/Map.cs", 42},
        {"absolute inside the project", "A () (at /project/Game/A.cs:3)\n", "/project/Game/A.cs", 3},
        {"absolute outside, later relative entry wins", "A () (at /elsewhere/A.cs:3)\nB () (at /elsewhere/B.cs:4)\nC () (at Game/C.cs:5)\n",
         "Game/C.cs", 5},
        {"absolute outside and no relative entry", "A () (at /elsewhere/A.cs:3)\n", "/elsewhere/A.cs", 3},
        {"backslashes become slashes", "A () (at Game\\Screens\\Menu.cs:12)\n", "Game/Screens/Menu.cs", 12},
        {"no entry", "A ()\nB ()\n", "", -1},
        {"empty", "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with values that no row expects, so a row without an entry passes
        // only if the function writes the empty name and -1 itself.
        std::string file = "unchanged";
        int line = 0;
        ExtractFileAndLineFromStackTrace(c.trace, "/project/", file, line);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(line, c.line);
    }
}
