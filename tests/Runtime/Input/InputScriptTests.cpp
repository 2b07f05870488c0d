/*
 * Checks that input scripts, a text format with one event per line, turn into the right event
 * lists, errors and warnings. Small builders make the expected events, and both sides are turned
 * into strings before they are compared, so a mismatch prints readably. The parsing tests feed
 * text straight to the parser, one test goes through a file on disk, and the last one formats
 * events to text and parses them back. Frames must not decrease from line to line, so a list meant
 * to survive parsing whole has to be built in frame order.
 */
#include "Runtime/Input/InputScript.h"

#include "Runtime/Input/InputManager.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
    // Fields not set here keep the defaults of InputScriptEvent. The comparison prints them too,
    // so a parser that filled in a key code or text for a touch would fail the test.
    InputScriptEvent Touch(int frame, InputScriptEvent::Kind kind, int finger, int x, int y)
    {
        InputScriptEvent event;
        event.frame = frame;
        event.kind = kind;
        event.finger = finger;
        event.x = x;
        event.y = y;
        return event;
    }

    InputScriptEvent Key(int frame, int code, bool down)
    {
        InputScriptEvent event;
        event.frame = frame;
        event.kind = InputScriptEvent::kKey;
        event.keyCode = code;
        event.down = down;
        return event;
    }

    InputScriptEvent Text(int frame, const std::string& text)
    {
        InputScriptEvent event;
        event.frame = frame;
        event.kind = InputScriptEvent::kText;
        event.text = text;
        return event;
    }

    // For kinds that carry nothing beyond the frame, such as screenshot and quit.
    InputScriptEvent Plain(int frame, InputScriptEvent::Kind kind)
    {
        InputScriptEvent event;
        event.frame = frame;
        event.kind = kind;
        return event;
    }

    // The fields an event of its kind carries, for comparisons and messages.
    std::string Describe(const InputScriptEvent& e)
    {
        // Each field is printed whatever the kind, so a stray value in an unrelated field shows up
        // as a difference. The source line is left out on purpose of the comparison: events built
        // by hand have none to match, and the test of passed frames checks it directly.
        return std::to_string(e.frame) + "/" + std::to_string(e.kind) + " finger " + std::to_string(e.finger) + " at " +
               std::to_string(e.x) + "," + std::to_string(e.y) + " key " + std::to_string(e.keyCode) + (e.down ? " down" : " up") +
               " text '" + e.text + "'";
    }

    // Comparing lists of strings lets a failed expectation show the events themselves, and a
    // missing or extra event shows as a difference in length.
    std::vector<std::string> Describe(const std::vector<InputScriptEvent>& events)
    {
        std::vector<std::string> described;
        for (const InputScriptEvent& event : events)
            described.push_back(Describe(event));
        return described;
    }
}

// Each line of the script format, with the spacing, comments and quoting a person writes.
TEST(InputScript, LinesParseIntoTheirEvents)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<InputScriptEvent> expected;
    };
    // Keys are expected by number, so the name table is checked independently of the code that
    // formats names. Joystick 3 button 4 is 330 + 20 * 3 + 4 = 394. The two spaces in "left
    // shift" still give 304, the same code as the quoted name. A '#' inside quotes is text, while
    // outside them it starts a comment.
    const Case cases[] = {
        {"touches", "1 down 0 10 20\n2 move 0 -5 30\n3 up 0 7 8\n",
         {Touch(1, InputScriptEvent::kTouchDown, 0, 10, 20), Touch(2, InputScriptEvent::kTouchMove, 0, -5, 30),
          Touch(3, InputScriptEvent::kTouchUp, 0, 7, 8)}},
        {"two fingers in one frame", "5 down 1 100 100\n5 down 2 200 200\n",
         {Touch(5, InputScriptEvent::kTouchDown, 1, 100, 100), Touch(5, InputScriptEvent::kTouchDown, 2, 200, 200)}},
        {"keys by name", "1 key return down\n1 key return up\n2 key up down\n3 key f2 up\n4 key a down\n",
         {Key(1, 13, true), Key(1, 13, false), Key(2, 273, true), Key(3, 283, false), Key(4, 97, true)}},
        {"key names with spaces", "1 key left  shift down\n2 key joystick 3 button 4 up\n3 key mouse 0 down\n",
         {Key(1, 304, true), Key(2, 330 + 20 * 3 + 4, false), Key(3, 323, true)}},
        {"quoted key names", "1 key \"#\" down\n2 key \"\\\"\" up\n3 key \"left shift\" down\n",
         {Key(1, 35, true), Key(2, 34, false), Key(3, 304, true)}},
        {"text with escapes and UTF-8", "1 text \"Hello, world\"\n2 text \"a \\\"b\\\" \\\\ \\n\\t #c\"\n3 text \"\xC3\xA9\xE2\x82\xAC\"\n4 text \"\"\n",
         {Text(1, "Hello, world"), Text(2, "a \"b\" \\ \n\t #c"), Text(3, "\xC3\xA9\xE2\x82\xAC"), Text(4, "")}},
        {"screenshots and the end", "10 screenshot\n10 quit\n",
         {Plain(10, InputScriptEvent::kScreenshot), Plain(10, InputScriptEvent::kQuit)}},
        {"comments, blank lines, tabs and CR LF", "# a script\n\n   \n\t1\tdown 3 4 5   # finger 3\r\n2 text \"x\" # typed\r\n  # end\n",
         {Touch(1, InputScriptEvent::kTouchDown, 3, 4, 5), Text(2, "x")}},
        {"no line break at the end", "7 quit", {Plain(7, InputScriptEvent::kQuit)}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Script, error and warnings are fresh for each case, so nothing left by an earlier one
        // can satisfy the checks.
        InputScript script;
        std::string error;
        std::vector<std::string> warnings;
        // A refusal ends the whole test here, since the checks below would only compare an
        // unfilled script; the trace names the case that stopped it.
        ASSERT_TRUE(ParseInputScript(c.text, "in.txt", script, error, warnings)) << error;
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(script.path, "in.txt");
        EXPECT_EQ(Describe(script.events), Describe(c.expected));
    }
}

