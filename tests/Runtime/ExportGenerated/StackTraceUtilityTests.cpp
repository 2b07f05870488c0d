// The engine module's stack-trace formatting, called as the engine calls it.
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>

namespace
{
// Feeds raw traces, exceptions and a live call into the managed StackTraceUtility and checks the
// text it returns. The project folder is set by one call and used by later ones, so it is state
// shared between calls: the table sets it before each row and teardown sets it again while the
// runtime is still up. Arguments follow the runtime's calling rule, with references passed as they
// are and values by address.
class StackTraceUtilityTest : public EngineCallTest
{
protected:
    // A null folder goes in as a managed null. The assertion in here leaves only this helper, so a
    // calling test still runs on after a failure.
    void SetProjectFolder(const char* folder)
    {
        void* arguments[] = {folder != nullptr ? ScriptingStringNew(folder) : nullptr};
        Call("StackTraceUtility", "SetProjectFolder", arguments, 1);
        ASSERT_EQ(raised, "");
    }

    void TearDown() override
    {
        SetProjectFolder("");
        EngineCallTest::TearDown();
    }

    // The flag is copied to a MonoBoolean first because the runtime reads a managed bool of that
    // type through the pointer.
    std::string Postprocess(const char* raw, bool strip)
    {
        MonoBoolean stripArgument = strip;
        void* arguments[] = {raw != nullptr ? ScriptingStringNew(raw) : nullptr, &stripArgument};
        return CallString("StackTraceUtility", "PostprocessStacktrace", nullptr, arguments, 2);
    }
};
}

TEST_F(StackTraceUtilityTest, PostprocessStacktrace_Table)
{
    struct Case
    {
        const char* name;
        const char* raw;
        bool strip;
        const char* folder;
        const char* expected;
    };
    // Row three traced: "at " is cut, "[0x0001a]" is dropped, " in /proj/Assets/Player.cs:12"
    // becomes " (at ...)" and the folder "/proj/" goes, leaving "(at Assets/Player.cs:12)". In the
    // stop-prefix row Game.B is lost as well, since nothing after the stopping frame is kept. Of
    // the two System.String frames the later one, Concat, which stands next to Game.A, survives.
    const Case cases[] = {
        {"null gives the empty text", nullptr, true, "", ""},
        {"frame prefix and IL note removed, file shown", "  at Game.Player.Update () [0x0001a] in /proj/Assets/Player.cs:12 \n", false, "",
         "Game.Player.Update () (at /proj/Assets/Player.cs:12)\n"},
        {"project folder removed", "at Game.Player.Update () [0x0001a] in /proj/Assets/Player.cs:12", false, "/proj/",
         "Game.Player.Update () (at Assets/Player.cs:12)\n"},
        {"no file information removed", "at Game.Player.Update () [0x00000] in <filename unknown>:0", false, "",
         "Game.Player.Update ()\n"},
        {"backslashes become slashes", "at Game.A () [0x00001] in C:\\proj\\A.cs:3", false, "", "Game.A () (at C:/proj/A.cs:3)\n"},
        {"empty lines and skip prefix dropped", "\n\n--- End of inner exception stack trace ---\nat Game.A ()\n", false, "", "Game.A ()\n"},
        {"skip markers dropped", "at (wrapper managed-to-native) MirelEngine.Debug:Internal_Log\nat Game.A ()", false, "", "Game.A ()\n"},
        {"stop prefix ends the trace when stripping",
         "at Game.A ()\nat MirelEngine.SetupCoroutine.InvokeMember (System.Object,string,object)\nat Game.B ()", true, "", "Game.A ()\n"},
        {"stop prefix kept without stripping", "at Game.A ()\nat MirelEngine.SetupCoroutine.InvokeMember (System.Object)", false, "",
         "Game.A ()\nMirelEngine.SetupCoroutine.InvokeMember (System.Object)\n"},
        {"consecutive system frames collapse, the last is cut",
         "at System.String.Format (string) [0x00010] in <x>:0\nat System.String.Concat () [0x00002] in <y>:0\nat Game.A ()", true, "",
         "System.String.Concat ()\nGame.A ()\n"},
        {"a null project folder removes nothing", "at Game.A () [0x00001] in /p/A.cs:3", false, nullptr, "Game.A () (at /p/A.cs:3)\n"},
        {"bracketed lines dropped when stripping", "[engine frames]\nat Game.A ()", true, "", "Game.A ()\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetProjectFolder(c.folder);
        EXPECT_EQ(Postprocess(c.raw, c.strip), c.expected);
        EXPECT_EQ(raised, "");
    }
}

TEST_F(StackTraceUtilityTest, ExtractStringFromException_InnermostMessageAndInnerFramesFirst)
{
    MonoObject* chained = InvokeTestStatic("EngineApiProbe", "Chained", nullptr, 0);
    ASSERT_NE(chained, nullptr);
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    // The last two are out parameters: the method stores the new strings through the addresses of
    // message and trace.
    void* arguments[] = {chained, &message, &trace};
    Call("StackTraceUtility", "ExtractStringFromExceptionInternal", arguments, 3);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(ScriptingStringToStdString(message), "InvalidOperationException: inner text");
    const std::string text = ScriptingStringToStdString(trace);
    const size_t inner = text.find("ThrowInner");
    const size_t rethrow = text.find("Rethrow as ArgumentException: outer text\n");
    // "Chained" may also occur among the inner frames, so the search starts at the rethrow line.
    // If that line is missing it starts at 0, which keeps this check meaningful by itself.
    const size_t outer = text.find("Chained", rethrow == std::string::npos ? 0 : rethrow);
    EXPECT_NE(inner, std::string::npos) << text;
    EXPECT_NE(rethrow, std::string::npos) << text;
    EXPECT_NE(outer, std::string::npos) << text;
    EXPECT_LT(inner, rethrow) << text;
    EXPECT_LT(rethrow, outer) << text;

    // What is not an exception is refused with the library's argument exception.
    MonoObject* notAnException = reinterpret_cast<MonoObject*>(ScriptingStringNew("text"));
    // Covers both a null and an object of the wrong type, here a string.
    for (MonoObject* bad : {static_cast<MonoObject*>(nullptr), notAnException})
    {
        void* badArguments[] = {bad, &message, &trace};
        Call("StackTraceUtility", "ExtractStringFromExceptionInternal", badArguments, 3);
        // With position 0, rfind tests whether raised begins with the type name, and any text
        // after the name is allowed.
        EXPECT_EQ(raised.rfind("System.ArgumentException", 0), 0u) << raised;
    }
}

TEST_F(StackTraceUtilityTest, ExtractStackTrace_FramesOfTheCallerWithoutTheFormatterItself)
{
    SetProjectFolder("/nowhere/");
    const std::string trace = CallString("StackTraceUtility", "ExtractStackTrace", nullptr);
    EXPECT_EQ(raised, "");
    // The formatter's own frame must not lead the trace it returns.
    EXPECT_EQ(trace.find("StackTraceUtility:ExtractStackTrace"), std::string::npos) << trace;
    // Frames read "Namespace.Type:Method(Parameters)" and end with a line feed.
    if (!trace.empty())
    {
        // An empty trace is accepted, as the call comes from native code and may have no managed
        // caller to list.
        EXPECT_EQ(trace.back(), '\n');
    }
}
