// The text editor from compiled managed code: word boundaries by word characters and by
// character class, moves, selections, deletions, undo, the copy buffer, paragraphs, focus, the
// mouse, key bindings and drawing with scrolling and composition. Pixel positions come from a
// test font (10 pixels a glyph, 5 for space and 'i', lines of 16).
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
// Drives the managed text editor through probe methods and compares the state it reports, mostly
// as one string of text, cursor, anchor and result. Tables of cases go through small helpers that
// turn C++ values into managed arguments. Tests that depend on pixel positions pass a style using
// the fixture's test font, and the drawing test also reads the texture rectangles gathered by an
// observer. The copy buffer and the key bindings outlive a single probe call, so tests that change
// them set or restore them in a fixed order.
class TextEditorTest : public OnGUIEventTest
{
public:
    void SetUp() override
    {
        OnGUIEventTest::SetUp();
        // A fatal assertion in the base returns from the base's SetUp alone. Without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The observer gets a raw pointer to this fixture, so it has to be removed before the
        // fixture is destroyed.
        SetGUIDrawObserver(&RecordTextureDraw, this);
    }
    void TearDown() override
    {
        // Removed before the base is torn down, so nothing drawn from here on reaches a fixture
        // that is going away.
        SetGUIDrawObserver(nullptr, nullptr);
        OnGUIEventTest::TearDown();
    }
    // Static because the observer is a plain function pointer; the fixture comes back through the
    // second argument. Other kinds of draw are skipped, leaving the rectangles among which the
    // tests look for selections and underlines.
    static void RecordTextureDraw(const GUIDrawRecord& record, void* self)
    {
        if (record.kind == GUIDrawRecord::kTexture)
            static_cast<TextEditorTest*>(self)->textureDraws.push_back(record.rect);
    }

    // Elements of an initializer list are constant, while the probe call takes a writable array of
    // pointers, hence the copy. Value arguments are addresses of the caller's locals, which live
    // until the call returns.
    MonoObject* Run(const char* method, std::initializer_list<void*> arguments)
    {
        std::vector<void*> list(arguments);
        return Probe("TextEditProbe", method, list.data(), static_cast<int>(list.size()));
    }
    // Also expects that the call raised nothing, so callers need to check just the returned text.
    std::string RunString(const char* method, std::initializer_list<void*> arguments)
    {
        MonoObject* result = Run(method, arguments);
        EXPECT_EQ(raised, "") << method;
        return StringOrNull(result);
    }

    // "text|cursor|anchor|result" after the operation number.
    std::string Action(const char* text, int cursor, int anchor, int action, MonoObject* style = nullptr)
    {
        // The integers are parameters taken by value, so their addresses point at copies and the
        // caller's case table can't be changed by the call.
        return RunString("Action", {ScriptingStringNew(text), &cursor, &anchor, &action, style});
    }
    // Works like Action but picks the operation by name, for sequences and editor calls that have
    // no operation number in these tables.
    std::string Operation(const char* text, int cursor, int anchor, const char* name, MonoObject* style = nullptr)
    {
        return RunString("Operation", {ScriptingStringNew(text), &cursor, &anchor, ScriptingStringNew(name), style});
    }
    // Answers the index the named search reaches from the given one. Indices count positions
    // between characters, so the text's length is a legal answer.
    int Search(const char* text, const char* name, int index)
    {
        return IntResult(Run("Search", {ScriptingStringNew(text), ScriptingStringNew(name), &index}));
    }
    void SetCopyBuffer(const char* text) { Run("SetCopyBuffer", {ScriptingStringNew(text)}); }
    std::string CopyBuffer() { return RunString("CopyBuffer", {}); }

    // A style measuring with the test font, with this padding (left, right, top, bottom).
    MonoObject* FontStyle(RectOffset padding = RectOffset{0, 0, 0, 0})
    {
        // The function returns a value, so a fatal assertion isn't possible here. The failed
        // expectation is recorded and the null record skipped.
        MonoObject* style = NewStyle();
        GUIStyle* record = GetNativeRecord<GUIStyle>(style);
        EXPECT_NE(record, nullptr);
        if (record != nullptr)
        {
            // The style refers to its font by instance ID, not by pointer. The font is a member of
            // the fixture and so outlasts the styles' use in a test.
            record->m_Font = m_Font->GetInstanceID();
            record->Padding() = padding;
        }
        return style;
    }

    TestFont m_Font;
    // Rectangles add up over draws, so a test clears the list before the draw it wants to examine.
    std::vector<Rectf> textureDraws;
};

// The cursor is the end that moves and the anchor the end that stays, so the cursor may be the
// smaller of the two. The last field of the expected text is 1 when the operation changed the
// text; copying answers 0.
struct ActionCase
{
    const char* name;
    const char* text;
    int cursor, anchor, action;
    const char* after;   // text|cursor|anchor|result
};

// A free function outside the fixture, which is why the fixture's helpers are public.
void ExpectActions(TextEditorTest& test, const ActionCase* cases, size_t count, MonoObject* style)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ActionCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test.Action(c.text, c.cursor, c.anchor, c.action, style), c.after);
    }
}
}

