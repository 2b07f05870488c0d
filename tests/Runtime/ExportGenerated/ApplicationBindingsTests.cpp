// The application, logging and preference API of the engine module, called through the runtime
// as scripts call it: quitting, the frame rate, screenshots, stream queries, kept objects, the
// log callback, page-script call texts, user authorisation, and the managed exceptions.
#include "Classes/FrameDriver.h"
#include "Runtime/ExportGenerated/ApplicationBindings.h"
#include "Platform/Foundation/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/SystemServicesTestHooks.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Calls the managed application API through the runtime, directly with Call or by way of the
// managed ApplicationProbe class, and then reads the engine state that the call should have
// changed. Both routes leave the exception text in `raised`, and small helpers unbox the results.
// Much of the state is shared by the whole process, such as the frame rate listener, the log
// callback and the input manager slot, so the fixture or the test itself has to put it back. The
// language code test needs none of this and calls the engine directly.
std::vector<int> s_FrameRates;
// The listener is a plain function without a context argument, so it can only record into a
// variable at file level.
void RecordFrameRate(int framesPerSecond)
{
    s_FrameRates.push_back(framesPerSecond);
}

class ApplicationBindingsTest : public EngineCallTest
{
protected:
    // The probes live in the test scripts image, so a missing image stops each test here instead
    // of failing in its first probe call.
    void SetUp() override
    {
        EngineCallTest::SetUp();
        ASSERT_NE(GetTestScriptsImage(), nullptr);
    }

    // The listener and the log callback outlive the fixture. Left in place, they would send frame
    // rates and log entries of later tests to this file's recorders. They are removed before the
    // base class tears down.
    void TearDown() override
    {
        SetTargetFrameRateListener(nullptr);
        SetLogCallback(nullptr, false);
        EngineCallTest::TearDown();
    }

    // Runs ApplicationProbe.<method>; an exception it returns is described in `raised`.
    MonoObject* Probe(const char* method, void** arguments = nullptr, int count = 0)
    {
        // An exception comes back through the same return value as an ordinary result, so the
        // object's class has to tell them apart. A probe therefore cannot return an exception as
        // its normal answer.
        MonoObject* result = InvokeTestStatic("ApplicationProbe", method, arguments, count);
        // Cleared on every call, so a text left by an earlier failure is not taken for this one.
        raised.clear();
        if (result != nullptr && mono_class_is_subclass_of(mono_object_get_class(result), mono_get_exception_class(), false))
        {
            raised = DescribeManagedException(result);
            return nullptr;
        }
        return result;
    }

    // The cast to a string is unchecked, so this is for probes that return a string.
    std::string ProbeString(const char* method, void** arguments = nullptr, int count = 0)
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Probe(method, arguments, count)));
    }

    // The fallback of -99 is not expected by any test here, so a call without a result shows up as
    // a mismatch instead of a crash.
    static int Int(MonoObject* boxed) { return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -99; }
    static float Float(MonoObject* boxed) { return boxed != nullptr ? *static_cast<float*>(mono_object_unbox(boxed)) : -99.0f; }

    // The engine operation a managed AsyncOperation holds.
    AsyncOperation* OperationOf(MonoObject* wrapper)
    {
        if (wrapper == nullptr)
            return nullptr;
        AsyncOperation* operation = nullptr;
        // Copies the pointer without taking a reference; a caller that needs the operation after
        // the wrapper is released must retain it first.
        mono_field_get_value(wrapper, mono_class_get_field_from_name(EngineClass("AsyncOperation"), "m_Ptr"), &operation);
        return operation;
    }

    // Gives the wrapper's reference back as its finaliser would.
    void ReleaseWrapper(MonoObject* wrapper)
    {
        // To be called once for each wrapper, since a second release finds no operation and
        // raises.
        Call("AsyncOperation", "InternalDestroy", wrapper, nullptr, 0);
        EXPECT_EQ(raised, "");
    }
};
}

TEST_F(ApplicationBindingsTest, QuitAndCancelQuitInOneFrameLeaveThePlayerRunning)
{
    // Without an input manager both are ignored.
    Probe("Quit");
    Probe("QuitThenCancel");
    // The quit request is kept in the input manager, so the test makes one and puts it in the
    // manager slot itself.
    InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kInputManagerSlot, input);
    Probe("QuitThenCancel");
    // The cancel came after the quit in the same probe call, so no request is left standing.
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    Probe("Quit");
    EXPECT_TRUE(GetInputManager().ShouldQuit());
    Call("Application", "CancelQuit");
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    // The slot is emptied before the object is deleted, so the engine does not keep a pointer to a
    // deleted manager.
    SetGameManager(kInputManagerSlot, nullptr);
    DeleteObjectWithLabel(input);
}