// A line that does not parse refuses the script with its file, line and what was expected; the
// script given keeps what it had.
TEST(InputScript, LinesThatDoNotParseAreRefusedWithFileLineAndExpectation)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string error;
    };
    // A bad frame or event word is quoted alone, and a missing word as ''. Errors in the form of a
    // touch, key or text quote the whole line, comment included: in "1 key # down" the '#' cuts
    // the line to "1 key", yet the message shows all of it. The touch without y sits on the second
    // line to prove that lines are counted.
    const Case cases[] = {
        {"frame 0", "0 quit", "s.txt line 1: expected a frame number of at least 1, not '0'"},
        {"no frame", "quit", "s.txt line 1: expected a frame number of at least 1, not 'quit'"},
        {"a frame too large", "99999999999 quit", "s.txt line 1: expected a frame number of at least 1, not '99999999999'"},
        {"a frame with a fraction", "1.5 quit", "s.txt line 1: expected a frame number of at least 1, not '1.5'"},
        {"an unknown event", "1 tap 3 4", "s.txt line 1: expected down, move, up, key, text, screenshot or quit after the frame, not 'tap'"},
        {"nothing after the frame", "1", "s.txt line 1: expected down, move, up, key, text, screenshot or quit after the frame, not ''"},
        {"a touch without y", "1 quit\n2 down 0 5", "s.txt line 2: expected 'down <finger 0-9999> <x> <y>' with whole numbers, not '2 down 0 5'"},
        {"a touch with a fraction", "1 move 0 5.5 6", "s.txt line 1: expected 'move <finger 0-9999> <x> <y>' with whole numbers, not '1 move 0 5.5 6'"},
        {"a finger out of range", "1 up 10000 5 6", "s.txt line 1: expected 'up <finger 0-9999> <x> <y>' with whole numbers, not '1 up 10000 5 6'"},
        {"a touch with more", "1 down 0 5 6 7", "s.txt line 1: expected 'down <finger 0-9999> <x> <y>' with whole numbers, not '1 down 0 5 6 7'"},
        {"an unknown key", "1 key hyper down", "s.txt line 1: expected a key name of the input manager (\"return\", \"up\", \"f2\", \"a\", \"left shift\"), not 'hyper'"},
        {"a key without a state", "1 key return", "s.txt line 1: expected 'key <name> down|up', not '1 key return'"},
        {"a key with a bad state", "1 key return pressed", "s.txt line 1: expected 'key <name> down|up', not '1 key return pressed'"},
        {"a key named by the comment sign", "1 key # down", "s.txt line 1: expected 'key <name> down|up', not '1 key # down'"},
        {"an unclosed key name", "1 key \"a down", "s.txt line 1: expected a closed quoted key name, not '1 key \"a down'"},
        {"text without quotes", "1 text hello", "s.txt line 1: expected 'text \"<text>\"' with the text in double quotes (escapes \\\" \\\\ \\n \\t), not '1 text hello'"},
        {"unclosed text", "1 text \"hello", "s.txt line 1: expected 'text \"<text>\"' with the text in double quotes (escapes \\\" \\\\ \\n \\t), not '1 text \"hello'"},
        {"an unknown escape", "1 text \"a\\qb\"", "s.txt line 1: expected 'text \"<text>\"' with the text in double quotes (escapes \\\" \\\\ \\n \\t), not '1 text \"a\\qb\"'"},
        {"text followed by more", "1 text \"a\" b", "s.txt line 1: expected 'text \"<text>\"' with the text in double quotes (escapes \\\" \\\\ \\n \\t), not '1 text \"a\" b'"},
        {"text that is not UTF-8", "1 text \"\xC0\x80\"", "s.txt line 1: expected UTF-8 text, not '1 text \"\xC0\x80\"'"},
        {"screenshot with more", "3 screenshot now", "s.txt line 1: expected nothing after 'screenshot', not 'now'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputScript script;
        // A marker that a refused parse must leave alone; it would change if the parser stored the
        // path before it had accepted the text.
        script.path = "kept";
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", script, error, warnings));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(script.path, "kept");
    }
}

