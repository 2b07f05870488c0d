/*
 * Follows log messages through the logger: from the call, through the optional preprocess
 * callback, to the console text and the log callback. ConsoleCapture collects what is printed, and
 * Stop returns it for comparison. Both callbacks are process-wide, so each test that installs one
 * removes it again before its checks. Other tests cover how mode bits map to a log type and how
 * text is split into lines.
 */
#include "Runtime/Utilities/Logging/Logging.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct ConsoleCase
    {
        const char* name;
        bool throughLogMessage;         // LogMessage (stripped trace supplied, empty) or PrintLogMessage without one
        const char* message;
        int errorNum;
        const char* expected;
    };

    // An error number of 0 is left out of the location. A single-line message printed without a
    // trace keeps the location on its own line of text and ends with one line break; in the other
    // formats the location gets a separate line, followed by an empty one.
    const ConsoleCase kConsoleCases[] = {
        {"entry, no error number", true, "Boom", 0, "Boom\n \n(Filename: Runtime/Foo Line: 12)\n\n"},
        {"entry, error number", true, "Boom", 5, "Boom\n \n(Error: 5 Filename: Runtime/Foo Line: 12)\n\n"},
        {"print, single line", false, "Boom", 0, "Boom (Filename: Runtime/Foo Line: 12)\n"},
        {"print, single line, error number", false, "Boom", 7, "Boom (Error: 7 Filename: Runtime/Foo Line: 12)\n"},
        {"print, multi-line message", false, "Boom\nBang", 0, "Boom\nBang \n(Filename: Runtime/Foo Line: 12)\n\n"},
        {"print, multi-line message, error number", false, "A\nB", 3, "A\nB \n(Error: 3 Filename: Runtime/Foo Line: 12)\n\n"},
    };
}

TEST(Logging, ConsoleTextInEachFormat)
{
    for (const ConsoleCase& c : kConsoleCases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        if (c.throughLogMessage)
            LogMessage(c.message, c.errorNum, "Runtime/Foo", 12, kLogModeError, 0, 0);
        else
            PrintLogMessage(c.message, nullptr, nullptr, c.errorNum, "Runtime/Foo", 12, kLogModeError, 0, 0);
        EXPECT_EQ(c.expected, console.Stop());
    }
}

TEST(Logging, StrippedStackTraceFollowsTheMessage)
{
    ConsoleCapture console;
    // Only the stripped trace is printed, never "full trace". It also makes the text multi-line,
    // so the location moves to a line of its own although the message is short.
    PrintLogMessage("Boom", "full trace", "at Foo()", 0, "Runtime/Foo", 12, kLogModeError, 0, 0);
    EXPECT_EQ("Boom\nat Foo() \n(Filename: Runtime/Foo Line: 12)\n\n", console.Stop());
}

TEST(Logging, ModeToLogType)
{
    // Several bits can be set at once, and the most severe decides: exception, then error, assert,
    // warning and plain log. So 0x1 | 0x2 is an error, 0x2 | 0x200 an assert, and 0x20000 | 0x1 an
    // exception. Bits without a severity don't count: 0x4000 alone is a log, while 0x4200 is a
    // warning because of 0x200.
    const struct { int mode; LogType type; } cases[] = {
        {0x1, kLogTypeError},      {0x11, kLogTypeError},     {0x804, kLogTypeError},  {0x44, kLogTypeError},
        {0x8011, kLogTypeError},   {0x100000, kLogTypeError}, {0x2000, kLogTypeError}, {0x4100, kLogTypeError},
        {0x2, kLogTypeAssert},     {0x200, kLogTypeWarning},  {0x80, kLogTypeWarning}, {0x1000, kLogTypeWarning},
        {0x4200, kLogTypeWarning}, {0x0, kLogTypeLog},        {0x4, kLogTypeLog},      {0x400, kLogTypeLog},
        {0x4000, kLogTypeLog},     {0x4400, kLogTypeLog},     {0x20104, kLogTypeException},
        {0x20000 | 0x1, kLogTypeException}, {0x2 | 0x200, kLogTypeAssert}, {0x1 | 0x2, kLogTypeError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode));
    }
}

TEST(Logging, CallbackReceivesMessageAndType)
{
    LogCapture capture;
    ConsoleCapture console;
    LogMessage("Boom", 0, "Runtime/Foo", 12, kLogModeError, 0, 0);
    LogMessage("Careful", 0, "Runtime/Foo", 13, kLogModeWarning, 0, 0);
    console.Stop();

    // Entries come in the order of the calls, with the type derived from each mode.
    const std::vector<CapturedLog> entries = capture.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Boom", entries[0].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_EQ("Careful", entries[1].message);
    EXPECT_EQ(kLogTypeWarning, entries[1].type);
}