TEST_F(ApplicationBindingsTest, TargetFrameRateReachesTheFrameDriverAsAnInterval)
{
    SetTargetFrameRateListener(&RecordFrameRate);
    struct Case
    {
        int rate;
        int interval;
    };
    // The intervals agree with the whole part of 60 / rate, held at 1 or more: 30 gives 2, 20
    // gives 3, 45 gives 1, and 120 would give 0 but is raised to 1. Zero and negative rates also
    // give 1.
    const Case cases[] = {{0, 1}, {-1, 1}, {30, 2}, {45, 1}, {120, 1}, {20, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // Starting from an empty record lets the check below prove that one set call notifies the
        // listener exactly once.
        s_FrameRates.clear();
        int rate = c.rate;
        void* arguments[] = {&rate};
        Call("Application", "set_targetFrameRate", arguments, 1);
        EXPECT_EQ(raised, "");
        // The getter answers the rate as it was set, even -1; the conversion to an interval
        // happens later, in the frame driver.
        EXPECT_EQ(Int(Call("Application", "get_targetFrameRate")), c.rate);
        ASSERT_EQ(s_FrameRates, std::vector<int>{c.rate});
        EXPECT_EQ(DisplayLinkFrameIntervalForRate(s_FrameRates[0]), c.interval);
    }
}

TEST_F(ApplicationBindingsTest, ScreenshotSuperSizeIsClampedAndTheLastRequestWins)
{
    struct Case
    {
        const char* name;
        int superSize;
        int stored;
    };
    // The factor is held between 0 and 16: 40 is stored as 16 and -3 as 0, while 4 and 16 pass
    // unchanged.
    const Case cases[] = {{"above 16", 40, 16}, {"below 0", -3, 0}, {"in range", 4, 4}, {"the top", 16, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int size = c.superSize;
        // The string is a reference and goes in as it is; the integer is a value type and goes in
        // by address.
        void* arguments[] = {ScriptingStringNew("shot.png"), &size};
        Call("Application", "CaptureScreenshot", arguments, 2);
        EXPECT_EQ(GetPendingScreenshotSuperSize(), c.stored);
    }
    // The one-argument form asks for factor 0; a second request replaces the first.
    void* name[] = {ScriptingStringNew("second.png")};
    Call("Application", "CaptureScreenshot", name, 1);
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 0);
    // Just the end of the path is compared, because the folder in front of it depends on the
    // machine.
    EXPECT_TRUE(EndsWith(GetPendingScreenshotPath(), "/second.png")) << GetPendingScreenshotPath();
}

TEST_F(ApplicationBindingsTest, StreamQueriesWithoutLevels)
{
    // This process has no build settings: no level.
    ASSERT_EQ(GetLevelCount(), 0);
    struct Case
    {
        const char* name;
        const char* method;
        int index;
        float progress;
    };
    // With no levels the count is 0, so index 0 is already one past the end and is treated like a
    // negative index: progress 0.
    const Case progress[] = {
        {"index of the level count", "GetStreamProgressForLevel", 0, 0.0f},
        {"negative index", "GetStreamProgressForLevel", -1, 0.0f},
    };
    for (const Case& c : progress)
    {
        SCOPED_TRACE(c.name);
        int index = c.index;
        void* arguments[] = {&index};
        EXPECT_EQ(Float(Call("Application", c.method, arguments, 1)), c.progress);
    }
    // An unknown name reports progress 1, unlike an index out of range, and yet it cannot be
    // loaded.
    void* any[] = {ScriptingStringNew("no such level")};
    EXPECT_EQ(Float(Call("Application", "GetStreamProgressForLevelByName", any, 1)), 1.0f);
    EXPECT_FALSE(CallBool("Application", "CanStreamedLevelBeLoadedByName", nullptr, any, 1));
    int minusOne = -1;
    void* index[] = {&minusOne};
    EXPECT_FALSE(CallBool("Application", "CanStreamedLevelBeLoaded", nullptr, index, 1));
    EXPECT_EQ(Int(Call("Application", "get_streamedBytes")), 0);
    EXPECT_EQ(Int(Call("Application", "get_platform")), 8);
    EXPECT_FALSE(CallBool("Application", "get_isEditor", nullptr));
    EXPECT_TRUE(CallBool("Application", "get_isPlayer", nullptr));
    EXPECT_FALSE(CallBool("Application", "get_isWebPlayer", nullptr));
}

TEST_F(ApplicationBindingsTest, LevelLoadOfAnUnknownLevelLogsAndAnswersNull)
{
    // The capture must exist before the call, as the failure is told through the log and not by an
    // exception.
    LogCapture log;
    int form = 1;
    int index = -1;
    // Both the name and the index of -1 reach the engine, and both appear in the logged text.
    void* byName[] = {&form, ScriptingStringNew("Nowhere"), &index};
    EXPECT_EQ(Probe("LoadLevelForm", byName, 3), nullptr);
    EXPECT_TRUE(log.Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings."));
}

TEST_F(ApplicationBindingsTest, DontDestroyOnLoadIgnoresNullAndDestroyedObjects)
{
    GameObject* doomed = NewGameObject("Doomed");
    // The wrapper has to be fetched while the object still exists.
    MonoObject* wrapper = GetScriptingWrapper(doomed);
    ASSERT_NE(wrapper, nullptr);
    // The engine object lets go of its wrapper before it is deleted, which leaves the test with a
    // managed reference to a destroyed object.
    doomed->SetScriptObject(nullptr);
    DeleteObjectWithLabel(doomed);
    // The cast gives both list entries one type, which the braced list needs in order to be
    // deduced.
    for (MonoObject* target : {static_cast<MonoObject*>(nullptr), wrapper})
    {
        void* arguments[] = {target};
        Call("Application", "DontDestroyOnLoad", arguments, 1);
        EXPECT_EQ(raised, "");
    }
}

TEST_F(ApplicationBindingsTest, TheLogCallbackGetsMessageStackTraceAndType)
{
    MonoBoolean anyThread = 0;
    void* arguments[] = {&anyThread};
    Probe("RegisterRecorder", arguments, 1);
    // The engine holds its own forwarding function, not the script's delegate; the forwarder
    // passes each entry on to managed code.
    ASSERT_EQ(GetLogCallback(), &ForwardLogToScripts);
    ASSERT_FALSE(GetLogCallbackAnyThread());
    LogMessage("plain entry", 0, __FILE__, __LINE__, kLogModeInfo, 0, 0);
    LogMessage("broken", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
    PrintLogMessage("with trace", "at Here ()", nullptr, 0, __FILE__, __LINE__, kLogModeScriptWarning, 0, 0);
    void* text[] = {ScriptingStringNew("from a script")};
    Probe("LogError", text, 1);
    // Each recorded line is message, stack trace and type code, parted by bars. Info arrives as 3,
    // an error as 0 and a script warning as 2, and the script's own LogError gives the same 0 as
    // an engine error.
    EXPECT_EQ(ProbeString("Recorded"), "plain entry||3\nbroken||0\nwith trace|at Here ()|2\nfrom a script||0");

    // Registered for the main thread only: another thread's entry does not reach the script.
    std::thread([] { LogMessage("off the main thread", 0, __FILE__, __LINE__, kLogModeInfo, 0, 0); }).join();
    // The thread has been joined by now, so the missing entry is not a matter of timing.
    EXPECT_EQ(ProbeString("Recorded").find("off the main thread"), std::string::npos);

    // For any thread: the logging thread is attached for the call.
    anyThread = 1;
    Probe("RegisterRecorder", arguments, 1);
    EXPECT_TRUE(GetLogCallbackAnyThread());
    // Joining at once makes sure that the entry has been delivered before the recording is read.
    std::thread([] { LogMessage("off the main thread", 0, __FILE__, __LINE__, kLogModeWarning, 0, 0); }).join();
    // The whole text is compared, so nothing from the first registration may still be in the
    // recording.
    EXPECT_EQ(ProbeString("Recorded"), "off the main thread||2");
    // A null callback tells the engine that none is defined.
    Probe("Unregister");
    EXPECT_EQ(GetLogCallback(), nullptr);
}

TEST_F(ApplicationBindingsTest, ExternalCallTextsAreLoggedAsPageScriptCalls)
{
    LogCapture log;
    Probe("ExternalCalls");
    std::vector<std::string> calls;
    // Other log entries are skipped. The prefix is 15 characters long, so substr(15) leaves just
    // the call text.
    for (const CapturedLog& entry : log.Entries())
        if (entry.message.rfind("External Call: ", 0) == 0)
            calls.push_back(entry.message.substr(15));
    // Numbers and null stand bare, strings are quoted, and arrays become bracketed lists that can
    // nest. Inside a string the quote, the backslash and the line break are escaped, so the page
    // script sees one valid literal. The empty entry is a call whose logged text is nothing but
    // the prefix. The order of the calls counts too.
    const std::vector<std::string> expected = {
        "none();",
        "numbers(1, -2, 3, 4, 5);",
        "text(\"say \\\"hi\\\"\\\\\\nbye\", \"\\\"\", \"x\", null);",
        "lists([1, 2, 3], [\"a\", []], \"True\");",
        "",
        "f();",
        "g();",
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(ApplicationBindingsTest, ASecondAuthorizationRequestIsRefusedWithADoneOperation)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Mode 0 asks for nothing, so it counts as authorised.
    int none = 0;
    void* noModes[] = {&none};
    EXPECT_TRUE(CallBool("Application", "HasUserAuthorization", nullptr, noModes, 1));

    // Both known modes start granted: a request for them is done at once.
    int granted = 3;
    void* grantedModes[] = {&granted};
    MonoObject* done = Probe("RequestAuthorization", grantedModes, 1);
    ASSERT_NE(OperationOf(done), nullptr);
    EXPECT_TRUE(OperationOf(done)->IsFinished());
    EXPECT_FALSE(manager.IsRequestPending());
    ReleaseWrapper(done);

    // Mode 4 is not among the granted ones, so this request stays open until the reply further
    // down.
    int other = 4;
    void* otherMode[] = {&other};
    MonoObject* pending = Probe("RequestAuthorization", otherMode, 1);
    ASSERT_NE(OperationOf(pending), nullptr);
    EXPECT_FALSE(OperationOf(pending)->IsFinished());
    EXPECT_EQ(Int(Call("Application", "GetUserAuthorizationRequestMode_Internal")), 4);
    {
        // The inner scope limits the capture to the refused request.
        LogCapture log;
        MonoObject* second = Probe("RequestAuthorization", otherMode, 1);
        EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
        ASSERT_NE(OperationOf(second), nullptr);
        // The refused caller still gets an operation of its own, already finished, so a script
        // waiting on it does not hang; the first request stays pending.
        EXPECT_TRUE(OperationOf(second)->IsFinished());
        ReleaseWrapper(second);
    }
    AsyncOperation* operation = OperationOf(pending);
    // The pointer was read while the wrapper still held it. The extra reference keeps the
    // operation alive past the wrapper's release, so that its count can be read afterwards.
    operation->Retain();
    // A managed bool argument is read as one byte, which is why these are MonoBoolean and not int.
    MonoBoolean reply = 1;
    MonoBoolean remember = 1;
    void* answer[] = {&reply, &remember};
    Call("Application", "ReplyToUserAuthorizationRequest", answer, 2);
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_TRUE(CallBool("Application", "HasUserAuthorization", nullptr, otherMode, 1));
    // The request mode falls back to 0 once the reply has been handled, so nothing is pending any
    // more.
    EXPECT_EQ(Int(Call("Application", "GetUserAuthorizationRequestMode_Internal")), 0);
    ReleaseWrapper(pending);
    // One reference is left, the one taken above, which shows that the manager and the wrapper
    // have both given theirs back.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    // A wrapper without an operation (a second release) raises; the finaliser never makes one.
    Call("AsyncOperation", "InternalDestroy", pending, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");
}

TEST_F(ApplicationBindingsTest, VersionsFoldersAndURLs)
{
    EXPECT_EQ(CallString("Application", "get_mirelVersion", nullptr), "4.0.0r7");
    void* version[] = {ScriptingStringNew("4.0.0r7")};
    // The managed method returns a signed int, while the engine's version number is unsigned, so
    // the result is cast before the comparison.
    EXPECT_EQ(static_cast<uint32_t>(Int(Call("Application", "GetNumericMirelVersion", version, 1))), VersionStringToNumber("4.0.0r7"));
    // No build settings in this process: the data counts as built with 1.6.0.
    EXPECT_EQ(static_cast<uint32_t>(Int(Call("Application", "GetBuildMirelVersion"))), VersionStringToNumber("1.6.0"));
    EXPECT_EQ(CallString("Application", "get_webSecurityHostUrl", nullptr), "");
    EXPECT_FALSE(CallBool("Application", "get_webSecurityEnabled", nullptr));
    EXPECT_EQ(CallString("Application", "get_persistentDataPath", nullptr), GetPersistentDataFolder());
    EXPECT_EQ(CallString("Application", "get_streamingAssetsPath", nullptr), GetStreamingAssetsFolder());

    // The list of opened URLs is shared by the process and may hold entries from earlier tests.
    ClearOpenedURLsForTests();
    void* url[] = {ScriptingStringNew("https://example.org/a b")};
    Call("Application", "OpenURL", url, 1);
    // The address arrives just as the script gave it, with the space not escaped.
    EXPECT_EQ(GetOpenedURLsForTests(), std::vector<std::string>{"https://example.org/a b"});

    LogCapture log;
    // In this process mode 1 logs its message and returns, so the test can go on; mode 7 below
    // passes without an exception.
    int mode = 1;
    void* fatal[] = {&mode};
    Call("Application", "CommitSuicide", fatal, 1);
    EXPECT_TRUE(log.Contains("Intentionally caused fatal error"));
    mode = 7;
    Call("Application", "CommitSuicide", fatal, 1);
    EXPECT_EQ(raised, "");
}

TEST(SystemServicesTest, LanguageCodesByTheTagsFirstTwoLetters)
{
    struct Case
    {
        const char* tag;
        int code;
    };
    // Two letters decide, whatever their case and whatever follows: en_US.UTF-8 reads as en, and
    // DE works like de. The two tags iw and he share code 17. Tags that are unknown, empty or too
    // short give 40. Zero is a real code, that of af, so it must not be read as a failure.
    const Case cases[] = {{"en_US.UTF-8", 10}, {"DE", 15}, {"iw", 17}, {"he_IL", 17}, {"in", 20}, {"hr_HR", 31},
                          {"vi", 39}, {"C", 40}, {"", 40}, {"xx_YY", 40}, {"af", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(LanguageCodeForTag(c.tag), c.code);
    }
    // The answer depends on the network of the machine running the test, so both possible values
    // are accepted.
    const int reachability = GetInternetReachability();
    EXPECT_TRUE(reachability == 0 || reachability == 2) << reachability;
}

TEST_F(ApplicationBindingsTest, LogWarningOfNullRaisesBeforeAnythingIsLogged)
{
    LogCapture log;
    void* none[] = {nullptr};
    Probe("LogWarning", none, 1);
    EXPECT_EQ(raised, "System.NullReferenceException: Object reference not set to an instance of an object");
    // An empty log shows that the null was caught before any entry was written.
    EXPECT_EQ(log.Count(), 0u);
    void* text[] = {ScriptingStringNew("careful")};
    Probe("LogWarning", text, 1);
    EXPECT_EQ(raised, "");
    // An assertion and not an expectation, because the lines below read the first entry.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "careful");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeWarning);
}

TEST_F(ApplicationBindingsTest, PreferencesStoreAnyKey_EvenOneWithALineBreak)
{
    UserDefaults::SetStorageFile("");
    void* stored[] = {ScriptingStringNew("name"), ScriptingStringNew("value")};
    Probe("SetPreference", stored, 2);
    EXPECT_EQ(raised, "");
    // The lookup uses a newly made string, so the key has to match by its text and not by object
    // identity.
    void* key[] = {ScriptingStringNew("name")};
    EXPECT_EQ(ProbeString("GetPreference", key, 1), "value");
    void* missing[] = {ScriptingStringNew("missing")};
    EXPECT_EQ(ProbeString("GetPreference", missing, 1), "");

    // The store takes every key the mapping gives, so SetString never raises.
    void* twoLines[] = {ScriptingStringNew("two\nlines"), ScriptingStringNew("value")};
    // The line break must survive the way in and out: a store that cut the key at the break would
    // not find it under the full key below.
    Probe("SetPreference", twoLines, 2);
    EXPECT_EQ(raised, "");
    void* twoLinesKey[] = {ScriptingStringNew("two\nlines")};
    EXPECT_EQ(ProbeString("GetPreference", twoLinesKey, 1), "value");
}

TEST_F(ApplicationBindingsTest, TheLogWriterSendsOneCharacterAtOnce)
{
    // The capture starts before the write, so that the character ends up in it and not on the real
    // console.
    ConsoleCapture console;
    // A managed char is one 16-bit UTF-16 unit, so the argument must point to two bytes.
    uint16_t character = 'Q';
    void* arguments[] = {&character};
    Probe("WriteOneCharacter", arguments, 1);
    // No line break follows the character, so a writer that waited for the end of a line would
    // leave the capture empty.
    EXPECT_EQ(console.Stop(), "Q");
}