TEST_F(TextEditorTest, WordBoundariesByWordCharactersAndByCharacterClass)
{
    // In "foo bar" from 0, the next separator is at 3, right after "foo", while the next word
    // start is at 4, past the space. The plus and minus of the run searches give the direction:
    // from 2 in "hello world" they end at 5 and 0. An index already at or beyond an end comes back
    // as it was, such as 11 and -1.
    const struct
    {
        const char* text;
        const char* search;
        int from, answer;
    } cases[] = {
        {"foo bar", "NextSeparator", 0, 3},
        {"foo bar", "NextWordStart", 0, 4},
        {"foo bar", "PreviousSeparator", 7, 4},
        {"foo bar", "PreviousWordEnd", 7, 4},
        {"foo bar", "NextSeparator", 3, 7},
        {"foo bar", "PreviousWordEnd", 4, 0},
        // The apostrophe belongs to the word in both families.
        {"don't x", "NextSeparator", 0, 5},
        {"don't x", "NextWordStart", 0, 6},
        {"don't x", "PreviousSeparator", 5, 0},
        {"don't x", "PreviousWordEnd", 5, 0},
        // Spaces after a space are skipped; a tab or a line feed is one step.
        {"a  b", "NextWordStart", 1, 3},
        {"a\tb", "NextWordStart", 1, 2},
        {"a\nb", "NextWordStart", 1, 2},
        {"a  b", "PreviousWordEnd", 3, 0},
        {"a  b", "NextWordStart", 4, 4},
        // Symbols are a class of their own; separators skip them as non-word characters.
        {"x+=y", "NextWordStart", 1, 3},
        {"x+=y", "NextSeparator", 1, 4},
        {"x+=y", "PreviousWordEnd", 3, 1},
        {"x+=y", "PreviousSeparator", 3, 0},
        // Runs of one class.
        {"hello world", "FindRunEnd+", 2, 5},
        {"hello world", "FindRunEnd-", 2, 0},
        {"hello world", "FindRunEnd+", 5, 6},
        {"hello world", "FindRunEnd-", 8, 6},
        {"hello world", "FindRunEnd+", 8, 11},
        {"hello world", "FindRunEnd+", 11, 11},
        {"hello world", "FindRunEnd-", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + c.search + " " + std::to_string(c.from));
        EXPECT_EQ(Search(c.text, c.search, c.from), c.answer);
    }
}