namespace
{
    // A global, because the callback is a plain function pointer and has no place for a context.
    int g_MainOnlyCalls = 0;
    void CountingCallback(const char*, const char*, LogType) { ++g_MainOnlyCalls; }
}

TEST(Logging, MainThreadCallbackSkipsOtherThreadsButStillPrints)
{
    g_MainOnlyCalls = 0;
    // The false restricts the callback to the main thread.
    SetLogCallback(&CountingCallback, false);
    ConsoleCapture console;
    std::thread worker([] { LogMessage("from worker", 0, "Runtime/Foo", 1, kLogModeInfo, 0, 0); });
    // Joined before the main thread logs, so the order is fixed and the worker's text is printed
    // before the capture stops.
    worker.join();
    LogMessage("from main", 0, "Runtime/Foo", 2, kLogModeInfo, 0, 0);
    const std::string text = console.Stop();
    SetLogCallback(nullptr, false);

    // Only the main thread's message reached the callback, though both were printed.
    EXPECT_EQ(1, g_MainOnlyCalls);
    EXPECT_NE(std::string::npos, text.find("from worker"));
    EXPECT_NE(std::string::npos, text.find("from main"));
}

namespace
{
    int g_ReentrantCalls = 0;
    void ReentrantCallback(const char* message, const char*, LogType)
    {
        ++g_ReentrantCalls;
        // Without the guard in the logger this would call the callback again and recurse without
        // end.
        LogMessage("inner", 0, "Runtime/Foo", 1, kLogModeError, 0, 0);
    }
}

TEST(Logging, LogCallFromInsideTheCallbackIsDropped)
{
    g_ReentrantCalls = 0;
    SetLogCallback(&ReentrantCallback, true);
    ConsoleCapture console;
    LogMessage("outer", 0, "Runtime/Foo", 1, kLogModeError, 0, 0);
    const std::string text = console.Stop();
    SetLogCallback(nullptr, false);

    EXPECT_EQ(1, g_ReentrantCalls);
    // The inner message is dropped entirely: it is missing from the console as well as from the
    // callback.
    EXPECT_EQ(std::string::npos, text.find("inner"));
    EXPECT_NE(std::string::npos, text.find("outer"));
}

namespace
{
    // The trace, file and line come in by reference, so what is written here replaces the values
    // given by the caller.
    void Preprocess(const std::string& message, std::string& stackTrace, std::string& stripped, int, std::string& file,
                    int& line, int, int)
    {
        stackTrace = "trace of " + message;
        stripped = "at Script.cs:3";
        file = "Assets/Script.cs";
        line = 3;
    }
}

TEST(Logging, PreprocessCallbackSuppliesTraceFileAndLine)
{
    SetLogPreprocessCallback(&Preprocess);
    ConsoleCapture console;
    LogMessage("Boom", 0, "Runtime/Foo", 12, kLogModeError, 0, 0);
    const std::string text = console.Stop();
    SetLogPreprocessCallback(nullptr);

    // "Runtime/Foo" and 12 are gone, and of the two traces only the stripped one shows.
    EXPECT_EQ("Boom\nat Script.cs:3 \n(Filename: Assets/Script.cs Line: 3)\n\n", text);
}

TEST(Logging, PrintLinesSkipsEmptyLines)
{
    // Both "\n" and "\r\n" end a line. Empty lines vanish, and each remaining line gets one "\n",
    // even the last one if the text had none.
    const struct { const char* name; const char* text; const char* expected; } cases[] = {
        {"mixed breaks", "\n\nA\r\n\nB", "A\nB\n"},
        {"trailing break", "one\ntwo\n", "one\ntwo\n"},
        {"only breaks", "\r\n\r\n", ""},
        {"empty", "", ""},
        {"single line", "solo", "solo\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        LogPrintLines(c.text);
        EXPECT_EQ(c.expected, console.Stop());
    }
}

TEST(Logging, ConvenienceMacrosReportTheirOwnSourceLine)
{
    ConsoleCapture console;
    // The macro call must stay on the very next line, as its line number is worked out here. A
    // line put between the two makes the test fail.
    const int line = __LINE__ + 1;
    ErrorString("macro error");
    const std::string text = console.Stop();
    // The file's own path is part of the expected text, so moving or renaming the file means
    // changing it here.
    EXPECT_NE(std::string::npos, text.find("(Filename: tests/Runtime/Utilities/LoggingTests.cpp Line: " + std::to_string(line) + ")"))
        << text;
}
