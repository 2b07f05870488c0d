// The text field's drawing (DrawTextField) at both display scales (probe TextFieldProbe): the
// frame strip's frames and places for both strips, the side icon, the text or hint and its clip,
// and the cursor's blink, hold, key wait and place, against the rules computed here from the
// field font's metrics.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace
{
using TextFieldPaintTest = ScreensFrameTest;

MonoClass* TextFieldProbeClass() { return ProbeClass("TextFieldProbe"); }

// Copies the values into a new managed array of 32-bit integers, the form in which the probe takes
// a field's arguments.
MonoArray* TextFieldInts(const std::vector<int32_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// One field to paint. The caret is a character index into the text, and the offset shifts text and
// cursor sideways, as scrolling does.
struct FieldCase
{
    const char* name;
    int scale, x, y, w, h;
    bool focused, alternate;
    int icon, textKind, caret, blink, hold, keyWait, offset;
};

// Measures taken from the game's font and pictures. The prefix width is that of the text before
// the caret, so it holds only for the text kind and caret it was asked for.
struct FieldMetrics
{
    int lineHeight, prefixWidth, padding, iconFrames, stripHeight;
};

// Asks the probe for the metrics and checks the count before indexing. On a wrong count it records
// a failure and returns zeros, so the caller goes on with numbers that match nothing useful.
FieldMetrics MetricsOf(int scale, int kind, int caret)
{
    std::string raised;
    const std::vector<int32_t> m = IntArray(CallStatic(TextFieldProbeClass(), "Metrics", {&scale, &kind, &caret}, &raised));
    EXPECT_EQ(raised, "");
    if (m.size() != 5u)
    {
        // The fatal ASSERT macros work only in functions returning void, so this one adds a
        // failure and returns by itself.
        ADD_FAILURE() << "Metrics answered " << m.size() << " values";
        return {};
    }
    return {m[0], m[1], m[2], m[3], m[4]};
}

// Flattens a case in the order the probe expects, with the two flags as 0 or 1. The scale is left
// out because it travels as a separate argument.
std::vector<int32_t> FieldArgs(const FieldCase& c)
{
    return {c.x, c.y, c.w, c.h, c.focused, c.alternate, c.icon, c.textKind, c.caret, c.blink, c.hold, c.keyWait, c.offset};
}

// Painted in a frame's GUI pass (frame renders one).
template <typename FrameFn>
std::vector<std::vector<int32_t>> PaintField(const FieldCase& c, std::string* raised, FrameFn frame)
{
    int scale = c.scale;
    MonoArray* args = TextFieldInts(FieldArgs(c));
    // The order matters: the field is armed first, the frame then paints it, and only afterwards
    // are the recorded drawings collected.
    CallStatic(TextFieldProbeClass(), "Arm", {&scale, args});
    frame();
    const std::vector<int32_t> flat = IntArray(CallStatic(TextFieldProbeClass(), "Taken", {}));
    *raised = MonoText(ProbeStatic("TextFieldProbe", "LastFailure"));
    // Without this note an unpainted field would look like one that drew nothing; callers that
    // require an empty text stop here instead.
    if (flat.empty())
        *raised += " (not painted in the frame)";
    // The recording is a flat list of ten integers per drawing, the first being its kind. An
    // incomplete group at the end is dropped.
    std::vector<std::vector<int32_t>> rows;
    for (size_t i = 0; i + 10 <= flat.size(); i += 10)
        rows.emplace_back(flat.begin() + i, flat.begin() + i + 10);
    return rows;
}

// Picks the rows of one kind and keeps their drawing order. The tests use 10 for strip frames, 11
// for the icon, 12 for text, 13 for the cursor's fill and 15 for font 3 drawings.
std::vector<std::vector<int32_t>> RowsOfKind(const std::vector<std::vector<int32_t>>& rows, int kind)
{
    std::vector<std::vector<int32_t>> out;
    for (const auto& r : rows)
        if (r[0] == kind)
            out.push_back(r);
    return out;
}

// {frame, x, y} of each strip frame, in drawing order.
std::vector<std::vector<int32_t>> ExpectedStrip(const FieldCase& c)
{
    // Each strip has three frames: left end, repeated middle and right end. The alternate strip's
    // follow the normal one's.
    const int f0 = c.alternate ? 3 : 0, f1 = f0 + 1, f2 = f0 + 2;
    std::vector<std::vector<int32_t>> s{{f0, c.x - 7, c.y}};
    // Step and start place the repeated middles from the left edge; tail and end are measured back
    // from the right edge.
    int step, start, tail, end;
    if (c.scale == 2 && !c.alternate)
        step = 52, start = 45, tail = 103, end = 51;
    else if (c.scale == 2)
        step = 58, start = 51, tail = 109, end = 51;
    else
        step = 29, start = 22, tail = 51, end = 22;
    // The alternate strip at scale 2 is counted in units of 60 although its tiles are placed 58
    // apart, so the divisor must stay separate from the step.
    const int divisor = c.scale == 2 && c.alternate ? 60 : step;
    // Integer division. At scale 2 with the normal strip, width 300 gives 314 / 52 = 6, so the
    // loop adds four middles at 45, 97, 149 and 201 from x. Width 90 gives 104 / 52 = 2, and the
    // loop adds none.
    const int n = (c.w + 14) / divisor;
    for (int i = 0; i <= n - 3; ++i)
        s.push_back({f1, c.x + start + step * i, c.y});
    // One more middle is tied to the right edge whatever the width. It covers the rest that the
    // fixed steps leave and may overlap the last looped tile.
    s.push_back({f1, c.x + c.w - tail, c.y});
    s.push_back({f2, c.x + c.w - end, c.y});
    return s;
}

// A key wait or lost focus wins over everything, then a hold forces the cursor on, and only then
// does the blink count decide: 7 / 5 = 1 is odd and hides it, 10 / 5 = 2 is even and shows it.
bool CaretShown(const FieldCase& c)
{
    if (!c.focused || c.keyWait != 0)
        return false;
    return c.hold > 0 || (c.blink / 5) % 2 == 0;
}

TEST_F(TextFieldPaintTest, DrawTextFieldFollowsTheFieldRules)
{
    // x, y, w, h; focused, alternate; icon, text (0 empty, 1 "abc", 2 far too long, 3 "*****"), caret,
    // blink, hold, key wait, offset.
    const FieldCase cases[] = {
        {"width 90 at scale 2: no loop tiles", 2, 40, 30, 90, 58, true, false, 0, 1, 3, 0, 0, 0, 0},
        {"wide normal strip at scale 2", 2, 40, 30, 300, 58, true, false, 1, 1, 2, 4, 0, 0, 0},
        {"alternate strip frames 3 to 5 at scale 2", 2, 40, 30, 300, 58, false, true, 0, 1, 0, 0, 0, 0, 0},
        {"alternate width 90 at scale 2", 2, 40, 30, 90, 58, true, true, 0, 1, 1, 0, 0, 0, 0},
        {"both strips at scale 1", 1, 20, 15, 150, 29, true, false, 0, 1, 1, 0, 0, 0, 0},
        {"alternate at scale 1", 1, 20, 15, 150, 29, true, true, 1, 1, 2, 0, 0, 0, 0},
        {"empty focused field: hint, no icon, caret at the offset", 2, 40, 30, 200, 58, true, false, 0, 0, 0, 0, 0, 0, 0},
        {"unfocused field: no icon, no caret", 2, 40, 30, 200, 58, false, false, 0, 1, 3, 0, 0, 0, 0},
        {"caret off in the second five frames", 2, 40, 30, 200, 58, true, false, 0, 1, 3, 7, 0, 0, 0},
        {"caret on again at frame 10", 2, 40, 30, 200, 58, true, false, 0, 1, 3, 10, 0, 0, 0},
        {"hold keeps the caret on in an off frame", 2, 40, 30, 200, 58, true, false, 0, 1, 3, 7, 3, 0, 0},
        {"a waiting keypad key hides the caret", 2, 40, 30, 200, 58, true, false, 0, 1, 3, 0, 5, 2, 0},
        {"key wait at scale 1", 1, 20, 15, 150, 29, true, false, 0, 1, 3, 0, 5, 1, 0},
        {"blink off at scale 1", 1, 20, 15, 150, 29, true, false, 0, 1, 3, 5, 0, 0, 0},
        {"icon frame beyond the sheet", 2, 40, 30, 200, 58, true, false, 99, 1, 3, 0, 0, 0, 0},
        {"negative icon frame", 1, 20, 15, 150, 29, true, false, -1, 1, 3, 0, 0, 0, 0},
        {"long text scrolled, caret beyond the right edge", 2, 40, 30, 200, 58, true, false, 0, 2, 60, 0, 0, 0, -40},
        {"long text at scale 1", 1, 20, 15, 150, 29, true, false, 0, 2, 60, 0, 0, 0, 0},
        {"the cursor after a masked password at scale 1", 1, 20, 15, 150, 29, true, false, 0, 3, 5, 0, 0, 0, 0},
        {"the cursor inside a masked password at scale 2", 2, 40, 30, 200, 58, true, false, 0, 3, 2, 0, 0, 0, 0},
    };
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string raised;
        const auto rows = PaintField(c, &raised, [this] { Frame(); });
        // Stops before the rows are read, since after a failed or missing paint the checks below
        // would only report follow-up errors.
        ASSERT_EQ(raised, "");
        const FieldMetrics m = MetricsOf(c.scale, c.textKind, c.caret);

        // Drops the kind and keeps frame, x and y, so the comparison covers the number of frames
        // and their order too.
        std::vector<std::vector<int32_t>> strip;
        for (const auto& r : RowsOfKind(rows, 10))
            strip.push_back({r[1], r[2], r[3]});
        EXPECT_EQ(strip, ExpectedStrip(c));

        const auto icons = RowsOfKind(rows, 11);
        // The icon needs focus, a non-empty text and a frame inside the sheet. The cases with icon
        // 99 and -1 try both ends of that range.
        const bool iconExpected = c.focused && c.textKind != 0 && c.icon >= 0 && c.icon < m.iconFrames;
        // Fatal, because the next check indexes the first row.
        ASSERT_EQ(icons.size(), iconExpected ? 1u : 0u);
        if (iconExpected)
        {
            EXPECT_EQ(std::vector<int32_t>(icons[0].begin() + 1, icons[0].begin() + 5),
                      (std::vector<int32_t>{c.icon, c.x + c.w - (c.scale == 2 ? 20 : 10), c.y + c.h / 2, 3}));
        }

        // The clip depends on the field alone, not on the scroll offset, so text slides beneath a
        // fixed window. For a field at (40, 30) sized 200 by 58 the rectangle is 43, 31, 192, 54.
        const std::vector<int32_t> clip{1, c.x + 3, c.y + 1, c.w - 8, c.h - 4};
        // Text and cursor both start from this x, which keeps them together when the field is
        // scrolled.
        const int textX = c.x + m.padding + c.offset;
        // A text row with its position is checked only at scale 2; at scale 1 the check is on the
        // clip of the font 3 drawings further down.
        if (c.scale == 2)
        {
            const auto texts = RowsOfKind(rows, 12);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0][1], textX);
            // Centred by the font's line height, then raised by 4.
            EXPECT_EQ(texts[0][2], c.y + (c.h - m.lineHeight) / 2 - 4);
            EXPECT_EQ(std::vector<int32_t>(texts[0].begin() + 3, texts[0].begin() + 8), clip);
            EXPECT_EQ(texts[0][8], 16);
            int scale = c.scale;
            MonoArray* args = TextFieldInts(FieldArgs(c));
            // The recorded rows hold only integers, so the strings come from a second probe call
            // with the same arguments.
            const std::vector<std::string> painted = StringArray(CallStatic(TextFieldProbeClass(), "PaintedTexts", {&scale, args}));
            EXPECT_EQ(painted, (std::vector<std::string>{c.textKind == 0   ? "hint"
                                                         : c.textKind == 1 ? "abc"
                                                         : c.textKind == 2 ? std::string(60, 'W')
                                                                           : std::string(5, '*')}));
        }
        // Whatever font 3 draws at scale 1 is under the field's clip.
        for (const auto& r : RowsOfKind(rows, 15))
            EXPECT_EQ(std::vector<int32_t>(r.begin() + 1, r.begin() + 6), clip);

        const auto fills = RowsOfKind(rows, 13);
        ASSERT_EQ(fills.size(), CaretShown(c) ? 1u : 0u);
        if (CaretShown(c))
        {
            // The cursor is inset equally at top and bottom, one unit wide: 58 - 24 = 34 high at
            // scale 2, 29 - 12 = 17 at scale 1.
            const int top = c.scale == 2 ? 12 : 6;
            EXPECT_EQ(std::vector<int32_t>(fills[0].begin() + 1, fills[0].begin() + 5),
                      (std::vector<int32_t>{textX + m.prefixWidth, c.y + top, 1, c.h - 2 * top}));
            // The cursor is clipped like the text: a cursor past the right edge shows nothing.
            EXPECT_EQ(std::vector<int32_t>(fills[0].begin() + 5, fills[0].begin() + 10), clip);
        }
    }
}

// Five frames on, five off, over twenty frames; with a hold every frame; never with a key wait.
TEST_F(TextFieldPaintTest, CursorBlinkSequence)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        for (int hold : {0, 4})
            for (int keyWait : {0, 3})
            {
                std::string drawn, expected;
                // One character per blink value, '|' for shown and '.' for hidden, so a mismatch
                // shows at which frame the pattern breaks. Without hold or wait it reads
                // "|||||.....|||||.....".
                for (int blink = 0; blink < 20; ++blink)
                {
                    // The blink count is set afresh for each painted frame, so the result does not
                    // rest on the frames before it.
                    const FieldCase c{"", scale, 10, 10, 120 * scale, 29 * scale, true, false, 0, 1, 1, blink, hold, keyWait, 0};
                    std::string raised;
                    drawn += RowsOfKind(PaintField(c, &raised, [this] { Frame(); }), 13).empty() ? '.' : '|';
                    // The same precedence as in CaretShown, without the focus test because the
                    // field here is always focused.
                    expected += keyWait != 0 ? '.' : hold > 0 || (blink / 5) % 2 == 0 ? '|' : '.';
                }
                EXPECT_EQ(drawn, expected) << "hold " << hold << " key wait " << keyWait;
            }
    }
}
}  // namespace