TEST_F(TextEditorTest, CharacterClassesFollowTheUnicodeCategories)
{
    // The first digit tells whether the character belongs to a word, the second is its class: 0
    // for letters and digits, 1 for symbols, 3 for white space. The apostrophe counts as a letter,
    // but the underscore and the superscript two do not, although one might expect them to.
    const struct
    {
        char16_t c;
        const char* wordAndKind;
    } cases[] = {
        {u'a', "1 0"}, {u'Z', "1 0"}, {u'7', "1 0"}, {u'\'', "1 0"}, {u'\u00E9', "1 0"}, {u'\u02B0', "1 0"},
        {u'-', "0 1"}, {u'_', "0 1"}, {u'.', "0 1"}, {u'\u00B2', "0 1"},
        {u' ', "0 3"}, {u'\t', "0 3"}, {u'\n', "0 3"}, {u'\u00A0', "0 3"}, {u'\u2028', "0 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.c));
        // A managed char is one UTF-16 unit, so the value is copied into the runtime's type for it
        // before its address is passed.
        mono_unichar2 value = c.c;
        EXPECT_EQ(RunString("Classify", {&value}), c.wordAndKind);
    }
}

TEST_F(TextEditorTest, MovesCollapseTheSelection)
{
    // With a selection, a step left or right just goes to that end: 3 and 1 give 1, not 0. Line
    // and word moves start from the end lying in their direction, so word right from 1 and 4
    // starts at 4 and reaches 7, where starting at 1 would give 3. One row keeps its selection:
    // paragraph forward with the cursor already at the end leaves 8 and 3 alone.
    const ActionCase cases[] = {
        {"left", "abc", 2, 2, 0, "abc|1|1|0"},
        {"left at the start", "abc", 0, 0, 0, "abc|0|0|0"},
        {"left with a selection", "abc", 3, 1, 0, "abc|1|1|0"},
        {"right", "abc", 1, 1, 1, "abc|2|2|0"},
        {"right at the end", "abc", 3, 3, 1, "abc|3|3|0"},
        {"right with a selection", "abc", 1, 3, 1, "abc|3|3|0"},
        {"line start", "ab\ncd", 4, 4, 4, "ab\ncd|3|3|0"},
        {"line start from a selection", "ab\ncd", 5, 1, 4, "ab\ncd|0|0|0"},
        {"line end", "ab\ncd", 0, 0, 5, "ab\ncd|2|2|0"},
        {"line end from a selection", "ab\ncd", 1, 3, 5, "ab\ncd|5|5|0"},
        {"text start", "abc", 2, 1, 6, "abc|0|0|0"},
        {"text end", "abc", 0, 1, 7, "abc|3|3|0"},
        {"word left", "foo bar", 7, 7, 12, "foo bar|4|4|0"},
        {"word left from a selection", "foo bar", 7, 5, 12, "foo bar|4|4|0"},
        {"word right", "foo bar", 0, 0, 13, "foo bar|3|3|0"},
        {"word right from a selection", "foo bar", 1, 4, 13, "foo bar|7|7|0"},
        {"paragraph forward", "ab\ncd\nef", 0, 0, 14, "ab\ncd\nef|2|2|0"},
        {"paragraph forward from a line feed", "ab\ncd\nef", 2, 2, 14, "ab\ncd\nef|5|5|0"},
        {"paragraph forward in the last", "ab\ncd\nef", 6, 6, 14, "ab\ncd\nef|8|8|0"},
        {"paragraph forward at the end", "ab\ncd\nef", 8, 3, 14, "ab\ncd\nef|8|3|0"},
        {"paragraph backward", "ab\ncd\nef", 7, 7, 15, "ab\ncd\nef|6|6|0"},
        {"paragraph backward from a line start", "ab\ncd\nef", 3, 3, 15, "ab\ncd\nef|0|0|0"},
        {"paragraph backward near the start", "ab\ncd\nef", 1, 1, 15, "ab\ncd\nef|0|0|0"},
        {"next word start", "foo bar", 0, 0, 16, "foo bar|4|4|0"},
        {"next word start with a selection", "foo bar", 0, 2, 16, "foo bar|2|2|0"},
        {"previous word end", "foo bar", 7, 7, 17, "foo bar|4|4|0"},
        {"previous word end with a selection", "foo bar", 5, 2, 17, "foo bar|2|2|0"},
    };
    ExpectActions(*this, cases, sizeof cases / sizeof cases[0], nullptr);
}

TEST_F(TextEditorTest, SelectionsMoveTheCursorAndKeepTheAnchor)
{
    // A word or paragraph step that would cross the anchor stops on it. From 6 with the anchor at
    // 5, the word start is 4, so the cursor ends at 5. Two rows do move the anchor: selecting a
    // paragraph backward near the start puts both ends at 0, and selecting none brings the anchor
    // to the cursor.
    const ActionCase cases[] = {
        {"select left", "abc", 2, 2, 18, "abc|1|2|0"},
        {"select left at the start", "abc", 0, 2, 18, "abc|0|2|0"},
        {"select right", "abc", 2, 2, 19, "abc|3|2|0"},
        {"select right at the end", "abc", 3, 0, 19, "abc|3|0|0"},
        {"select text start", "abc", 2, 2, 22, "abc|0|2|0"},
        {"select text end", "abc", 1, 2, 23, "abc|3|2|0"},
        {"select word left", "foo bar", 7, 7, 30, "foo bar|4|7|0"},
        {"select word left, cursor after the anchor", "foo bar baz", 9, 5, 30, "foo bar baz|8|5|0"},
        {"select word left stops at the anchor", "foo bar baz", 6, 5, 30, "foo bar baz|5|5|0"},
        {"select word right", "foo bar", 0, 0, 31, "foo bar|3|0|0"},
        {"select word right stops at the anchor", "foo bar", 1, 2, 31, "foo bar|2|2|0"},
        {"select to previous word end", "foo bar", 7, 7, 32, "foo bar|4|7|0"},
        {"select to next word start", "foo bar", 0, 0, 33, "foo bar|4|0|0"},
        {"select paragraph backward", "ab\ncd", 5, 5, 34, "ab\ncd|3|5|0"},
        {"select paragraph backward stops at the anchor", "ab\ncd", 5, 4, 34, "ab\ncd|4|4|0"},
        {"select paragraph backward near the start", "ab\ncd", 1, 3, 34, "ab\ncd|0|0|0"},
        {"select paragraph forward", "ab\ncd", 0, 0, 35, "ab\ncd|2|0|0"},
        {"select paragraph forward stops at the anchor", "ab\ncd", 0, 1, 35, "ab\ncd|1|1|0"},
        {"select paragraph forward to the end", "ab\ncd", 3, 0, 35, "ab\ncd|5|0|0"},
        {"select all", "abc", 1, 1, 44, "abc|0|3|0"},
        {"select none", "abc", 0, 3, 45, "abc|0|0|0"},
    };
    ExpectActions(*this, cases, sizeof cases / sizeof cases[0], nullptr);
}

TEST_F(TextEditorTest, DeletionsReportWhetherTheTextChanged)
{
    // At the edge of the text nothing is removed and the result is 0. An existing selection is
    // what gets deleted, whatever the unit: with 1 and 2 selected, deleting the word before takes
    // one letter and leaves "fo bar". Deleting the word after runs to the next word start, so the
    // space after "foo" goes too.
    const ActionCase cases[] = {
        {"delete", "abc", 1, 1, 36, "ac|1|1|1"},
        {"delete at the end", "abc", 3, 3, 36, "abc|3|3|0"},
        {"delete a selection", "abc", 2, 0, 36, "c|0|0|1"},
        {"backspace", "abc", 1, 1, 37, "bc|0|0|1"},
        {"backspace at the start", "abc", 0, 0, 37, "abc|0|0|0"},
        {"backspace a selection", "abc", 1, 3, 37, "a|1|1|1"},
        {"delete word before", "foo bar", 7, 7, 38, "foo |4|4|1"},
        {"delete word before at the start", "foo bar", 0, 0, 38, "foo bar|0|0|0"},
        {"delete word before a selection", "foo bar", 1, 2, 38, "fo bar|1|1|1"},
        {"delete word after", "foo bar", 0, 0, 39, "bar|0|0|1"},
        {"delete word after at the end", "foo bar", 7, 7, 39, "foo bar|7|7|0"},
        {"delete to line start", "ab\ncd", 5, 5, 40, "ab\n|3|3|1"},
        {"delete to line start at a line start", "ab\ncd", 3, 3, 40, "ab\ncd|3|3|0"},
    };
    ExpectActions(*this, cases, sizeof cases / sizeof cases[0], nullptr);
}

TEST_F(TextEditorTest, WordParagraphInsertionAndUndoOperations)
{
    // SecondCursorAt5 moves the selected "bc" to index 5. Once those two characters are out,
    // "adef" is left and the target falls to 3, giving "ade" + "bc" + "f" with the cursor at 5.
    // Indices beyond the text are pulled back to its length first: DeleteSelection with 9 and 1 on
    // "abc" removes from 1 to 3. On a space, the current word is the run of spaces, here 5 to 6.
    const struct
    {
        const char* text;
        int cursor, anchor;
        const char* operation;
        const char* after;
    } cases[] = {
        {"hello world", 2, 2, "SelectCurrentWord", "hello world|5|0|0"},
        {"hello world", 8, 8, "SelectCurrentWord", "hello world|11|6|0"},
        {"hello world", 5, 5, "SelectCurrentWord", "hello world|6|5|0"},
        {"", 0, 0, "SelectCurrentWord", "|0|0|0"},
        {"ab cd", 5, 5, "SelectCurrentWord", "ab cd|5|3|0"},
        // The next step left or right extends from the word's other end.
        {"ab cd", 5, 5, "SelectCurrentWordThenLeft", "ab cd|2|5|0"},
        {"ab cd", 3, 3, "SelectCurrentWordThenRight", "ab cd|5|3|0"},
        {"ab\ncd\nef", 4, 4, "SelectCurrentParagraph", "ab\ncd\nef|6|3|0"},
        {"ab\ncd\nef", 7, 1, "SelectCurrentParagraph", "ab\ncd\nef|8|0|0"},
        {"abc", 1, 1, "InsertX", "aXbc|2|2|0"},
        {"abc", 0, 2, "InsertX", "Xc|1|1|0"},
        {"abc", 3, 1, "ReplaceWithXY", "aXY|3|3|0"},
        {"abc", 9, 1, "DeleteSelection", "a|1|1|1"},
        {"abc", 2, 2, "DeleteSelection", "abc|2|2|0"},
        {"abc", 2, 2, "DeleteThenUndo", "abc|2|2|0"},
        {"abcdef", 1, 3, "SecondCursorAt5", "adebcf|5|5|0"},
        {"abcdef", 3, 1, "SelectedText", "bc|3|1"},
        {"abc", 9, 8, "SelectedText", "|3|3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " on " + c.text);
        EXPECT_EQ(Operation(c.text, c.cursor, c.anchor, c.operation), c.after);
    }
}

TEST_F(TextEditorTest, CopyCutAndPasteGoThroughTheSystemCopyBuffer)
{
    // A marker text: if it is still there afterwards, the operation didn't write the buffer.
    SetCopyBuffer("kept");
    EXPECT_EQ(Action("hello", 1, 1, 42), "hello|1|1|0") << "copy without a selection";
    EXPECT_EQ(CopyBuffer(), "kept");
    EXPECT_EQ(Action("hello", 3, 1, 42), "hello|3|1|0") << "copy answers false";
    EXPECT_EQ(CopyBuffer(), "el");

    // The marker is put back because the copy above replaced it with "el".
    SetCopyBuffer("kept");
    EXPECT_EQ(Operation("hello", 1, 3, "PasswordCopy"), "hello|1|3|0");
    EXPECT_EQ(Operation("hello", 1, 3, "PasswordCut"), "hello|1|3|0");
    EXPECT_EQ(CopyBuffer(), "kept") << "nothing of a password field reaches the buffer";

    // The anchor lies after the cursor here, so the cut must order the two ends before it takes
    // "el" out.
    EXPECT_EQ(Action("hello", 1, 3, 41), "hlo|1|1|1");
    EXPECT_EQ(CopyBuffer(), "el");
    EXPECT_EQ(Action("hello", 2, 2, 41), "hello|2|2|0") << "cut without a selection";

    SetCopyBuffer("XY");
    // Pasting replaces the selected "b" and leaves the cursor after the inserted text, at 1 + 2 =
    // 3.
    EXPECT_EQ(Action("abc", 1, 2, 43), "aXYc|3|3|1");
    EXPECT_EQ(Operation("abc", 0, 0, "CanPaste"), "abc|0|0|1");
    SetCopyBuffer("");
    EXPECT_EQ(Action("abc", 1, 2, 43), "abc|1|2|0");
    EXPECT_EQ(Operation("abc", 0, 0, "CanPaste"), "abc|0|0|0");
}

TEST_F(TextEditorTest, OperationsWithoutABindingOnlyLog)
{
    for (int action : {8, 9, 24, 25, 46, -1})
    {
        SCOPED_TRACE(action);
        // A capture of its own for each number keeps the count at one message per operation.
        LogCapture log;
        EXPECT_EQ(Action("abc", 1, 2, action), "abc|1|2|0");
        EXPECT_EQ(log.CountContaining("No text editing operation is bound to "), 1u);
    }
    LogCapture log;
    // The message has to name the operation, so that the log tells which one was asked for.
    Action("abc", 1, 2, 8);
    EXPECT_TRUE(log.Contains("Unbound8"));
}

TEST_F(TextEditorTest, FocusFollowsTheKeyboardControl)
{
    // Single-line: gaining focus selects everything; it is gained once; losing it resets the
    // scroll offset.
    MonoBoolean singleLine = 0, multiline = 1;
    // The two answers differ in their first group alone: the single-line field selects 0 to 5, the
    // multi-line one stays at 0,0. The second group is the same for both, as focus already held
    // selects nothing again. In the last group the final number drops from 9 to 0.
    EXPECT_EQ(RunString("Focus", {&singleLine}), "0,5,7 1,1,9 1,1,0");
    EXPECT_EQ(RunString("Focus", {&multiline}), "0,0,7 1,1,9 1,1,0");

    const struct
    {
        int cursor, anchor, alternative;
        const char* after;
    } clamps[] = {{-3, 9, -1, "0,3,-1"}, {4, -1, 7, "3,0,3"}, {2, 1, -5, "2,1,-5"}};
    // The text has three characters, so -3 becomes 0 and 9 becomes 3. A negative alternative
    // cursor is kept as it is, while one past the end is pulled back, as with 7 becoming 3.
    for (const auto& c : clamps)
    {
        int cursor = c.cursor, anchor = c.anchor, alternative = c.alternative;
        EXPECT_EQ(RunString("Clamp", {&cursor, &anchor, &alternative}), c.after);
    }
}

TEST_F(TextEditorTest, WordMovesTreatTheAlternativeCursorDifferently)
{
    // The two moves are not mirror images here, so folding them into one shared routine would
    // break one of these answers.
    EXPECT_EQ(IntResult(Run("AlternativeAfter", {ScriptingStringNew("MoveWordRight")})), -1);
    EXPECT_EQ(IntResult(Run("AlternativeAfter", {ScriptingStringNew("MoveWordLeft")})), 1);
}

TEST_F(TextEditorTest, LineMovesUseThePixelPositionsOfTheStyle)
{
    MonoObject* style = FontStyle();
    // Glyphs are 10 wide, so index 4 in "ab\ncd" stands at x 10 on the second line, and one line
    // up that x is index 1. The extending moves re-anchor at the far end of the selection: to the
    // line start, 5 and 4 give cursor 3 and anchor 5. The selecting moves leave the anchor where
    // it was.
    const ActionCase cases[] = {
        {"up", "ab\ncd", 4, 4, 2, "ab\ncd|1|1|0"},
        {"up from a selection starts at its later end", "ab\ncd", 0, 4, 2, "ab\ncd|1|1|0"},
        {"up on the first line", "ab\ncd", 1, 1, 2, "ab\ncd|0|0|0"},
        {"down", "ab\ncd", 1, 1, 3, "ab\ncd|4|4|0"},
        {"down from a selection starts at its earlier end", "ab\ncd", 4, 1, 3, "ab\ncd|4|4|0"},
        {"select up", "ab\ncd", 4, 5, 20, "ab\ncd|1|5|0"},
        {"select down", "ab\ncd", 1, 0, 21, "ab\ncd|4|0|0"},
        {"displayed line start", "ab\ncd", 4, 4, 10, "ab\ncd|3|3|0"},
        {"displayed line end", "ab\ncd", 1, 1, 11, "ab\ncd|2|2|0"},
        {"extend to the displayed line start", "ab\ncd", 5, 4, 26, "ab\ncd|3|5|0"},
        {"extend to the displayed line end", "ab\ncd", 0, 1, 27, "ab\ncd|2|0|0"},
        {"select to the displayed line start", "ab\ncd", 4, 5, 28, "ab\ncd|3|5|0"},
        {"select to the displayed line end", "ab\ncd", 3, 3, 29, "ab\ncd|5|3|0"},
    };
    ExpectActions(*this, cases, sizeof cases / sizeof cases[0], style);
}

TEST_F(TextEditorTest, TheMousePlacesAndDragsTheSelectionThroughTheScrollOffset)
{
    MonoObject* style = FontStyle();
    // The scroll offset is added to the point: 21 falls on index 2, and 21 + 10 on index 3. A
    // point on either edge of the selection counts as outside, so with 1 to 4 selected x 11 and 41
    // both answer 0. Dragging words from "bar" to x 91 lands in "baz" and selects 4 to 11;
    // dragging back to x 11 lands in "foo" and selects from 7 down to 0.
    const struct
    {
        const char* text;
        int cursor, anchor;
        const char* operation;
        float x, scrollX;
        const char* after;
    } cases[] = {
        {"abcdef", 0, 0, "MoveCursorToPoint", 21, 0, "abcdef|2|2|0"},
        {"abcdef", 0, 0, "MoveCursorToPoint", 21, 10, "abcdef|3|3|0"},
        {"abcdef", 1, 4, "IsPointOverSelection", 21, 0, "abcdef|1|4|1"},
        {"abcdef", 1, 4, "IsPointOverSelection", 41, 0, "abcdef|1|4|0"},
        {"abcdef", 1, 4, "IsPointOverSelection", 11, 0, "abcdef|1|4|0"},
        {"abcdef", 1, 1, "MoveSecondCursorToPoint", 31, 10, "abcdef|1|1|0|4"},
        {"abcdef", 1, 1, "SelectToPoint", 31, 0, "abcdef|3|1|0"},
        // Whole words from the word the drag started in (the cursor).
        {"foo bar baz", 5, 5, "DragWords", 91, 0, "foo bar baz|11|4|0"},
        {"foo bar baz", 5, 5, "DragWords", 11, 0, "foo bar baz|0|7|0"},
        // Whole paragraphs: dragging back to index 1 selects from 0.
        {"ab\ncd\nef", 4, 4, "DragParagraphs", 11, 0, "ab\ncd\nef|0|2|0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.x));
        // A y of 5 lies inside the first line, which is 16 high, so x alone decides the index.
        float x = c.x, y = 5, scrollX = c.scrollX;
        int cursor = c.cursor, anchor = c.anchor;
        EXPECT_EQ(RunString("Mouse", {ScriptingStringNew(c.text), &cursor, &anchor, ScriptingStringNew(c.operation), &x, &y, &scrollX, style}),
                  c.after);
    }
}

TEST_F(TextEditorTest, KeyEventsRunTheCommonAndThePlatformBindingsWhateverTheCapsLock)
{
    SetCopyBuffer("XY");
    // The signs before a key are its modifiers: # shift, % command, & alt and ^ control. Control-a
    // goes to the line start on this platform, so in "ab\ncd" it moves from 4 to 3 and selects
    // nothing.
    const struct
    {
        const char* key;
        const char* text;
        int cursor, anchor;
        const char* after;   // handled|text|cursor|anchor
    } cases[] = {
        // The common keys.
        {"left", "abc", 2, 2, "1|abc|1|1"},
        {"right", "abc", 2, 2, "1|abc|3|3"},
        {"#left", "abc", 2, 2, "1|abc|1|2"},
        {"#right", "abc", 2, 2, "1|abc|3|2"},
        {"delete", "abc", 1, 1, "1|ac|1|1"},
        {"backspace", "abc", 1, 1, "1|bc|0|0"},
        {"#backspace", "abc", 2, 2, "1|ac|1|1"},
        // The keys of a platform with a command key (this player's).
        {"%a", "abc", 1, 1, "1|abc|0|3"},
        {"%c", "abc", 0, 2, "1|abc|0|2"},
        {"%v", "abc", 1, 1, "1|aXYbc|3|3"},
        {"%x", "abc", 0, 1, "1|bc|0|0"},
        {"&left", "foo bar", 7, 7, "1|foo bar|4|4"},
        {"&right", "foo bar", 0, 0, "1|foo bar|3|3"},
        {"%up", "abc", 2, 2, "1|abc|0|0"},
        {"%down", "abc", 1, 1, "1|abc|3|3"},
        {"#%up", "abc", 2, 2, "1|abc|0|2"},
        {"#&right", "foo bar", 0, 0, "1|foo bar|3|0"},
        {"&down", "ab\ncd", 0, 0, "1|ab\ncd|2|2"},
        {"^a", "ab\ncd", 4, 4, "1|ab\ncd|3|3"},
        {"^e", "ab\ncd", 0, 0, "1|ab\ncd|2|2"},
        {"^b", "abc", 2, 2, "1|abc|1|1"},
        {"^f", "abc", 2, 2, "1|abc|3|3"},
        {"^d", "abc", 0, 0, "1|bc|0|0"},
        {"^h", "abc", 1, 1, "1|bc|0|0"},
        {"&backspace", "foo bar", 7, 7, "1|foo |4|4"},
        {"&delete", "foo bar", 0, 0, "1|bar|0|0"},
        {"%backspace", "ab\ncd", 5, 5, "1|ab\n|3|3"},
        // The other platform's keys are not bound here.
        {"^x", "abc", 0, 1, "0|abc|0|1"},
        {"home", "abc", 2, 2, "0|abc|2|2"},
        {"f5", "abc", 2, 2, "0|abc|2|2"},
        {"a", "abc", 2, 2, "0|abc|2|2"},
    };
    for (const auto& c : cases)
        for (MonoBoolean capsLock : {MonoBoolean(0), MonoBoolean(1)})
        {
            SCOPED_TRACE(std::string(c.key) + (capsLock ? " with caps lock" : ""));
            // Fresh copies for each run, because the probe gets their addresses and the rows are
            // constant.
            int cursor = c.cursor, anchor = c.anchor;
            EXPECT_EQ(RunString("Key", {ScriptingStringNew(c.text), &cursor, &anchor, ScriptingStringNew(c.key), &capsLock}),
                      std::string(c.after) + "|kept");
            // The copy and cut rows overwrite the buffer. Without this reset a later paste row
            // would insert their text in place of "XY".
            SetCopyBuffer("XY");
        }
    EXPECT_EQ(CopyBuffer(), "XY");
    int cursor = 0, anchor = 2;
    MonoBoolean off = 0;
    // The loop restores the buffer after each row and so can't show that the copy key really wrote
    // it. One run without the reset does.
    RunString("Key", {ScriptingStringNew("abc"), &cursor, &anchor, ScriptingStringNew("%c"), &off});
    EXPECT_EQ(CopyBuffer(), "ab");
}

// A platform with a control key only (platform numbers 2, 5 and 7) binds the common keys, then
// its own set in place of the command-key set: control for words and the clipboard, alt for
// word ends, home and end for the displayed line, shift-delete and the insert keys for the
// clipboard. Its table is put in place for each event (this player reports a command-key
// platform) and the player's own table comes back after.
TEST_F(TextEditorTest, APlatformWithAControlKeyBindsTheCommonKeysThenItsOwnSet)
{
    SetCopyBuffer("XY");
    // Home and end work on displayed lines, which are found by pixel position, so the events need
    // a style that can measure.
    MonoObject* style = FontStyle();
    // Control-right and alt-right differ: from 0 in "foo bar" the first stops at 3, the end of the
    // word, the second at 4, the start of the next. With shift held, control-right also goes to 4,
    // unlike the plain control key.
    const struct
    {
        const char* key;
        const char* text;
        int cursor, anchor;
        const char* after;   // handled|text|cursor|anchor
    } cases[] = {
        // The common keys stay.
        {"left", "abc", 2, 2, "1|abc|1|1"},
        {"#right", "abc", 2, 2, "1|abc|3|2"},
        {"backspace", "abc", 1, 1, "1|bc|0|0"},
        // The control-key set.
        {"home", "abc", 2, 2, "1|abc|0|0"},
        {"end", "abc", 1, 1, "1|abc|3|3"},
        {"home", "ab\ncd", 4, 4, "1|ab\ncd|3|3"},
        {"end", "ab\ncd", 0, 0, "1|ab\ncd|2|2"},
        {"^left", "foo bar", 7, 7, "1|foo bar|4|4"},
        {"^right", "foo bar", 0, 0, "1|foo bar|3|3"},
        // Word ends: from the end of "foo bar" the previous word end is where "bar" starts.
        {"&left", "foo bar", 7, 7, "1|foo bar|4|4"},
        {"&right", "foo bar", 0, 0, "1|foo bar|4|4"},
        {"^down", "ab\ncd", 0, 0, "1|ab\ncd|2|2"},
        {"&up", "ab\ncd", 4, 4, "1|ab\ncd|3|3"},
        {"#^left", "foo bar", 7, 7, "1|foo bar|4|7"},
        {"#^right", "foo bar", 0, 0, "1|foo bar|4|0"},
        {"#home", "abc", 2, 2, "1|abc|0|2"},
        {"#end", "abc", 1, 1, "1|abc|3|1"},
        {"^delete", "foo bar", 0, 0, "1|bar|0|0"},
        {"^backspace", "foo bar", 7, 7, "1|foo |4|4"},
        {"%backspace", "ab\ncd", 5, 5, "1|ab\n|3|3"},
        {"^a", "abc", 1, 1, "1|abc|0|3"},
        {"^x", "abc", 0, 1, "1|bc|0|0"},
        {"^c", "abc", 0, 2, "1|abc|0|2"},
        {"^v", "abc", 1, 1, "1|aXYbc|3|3"},
        {"#delete", "abc", 0, 1, "1|bc|0|0"},
        {"^insert", "abc", 0, 2, "1|abc|0|2"},
        {"#insert", "abc", 1, 1, "1|aXYbc|3|3"},
        // The command-key set's own keys are not bound here.
        {"%a", "abc", 1, 1, "0|abc|1|1"},
        {"%v", "abc", 1, 1, "0|abc|1|1"},
        {"^e", "ab\ncd", 0, 0, "0|ab\ncd|0|0"},
        {"^b", "abc", 2, 2, "0|abc|2|2"},
        {"%up", "abc", 2, 2, "0|abc|2|2"},
    };
    // Runs the whole table for three platform numbers, each with caps lock off and on, since one
    // key set is meant to serve them alike.
    for (int platform : {2, 5, 7})
        for (const auto& c : cases)
            for (MonoBoolean capsLock : {MonoBoolean(0), MonoBoolean(1)})
            {
                SCOPED_TRACE(std::string(c.key) + " on platform " + std::to_string(platform) + (capsLock ? " with caps lock" : ""));
                int cursor = c.cursor, anchor = c.anchor;
                EXPECT_EQ(RunString("KeyOnPlatform", {ScriptingStringNew(c.text), &cursor, &anchor, ScriptingStringNew(c.key), &capsLock, &platform, style}),
                          std::string(c.after) + "|kept");
                // Needed for the same reason as with the player's own keys: both the control and
                // the insert paste rows expect "XY".
                SetCopyBuffer("XY");
            }
    // The copies wrote the buffer.
    int cursor = 0, anchor = 2, platform = 2;
    MonoBoolean off = 0;
    RunString("KeyOnPlatform", {ScriptingStringNew("abc"), &cursor, &anchor, ScriptingStringNew("^insert"), &off, &platform, style});
    EXPECT_EQ(CopyBuffer(), "ab");

    // 11 common keys and 26 of their own; the command-key platforms 11 and 37.
    for (const auto& [platform, count] : {std::pair{2, 37}, std::pair{5, 37}, std::pair{7, 37}, std::pair{8, 48}, std::pair{0, 48}})
    {
        SCOPED_TRACE(platform);
        // The loop's variable is constant and its address doesn't convert to the pointer type of
        // an argument, hence the copy.
        int p = platform;
        EXPECT_EQ(IntResult(Run("KeyBindingCount", {&p})), count);
    }
    // The player's own table is back: control-x is not bound on this platform.
    cursor = 0, anchor = 1;
    // The same key with the same selection cut the "a" under the control-key table above. Here it
    // must go unhandled and leave the text alone.
    EXPECT_EQ(RunString("Key", {ScriptingStringNew("abc"), &cursor, &anchor, ScriptingStringNew("^x"), &off}), "0|abc|0|1|kept");
}

TEST_F(TextEditorTest, BindKeyReplacesTheBindingOfAnEqualKeyEvent)
{
    // Operation numbers as in the action tables above: 44 selects everything, 4 goes to the start
    // of the line.
    int selectAll = 44, moveLineStart = 4;
    Run("BindKey", {ScriptingStringNew("^a"), &selectAll});
    ASSERT_EQ(raised, "");
    int cursor = 4, anchor = 4;
    MonoBoolean off = 0;
    // The answer is stored and compared later, so that the usual binding is back in place before
    // anything is judged.
    const std::string rebound = RunString("Key", {ScriptingStringNew("ab\ncd"), &cursor, &anchor, ScriptingStringNew("^a"), &off});
    // A binding stays in force after the call that made it, so leaving select-all on control-a
    // would change the result of later key events.
    Run("BindKey", {ScriptingStringNew("^a"), &moveLineStart});
    EXPECT_EQ(rebound, "1|ab\ncd|0|5|kept");
    // From index 4 the key goes to the line start at 3 again, which shows that the second binding
    // replaced the first and was not added behind it.
    EXPECT_EQ(RunString("Key", {ScriptingStringNew("ab\ncd"), &cursor, &anchor, ScriptingStringNew("^a"), &off}), "1|ab\ncd|3|3|kept");
}

TEST_F(TextEditorTest, DrawingScrollsTheCursorIntoViewAndInsertsTheComposition)
{
    InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    // The editor's drawing gets the composition from the input manager in this slot, and the test
    // reads the composition window's position back from the same object.
    SetGameManager(kInputManagerSlot, input);
    MonoObject* plain = FontStyle();
    MonoObject* padded = FontStyle(RectOffset{3, 4, 0, 0});

    // Ten letters with one "i" measure 95, so in a view of 50 the cursor at the end needs a scroll
    // of 95 - 50 = 45. With padding 3 and 4 the view is 43 wide and the cursor stands at 98,
    // giving 98 - 43 = 55. A cursor at 80 is visible from scroll 40, so nothing moves; one at 20
    // pulls the scroll back to 20. A text that fits the field resets the scroll to 0.
    const struct
    {
        const char* name;
        const char* text;
        int cursor;
        std::vector<float> rect;
        float scrollBefore;
        MonoObject* style;
        const char* after;   // text|scroll x|graphical cursor x
    } cases[] = {
        {"a text narrower than the field", "abc", 3, {0, 0, 100, 20}, 50, plain, "abc|0|30"},
        // ('i' is 5 pixels wide, the other letters 10.)
        {"a cursor past the right edge", "abcdefghij", 10, {0, 0, 50, 20}, 0, plain, "abcdefghij|45|95"},
        {"a cursor inside the view", "abcdefghij", 8, {0, 0, 50, 20}, 40, plain, "abcdefghij|40|80"},
        {"a cursor left of the view", "abcdefghij", 2, {0, 0, 50, 20}, 40, plain, "abcdefghij|20|20"},
        {"padding narrows the view", "abcdefghij", 10, {5, 5, 50, 20}, 0, padded, "abcdefghij|55|98"},
        {"padding on the left", "abcdefghij", 0, {5, 5, 50, 20}, 40, padded, "abcdefghij|0|3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int cursor = c.cursor;
        float scroll = c.scrollBefore;
        MonoArray* rect = Floats({c.rect[0], c.rect[1], c.rect[2], c.rect[3]});
        // The cursor is passed as the anchor too, so no selection takes part in these rows.
        EXPECT_EQ(RunString("Draw", {ScriptingStringNew(c.text), &cursor, &cursor, rect, &scroll, c.style}), c.after);
    }

    // A composition of two characters at 3 is drawn inserted there, underlined from 3 to 5;
    // the platform's composition window goes below the cursor; the text is as before after.
    input->SetCompositionString("XY");
    int cursor = 3, anchor = 3;
    float scroll = 0;
    // Emptied so that a rectangle left from the table's draws can't pass for the underline.
    textureDraws.clear();
    EXPECT_EQ(RunString("Draw", {ScriptingStringNew("abcdef"), &cursor, &anchor, Floats({7, 9, 200, 20}), &scroll, plain}), "abcdef|0|30");
    int32_t x = 0, y = 0;
    input->GetCompositionCursorPos(x, y);
    // The field starts at x 7 and the three glyphs before the cursor take 30, so the window goes
    // to 37. Its y is the field's top plus one line of 16.
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 9 + 16);
    bool underlined = false;
    // Two composed glyphs cover 20 pixels, and the expected rectangle is one pixel wider. Other
    // textures may be drawn as well, so one match is enough.
    for (const Rectf& r : textureDraws)
        underlined = underlined || (r.x == 37 && r.width == 21);
    EXPECT_TRUE(underlined) << "an underline from 3 to 5";
    // The composition stands in for the selection: "a" + "XY" + "fgh".
    cursor = 1;
    anchor = 5;
    textureDraws.clear();
    RunString("Draw", {ScriptingStringNew("abcdefgh"), &cursor, &anchor, Floats({0, 0, 200, 20}), &scroll, plain});
    underlined = false;
    // The selection starts after "a", at x 10. The width is again that of two glyphs and one
    // pixel, not that of the four selected letters, which shows that the composition took their
    // place.
    for (const Rectf& r : textureDraws)
        underlined = underlined || (r.x == 10 && r.width == 21);
    EXPECT_TRUE(underlined) << "an underline from 1 to 3";

    // Without a composition the selection is drawn from the cursor to the anchor.
    input->SetCompositionString("");
    textureDraws.clear();
    // Cursor and anchor are still 1 and 5, so four glyphs of 10 are covered, again with one extra
    // pixel, making 41.
    RunString("Draw", {ScriptingStringNew("abcdefgh"), &cursor, &anchor, Floats({0, 0, 200, 20}), &scroll, plain});
    bool selected = false;
    for (const Rectf& r : textureDraws)
        selected = selected || (r.x == 10 && r.width == 41);
    EXPECT_TRUE(selected) << "a selection from 1 to 5";

    // The slot is emptied before the object is deleted, so the engine isn't left holding a pointer
    // to a manager that no longer exists.
    SetGameManager(kInputManagerSlot, nullptr);
    DeleteObjectWithLabel(input);
}