// An event whose frame lies before a frame an earlier line reached can never be replayed: it is
// left out with a message naming both lines, and the script is taken.
TEST(InputScript, AnEventForAFrameAlreadyPassedIsLeftOutWithAMessage)
{
    InputScript script;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ParseInputScript("5 down 0 1 1\n# comment\n3 up 0 1 1\n5 up 0 2 2\n", "s.txt", script, error, warnings)) << error;
    // The sizes are asserted before indexing, as a shorter list would be read out of bounds.
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].line, 1);
    EXPECT_EQ(script.events[1].line, 4);
    EXPECT_EQ(script.events[1].kind, InputScriptEvent::kTouchUp);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "s.txt line 3: frame 3 has passed when it is read (line 1 is at frame 5); the event is ignored");
}

TEST(InputScript, FilesAreReadAndAMissingOneIsRefusedWithItsPath)
{
    TempFolder folder;
    const std::string path = folder / "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "2 key space down\n";
    InputScript script;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadInputScript(path, script, error, warnings)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].keyCode, 32);
    EXPECT_EQ(script.path, path);

    EXPECT_FALSE(LoadInputScript(folder / "missing.txt", script, error, warnings));
    EXPECT_EQ(error, "cannot read the input script " + (folder / "missing.txt"));
    // Only the refusal is checked here, not the wording of the error.
    EXPECT_FALSE(LoadInputScript(folder.Path(), script, error, warnings)) << "a folder is no script";
}

// What the recording writes reads back as the same events: every kind, every named key (quoted
// where the name would start a comment or a quote) and text with every escape.
TEST(InputScript, FormattedEventsReadBackTheSame)
{
    // Frames rise from 1 to 4 and the keys added below use 5, so no event is dropped as passed.
    // The quit at frame 4 does not end parsing; the keys after it must still come back.
    std::vector<InputScriptEvent> events = {
        Touch(1, InputScriptEvent::kTouchDown, 1, 0, 959), Touch(1, InputScriptEvent::kTouchMove, 9999, -3, 4),
        Touch(2, InputScriptEvent::kTouchUp, 1, 639, 0), Text(3, "plain"), Text(3, "\"q\" \\ \n\t # \xE2\x82\xAC"),
        Plain(4, InputScriptEvent::kScreenshot), Plain(4, InputScriptEvent::kQuit)};
    // Codes without a name are skipped because the format writes keys by name. Even codes are
    // pressed and odd ones released, which covers both states without doubling the list.
    for (int code = 1; code < kKeyCount; ++code)
        if (!KeyToString(code).empty())
            events.push_back(Key(5, code, code % 2 == 0));
    // The formatter returns a line without its line break, so the break is added here.
    std::string text;
    for (const InputScriptEvent& event : events)
        text += FormatInputScriptEvent(event) + "\n";

    InputScript script;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ParseInputScript(text, "formatted", script, error, warnings)) << error << "\n" << text;
    // This also catches events dropped with a warning, since the lists would then differ in
    // length.
    EXPECT_EQ(Describe(script.events), Describe(events));
    // A space alone needs no quotes, but an unquoted '#' would start a comment and lose the rest
    // of the line.
    EXPECT_EQ(FormatInputScriptEvent(Key(9, 304, true)), "9 key left shift down");
    EXPECT_EQ(FormatInputScriptEvent(Key(9, 35, false)), "9 key \"#\" up");
}
