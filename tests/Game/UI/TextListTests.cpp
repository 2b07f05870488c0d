// The shared grid screen: its layout for each entry count and mode, selection through the scroll
// view's reports and real touches, tabs, quantity and price, closing, the painters' popup (its
// placement, buttons and countdown), the paint (visible entries, cells, highlight, tooltip,
// header), failures; the painters' form and slot layouts, the scroll bar and the small records.
// Expectations are worked out here from the layout rules and the probe's inputs.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeerItems.h"

#include <algorithm>
#include <string>
#include <vector>

namespace text_list_tests
{
using TextListTest = ScreensFrameTest;

// Checks the grid screen by calling static methods of TextListProbe and comparing flat int arrays
// and texts with values worked out here. Inputs reads the font and screen measures, the small
// helpers turn them into panel and popup places, and Layout returns what the screen itself
// computed. Drawing comes back as rows of ten ints. LastTexts, State, Paints and TooltipBox take
// no input and describe the latest probe run, so they have to be read right after the call that
// painted. Most tests run at both display scales, as several rules differ between them.
MonoClass* Probe() { return ProbeClass("TextListProbe"); }

MonoArray* Ints(const std::vector<int32_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// The layout values the screen reads (TextListProbe.Inputs).
struct In
{
    // Filled by position, so this order has to stay that of the array which the probe's Inputs
    // returns.
    int s, tm, bm, w, c, hw, barInset, fh3, fh8, mb, r, cb, fh0, sh, sbw, lh10, bbh;
};

// The size is checked with EXPECT because the fatal ASSERT forms of gtest need a function that
// returns void.
In Inputs(int scale)
{
    const std::vector<int32_t> v = IntArray(CallStatic(Probe(), "Inputs", {&scale}));
    EXPECT_EQ(v.size(), 17u);
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16]};
}

int Cell(const In& in) { return 45 * in.s; }
// Six cells and fixed borders: 283 + tm at scale 1 and 553 + tm at scale 2.
int PanelWidth(const In& in) { return 6 * Cell(in) + 11 + in.tm + 2; }
// Five cells with borders, or 20 less than the given height when that would not fit. At scale 1
// the panel wants 235 + tm, so a height of 150 gives 130.
int PanelHeight(const In& in, int c)
{
    int h = 5 * Cell(in) + 10 + in.tm * in.s;
    return h > c ? c - 20 : h;
}
// The strip menu centres its box: the panel's top-left after OpenList.
int PanelX(const In& in, int w) { return w / 2 - PanelWidth(in) / 2; }
// The two halves are divided separately, and joining them would shift odd sizes by a pixel: 320
// and 245 give 160 - 122 = 38, while (320 - 245) / 2 is 37.
int PanelY(const In& in, int c) { return c / 2 - PanelHeight(in, c) / 2; }
int PopupWidth(const In& in) { return 40 * in.r + 46 + 40 * in.s; }

// Returns 19 values. Later tests use 6 and 7 as the panel's corner, 8 as the popup's height and 13
// and 14 as the corner of the scroll view, where cell 0 begins.
std::vector<int32_t> Layout(int scale, int n, int compact, int wide, int paged)
{
    return IntArray(CallStatic(Probe(), "Layout", {&scale, &n, &compact, &wide, &paged}));
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(TextListTest, RowsVisibleRowsAndColumnsFollowTheEntryCountAndTheMode)
{
    struct Case
    {
        const char* name;
        int n, compact, wide, paged;
        int rows, visible, columns;
    };
    // Rows come from a division by 5 although a row holds six cells, so there are more cells than
    // entries: 31 / 5 = 6, and the remainder makes it 7. The wide mode keeps two rows and grows
    // sideways with n / 2 + 1 columns, at least 6: 20 gives 11, 8 gives 5 raised to 6, and 40
    // gives 21.
    const Case cases[] = {
        {"14 entries: 14 / 5 = 2 rows, remainder raises it to 3; 2 shown", 14, 0, 0, 0, 3, 2, 6},
        {"15 entries: 3 rows show 5, raised to 5", 15, 0, 0, 0, 5, 5, 6},
        {"31 entries: 7 rows, 5 shown", 31, 0, 0, 0, 7, 5, 6},
        {"an empty list: 2 and 2, six columns", 0, 0, 0, 0, 2, 2, 6},
        {"3 entries: one row raised to the two shown", 3, 0, 0, 0, 2, 2, 6},
        {"31 entries, compact: two shown", 31, 1, 0, 0, 7, 2, 6},
        {"wide, 20 entries: 11 columns, 2 rows", 20, 0, 1, 0, 2, 2, 11},
        {"wide, 8 entries: 5 columns raised to 6", 8, 0, 1, 0, 2, 2, 6},
        {"wide and paged, 40 entries", 40, 0, 1, 1, 2, 2, 21},
    };
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(scale));
            const std::vector<int32_t> v = Layout(scale, k.n, k.compact, k.wide, k.paged);
            ASSERT_EQ(v.size(), 19u);
            const int cs = Cell(in), pw = PanelWidth(in), ph = PanelHeight(in, in.c);
            const int header = k.wide ? 25 * scale : 0;
            EXPECT_EQ(v[0], k.rows);
            EXPECT_EQ(v[1], k.visible);
            EXPECT_EQ(v[2], k.columns);
            EXPECT_EQ(v[3], cs);
            EXPECT_EQ(v[4], pw);
            EXPECT_EQ(v[5], ph);
            EXPECT_EQ(v[6], PanelX(in, in.w));
            EXPECT_EQ(v[7], PanelY(in, in.c));
            // The factors (2 - scale) and (scale - 1) switch terms on and off. Beside 40 * (r + 1)
            // + mb, scale 1 adds 25 and scale 2 adds 10 + 40.
            EXPECT_EQ(v[8], 25 * (2 - scale) + 40 * (in.r + 1) + 10 * (scale - 1) + in.mb + 40 * (scale - 1));
            // The content grows with columns and rows, while the view below stays six cells wide.
            // The difference is what can be scrolled.
            EXPECT_EQ(v[9], cs * k.columns);
            EXPECT_EQ(v[10], cs * k.rows);
            EXPECT_EQ(v[11], 6 * cs);
            // Five shown rows take the height left in the panel, which need not be a whole number
            // of cells. Two shown rows take exactly two cells.
            EXPECT_EQ(v[12], k.visible == 5 ? ph - in.sh - 2 * in.tm : k.visible * cs);
            EXPECT_EQ(v[13], PanelX(in, in.w) + (pw - 6 * cs) / 2);
            EXPECT_EQ(v[14], PanelY(in, in.c) + in.sh + header + in.tm);
            EXPECT_EQ(v[15], k.n);
            EXPECT_EQ(v[16], k.paged);
            EXPECT_EQ(v[17], header);
            // The first entry is the right command (ids 10 + index), an empty list leaves none.
            EXPECT_EQ(v[18], k.n > 0 ? 10 : -1);
        }
    }
}

TEST_F(TextListTest, ComputeMetricsFollowsItsFormulasAndFitsALowContentHeight)
{
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        // The last two heights are below five cells (225 at scale 1, 450 at scale 2), so they take
        // the branch that shrinks the panel: 180 and 130 at scale 1.
        for (int h : {320 * scale, 400 * scale, 200 * scale, 150 * scale})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " height " + std::to_string(h));
            const std::vector<int32_t> v = IntArray(CallStatic(Probe(), "Metrics", {&scale, &h}));
            const int ph = PanelHeight(in, h);
            // ComputeMetrics by itself places x three cells left of the middle and takes barInset
            // off before centring y. The layout test above sees the other corner, the one that
            // holds after OpenList.
            EXPECT_EQ(v, (std::vector<int32_t>{PanelWidth(in), ph, in.hw - 3 * Cell(in), (h - in.barInset) / 2 - ph / 2}));
        }
    }
}

// ---- Selection, tabs, quantity --------------------------------------------------------------

TEST_F(TextListTest, APressSelectsAndACompletedTapOnTheSelectedCellRunsIt)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Pairs of a cell and whether its tap was completed. (3, 0) selects, and (3, 1) runs the
        // cell because it was already selected. (5, 1) is a completed tap on another cell, so it
        // just selects and the list of runs stays as it was. Cell 20 has no entry and gets the
        // fallback command.
        const std::vector<int32_t> pairs = {3, 0, 3, 1, 5, 1, 20, 0};
        MonoArray* a = Ints(pairs);
        EXPECT_EQ(StringArray(CallStatic(Probe(), "Reports", {&scale, a})),
                  (std::vector<std::string>{"3 Entry 3 / Tab command 0 runs=", "3 Entry 3 / Tab command 0 runs=Entry 3 q0",
                                            "5 Entry 5 / Tab command 0 runs=Entry 3 q0",
                                            "20 Fallback 0 / Tab command 0 runs=Entry 3 q0"}));
    }
}

TEST_F(TextListTest, TheSharedScrollViewPicksTheCellUnderRealTouches)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const In in = Inputs(scale);
        const std::vector<int32_t> layout = Layout(scale, 14, 0, 0, 0);
        const int cs = Cell(in);
        // Cell 8: row 1, column 2.
        int x = layout[13] + 2 * cs + cs / 2, y = layout[14] + cs + cs / 2;
        struct Case
        {
            const char* name;
            int frames, popup;
            const char* expected;
        };
        // Selecting and running are separate steps: the one-frame tap gets no further than the
        // first. The popup case uses the six frames that would run the cell, so its unchanged
        // selection 0 is due to the popup.
        const Case cases[] = {
            {"a quick tap selects without running", 1, 0, "8 Entry 8 runs= dragging=0"},
            {"a press held six frames and released runs the cell it selected", 6, 0, "8 Entry 8 runs=Entry 8 q0 dragging=0"},
            {"with the popup open the grid takes no touch", 6, 1, "0 Entry 0 runs= dragging=0"},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.name);
            int frames = k.frames, popup = k.popup;
            EXPECT_EQ(MonoText(CallStatic(Probe(), "Touch", {&scale, &x, &y, &frames, &popup})), k.expected);
        }
    }
}

TEST_F(TextListTest, MoveSelectionWrapsBothWaysAndResetsTheSelection)
{
    // Each step gives two values, the tab and the selection, so eight steps give sixteen. A
    // remainder keeps its sign in C# (-1 % 3 is -1), so the negative steps need a wrap of their
    // own.
    const std::vector<int32_t> steps = {1, 1, 1, -1, -1, 4, -5, -1};
    // Three tabs: 1, 2, 0 (one past the last), 2 (one before the first), 1, then (1 + 4) mod 3,
    // (2 - 5) mod 3 and 0 - 1.
    const std::vector<int32_t> expected = {1, 0, 2, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0, 0, 2, 0};
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        MonoArray* a = Ints(steps);
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Moves", {&scale, a})), expected);
    }
}

// The expected text goes through the probe's own formatter, so the tests that use it check the
// amounts and not how they are written.
std::string Amounts(int a, int b) { return MonoText(CallStatic(Probe(), "FormatAmounts", {&a, &b})); }

TEST_F(TextListTest, ChangeQuantityWrapsAt0And99AndRefreshesThePrice)
{
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        for (int tab : {0, 1})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " tab " + std::to_string(tab));
            // Entry 2: the item table's prices (21, 2), the offer list's (3, 200).
            const int p0 = tab == 1 ? 3 : 21, p1 = tab == 1 ? 200 : 2;
            int start = 99;
            // From 99 the steps give 0, 99, 98, 99 and 0, so the wrap is crossed upwards,
            // downwards and upwards again. At 99 entry 2 costs 2079 and 198 by the item table, and
            // 297 and 19800 by the offers.
            MonoArray* a = Ints({1, -1, -1, 1, 1});
            const std::vector<std::string> v = StringArray(CallStatic(Probe(), "Quantities", {&scale, &tab, &start, a}));
            std::vector<std::string> expected;
            for (int q : {0, 99, 98, 99, 0})
                expected.push_back(std::to_string(q) + " " + Amounts(p0 * q, p1 * q));
            // One more string follows the five steps: the popup's width, which the changed
            // quantities must leave at its formula.
            expected.push_back(std::to_string(PopupWidth(in)));
            EXPECT_EQ(v, expected);
        }
    }
}

TEST_F(TextListTest, PricesComeFromTheItemTablesTheServersCatalogueTableFills)
{
    // The two tables differ in length, so the "5 4" in the result shows that each was filled with
    // its own count.
    std::vector<gamepeer::ItemType> types(5);
    std::vector<gamepeer::ItemOffer> offers(4);
    for (int i = 0; i < 5; i++)
    {
        // Ids start at 1, so they differ from the index. The prices expected for entry 2 are those
        // at index 2, whose id is 3.
        types[i].id = static_cast<int8_t>(i + 1);
        types[i].name = "type " + std::to_string(i);
        types[i].prices[0] = static_cast<int16_t>(100 + i);
        types[i].prices[1] = static_cast<int16_t>(3 * i);
    }
    for (int i = 0; i < 4; i++)
    {
        offers[i].id = static_cast<int8_t>(i + 1);
        offers[i].prices[0] = static_cast<int16_t>(7 * i);
        offers[i].prices[1] = static_cast<int16_t>(1000 + i);
    }
    const std::vector<uint8_t> body = gamepeer::ItemTableBody(types, offers);
    // The managed side takes signed bytes. The conversion keeps the bits, so a byte of 200 arrives
    // as -56.
    std::vector<int8_t> signedBody(body.begin(), body.end());
    for (int scale : {1, 2})
    {
        struct Case
        {
            int tab, selected, quantity;
            int first, second;
        };
        // Tab 1 reads the offers, the others the types.
        const Case cases[] = {{0, 2, 3, 102, 6}, {1, 3, 2, 21, 1003}, {0, 4, 99, 104, 12}, {1, 0, 5, 0, 1000}};
        // The expected price is the record's price times the quantity: entry 2 three times is 306
        // and 18, entry 4 ninety-nine times is 10296 and 1188. Offer 0 has a first price of 0,
        // which must still be formatted.
        for (const Case& k : cases)
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " tab " + std::to_string(k.tab) + " entry " + std::to_string(k.selected));
            int s = scale, tab = k.tab, sel = k.selected, q = k.quantity;
            EXPECT_EQ(MonoText(CallStatic(Probe(), "PricesFromServer", {&s, NewSByteArray(signedBody), &tab, &sel, &q})),
                      "5 4 " + Amounts(k.first * q, k.second * q));
        }
    }
}

TEST_F(TextListTest, CloseWithThePopupOpenClosesOnlyThePopup)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Popup closed, grid still current; then back to the screen beneath, scroll view off,
        // no right command.
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Closing", {&scale})), (std::vector<int32_t>{1, 0, 0, 1, 0, 1}));
    }
}

// ---- The guide over the grid and the screen beneath -----------------------------------------

// The screen base's overlay (its soft keys draw the selected entry's label, the only text with
// it) is left out only while a current guide is active with its lesson still running; the
// closing page of a finished lesson, an inactive guide or no guide leave it drawn.
TEST_F(TextListTest, TheSoftKeysHideOnlyUnderALessonStillRunning)
{
    struct Case
    {
        const char* name;
        int mode;
        bool shown;
    };
    const Case cases[] = {
        {"no guide", 0, true},
        {"an active guide", 1, false},
        {"the closing page of a finished lesson", 2, true},
        {"a guide that waits for the next step", 3, true},
    };
    for (int scale : {1, 2})
        for (const Case& k : cases)
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + ": " + k.name);
            int s = scale, m = k.mode;
            const std::vector<std::string> texts = StringArray(CallStatic(Probe(), "PaintUnderGuide", {&s, &m}));
            // Counting, and not just searching, also catches a label that is drawn twice.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "Entry 0"), k.shown ? 1 : 0);
        }
}

// A menu entry without action or listener goes to the current screen; over the grid it reaches
// the screen that opened the grid, and the grid stays current.
TEST_F(TextListTest, AMenuEntryChosenOverTheGridReachesTheScreenBeneath)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(MonoText(CallStatic(Probe(), "NotifyBeneath", {&scale})), "1 codes beneath: 15");
    }
}

// ---- The popup's buttons ------------------------------------------------------------------

struct Rect
{
    int x, y, w, h;
    // The far edges count as inside, so a width of 60 takes 61 pixel columns, and a point on an
    // edge shared by two rectangles hits both.
    bool Inside(int px, int py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }
    int Cx() const { return x + w / 2; }
    int Cy() const { return y + h / 2; }
};

// Minus, plus, close and confirm in screen pixels for the popup of cell i.
std::vector<Rect> Buttons(const In& in, int i, int ox, int oy, int h)
{
    const int c = Cell(in), n = 6, w = PopupWidth(in);
    const bool high = in.s == 2;
    int px = (i % n) * c;
    const int rowBottom = c * (i / n + 1);
    // Too far left, the popup is placed so that its left edge is at -ox - 5 before ox is added.
    // (-c) / 2 rounds toward zero as c / 2 does, so at scale 1 the -22 and the later +22 cancel
    // without a pixel left over.
    if (px + c / 2 - w / 2 + ox + 5 < 0)
        px = (-c) / 2 + w / 2 - ox - 5;
    else if (px + c / 2 - w / 2 + w > in.w)
        px = (in.w - w) - c / 2 + w / 2;
    // Added after both edge tests, because they work in the grid's own coordinates. The left test
    // includes ox and the right one does not.
    px += ox;
    int top = rowBottom + oy + in.sh + in.cb;
    // A quarter of the height inside the margins. The two arrows are placed from the middle of the
    // second quarter, q / 2 + q below top.
    const int q = (h - 2 * in.cb) / 4;
    top = top + in.cb + 8;
    const int ax = px + c / 2 - ((in.r + 1) * 35) / 2 - 2 - 10 - (high ? 20 : 10);
    const int ay = top + q / 2 + q + in.fh0 / 2;
    // The order minus, plus, close, confirm is a contract with the press test, which picks its
    // action by index. The two scales have their own offsets and sizes, so one set is not the
    // other one doubled.
    if (high)
        return {{ax - 6, ay + 14, 60, 60}, {ax + 115, ay + 14, 60, 60}, {px + w / 2 - 12, top + 30, 44, 50},
                {px - w / 2 + 44, top + 55 + h - in.cb - in.mb - in.mb / 2 - 1, w, in.mb}};
    return {{ax, ay + 12, 40, 30}, {ax + (in.r + 1) * 35 + 2, ay + 12, 40, 30}, {px + w / 2 - 8, top + 15, 30, 30},
            {px - w / 2 + 22, top + 30 + h - in.cb - 2 * in.mb + 3, w, in.mb}};
}

TEST_F(TextListTest, ThePopupsButtonsActWhereTheyAreAndTheCloseButtonClosesItFiveFramesLater)
{
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        const std::vector<int32_t> layout = Layout(scale, 14, 0, 0, 0);
        const int ox = layout[6], oy = layout[7], h = layout[8];
        // Cell 0 is in the first column, where the left edge test matters, and cell 8 is in the
        // second row, where the popup starts one row lower.
        for (int selected : {0, 8})
        {
            const std::vector<Rect> buttons = Buttons(in, selected, ox, oy, h);
            for (int target = 0; target < 5; target++)
            {
                // The two ends of the range, so that minus goes from 0 to 99 and plus from 99 to
                // 0.
                for (int quantity : {0, 99})
                {
                    SCOPED_TRACE("scale " + std::to_string(scale) + " cell " + std::to_string(selected) + " button " + std::to_string(target) +
                                 " quantity " + std::to_string(quantity));
                    // Button 4: a point on none of them.
                    int x = target < 4 ? buttons[target].Cx() : 1, y = target < 4 ? buttons[target].Cy() : 1;
                    // What the rules give: each hit in order acts; at scale 2 the first one ends it.
                    int q = quantity, minus = 0, plus = 0, countdown = 0, pending = 1;
                    std::string runs;
                    // The expectation follows from the rectangles that hold the point, not from
                    // target, so a centre that also lies in another rectangle is counted. At scale
                    // 1 a press may act twice, and a confirm after an arrow then runs with the
                    // changed quantity.
                    for (int b = 0; b < 4; b++)
                    {
                        if (!buttons[b].Inside(x, y))
                            continue;
                        if (b == 0)
                        {
                            q = q == 0 ? 99 : q - 1;
                            minus = 5;
                        }
                        else if (b == 1)
                        {
                            q = q == 99 ? 0 : q + 1;
                            plus = 5;
                        }
                        else if (b == 2)
                            countdown = 5;
                        else
                            runs += (runs.empty() ? "" : ",") + std::string("Entry ") + std::to_string(selected) + " q" + std::to_string(q);
                        // At scale 2 the first hit uses up the press, and pending falls to 0. At
                        // scale 1 the press stays pending and the remaining rectangles are tried.
                        if (scale == 2)
                        {
                            pending = 0;
                            break;
                        }
                    }
                    // The last number is the frame on which the popup closed, counted from the
                    // press, or -1 when the close button was not hit.
                    const std::string expected = std::to_string(q) + " " + std::to_string(minus) + " " + std::to_string(plus) + " " +
                                                 std::to_string(countdown) + " 1 " + std::to_string(pending) + " runs=" + runs +
                                                 " closed=" + (countdown == 5 ? "5" : "-1");
                    int sel = selected, qu = quantity;
                    EXPECT_EQ(MonoText(CallStatic(Probe(), "Press", {&scale, &sel, &qu, &x, &y})), expected);
                }
            }
        }
    }
}

// ---- The popup's drawing ------------------------------------------------------------------

using Row = std::vector<int32_t>;

// Cuts the flat recording into drawing calls of ten ints. The first int tells the kind: 0 sets a
// colour, 1 fills x, y, width, height, 2 draws an image region with its place at 7 and 8 and its
// anchor at 9, and 4 draws text at 2 and 3.
std::vector<Row> Rows(const std::vector<int32_t>& flat)
{
    std::vector<Row> rows;
    // Written as i + 10 <= size because size() - 10 would wrap around for an empty recording. A
    // group of fewer than ten ints at the end is dropped.
    for (size_t i = 0; i + 10 <= flat.size(); i += 10)
        rows.emplace_back(flat.begin() + i, flat.begin() + i + 10);
    return rows;
}

TEST_F(TextListTest, ThePopupStartsBelowItsRowAndIsKeptInsideBothEdges)
{
    struct Case
    {
        const char* name;
        int scale, selected, columns, panelX, popupWidth;
    };
    const Case cases[] = {
        {"first column, wider than the cell: moved right to -(panelX + 5)", 2, 0, 6, 50, 206},
        {"first column at scale 1", 1, 6, 6, 20, 150},
        {"last column past the right edge: moved left to end at it", 1, 7, 8, 0, 300},
        {"the right test ignores panelX", 2, 5, 6, 200, 206},
        {"second row, middle", 2, 8, 6, 40, 206},
        {"fourth row of seven columns", 1, 23, 7, 10, 120},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const In in = Inputs(k.scale);
        int s = k.scale, sel = k.selected, cols = k.columns, ox = k.panelX, pw = k.popupWidth, tab = 0, q = 12, minus = 0, plus = 4;
        const std::vector<Row> rows = Rows(IntArray(CallStatic(Probe(), "PopupRows", {&s, &sel, &cols, &ox, &pw, &tab, &q, &minus, &plus})));
        EXPECT_EQ(MonoText(ProbeStatic("TextListProbe", "LastFailure")), "");
        ASSERT_FALSE(rows.empty());
        const int p = 45 * s;
        int cx = p * (sel % cols);
        // First case: cell 90 wide, popup 206, so the left edge is 45 - 103 = -58. With panelX 50
        // and the 5 that is -3, below 0, so cx becomes -45 + 103 - 50 - 5 = 3 and the edge 3 + 45
        // - 103 = -55.
        const int left0 = cx + p / 2 - pw / 2;
        if (left0 + ox + 5 < 0)
            cx = -p / 2 + pw / 2 - ox - 5;
        else if (left0 + pw > in.w)
            cx = in.w - pw - p / 2 + pw / 2;
        // The top depends on the row alone: cell 23 in seven columns is row 3, so the popup starts
        // at 4 x 45 = 180.
        const int left = cx + p / 2 - pw / 2, top = p * (sel / cols + 1);
        // The tab panel's first corner.
        EXPECT_EQ(rows[0][0], 2);
        EXPECT_EQ(rows[0][7], left);
        EXPECT_EQ(rows[0][8], top);
        // This case and the one with width 300 are also checked against plain results, which shows
        // that they did reach the left and the right branch.
        if (k.panelX == 50) {
            EXPECT_EQ(left, -(50 + 5));
        }
        if (k.popupWidth == 300) {
            EXPECT_EQ(left + pw, in.w);
        }
        // The confirm label, the price and the quantity, centred on the popup.
        const std::vector<std::string> texts = StringArray(CallStatic(Probe(), "LastTexts", {}));
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1], "price");
        EXPECT_EQ(texts[2], "12");
        int textRows = 0;
        for (const Row& r : rows)
            if (r[0] == 4)
            {
                EXPECT_EQ(r[2], cx + p / 2);
                EXPECT_EQ(r[4], 2);
                textRows++;
            }
        EXPECT_EQ(textRows, 3);
    }
}

TEST_F(TextListTest, APopupForATypeTheTablesDoNotHoldDrawsNoPictureAndDoesNotFail)
{
    for (int scale : {1, 2})
        for (int tab : {0, 1})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " tab " + std::to_string(tab));
            int s = scale, sel = 3, cols = 6, ox = 40, pw = 150, t = tab, q = 1, minus = 5, plus = 0;
            const std::vector<Row> rows = Rows(IntArray(CallStatic(Probe(), "PopupRows", {&s, &sel, &cols, &ox, &pw, &t, &q, &minus, &plus})));
            EXPECT_EQ(MonoText(ProbeStatic("TextListProbe", "LastFailure")), "");
            // The three texts are still drawn, so a missing record costs the popup its picture and
            // nothing else.
            EXPECT_EQ(StringArray(CallStatic(Probe(), "LastTexts", {})).size(), 3u);
            // The last two rows are the arrows (no picture between the quantity and them).
            ASSERT_GE(rows.size(), 3u);
            EXPECT_EQ(rows[rows.size() - 3][0], 4);
        }
}

TEST_F(TextListTest, TheCurrencyLineDrawsAtScale2Only)
{
    {
        int s = 1, a0 = 5, a2 = 6, x = 10, y = 20;
        EXPECT_TRUE(IntArray(CallStatic(Probe(), "CurrencyRows", {&s, &a0, &a2, &x, &y})).empty());
    }
    int s = 2, a0 = -5, a2 = 1234, x = 10, y = 20;
    const std::vector<Row> rows = Rows(IntArray(CallStatic(Probe(), "CurrencyRows", {&s, &a0, &a2, &x, &y})));
    EXPECT_EQ(StringArray(CallStatic(Probe(), "LastTexts", {})), (std::vector<std::string>{"-5", "1234"}));
    const In in = Inputs(2);
    // Everything that is not text goes to icons, so the count of two also shows that nothing else
    // was drawn.
    std::vector<Row> texts, icons;
    for (const Row& r : rows)
        (r[0] == 4 ? texts : icons).push_back(r);
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(texts[0][2], x);
    EXPECT_EQ(texts[0][3], y);
    // The width of the first amount depends on the font, so it is worked back from the second
    // text, which starts 100 after it. If that text is at 150, then w0 = 150 - 10 - 100 = 40 and
    // the first icon belongs at 88.
    const int w0 = texts[1][2] - x - 100;
    EXPECT_GT(w0, 0);
    EXPECT_EQ(texts[1][3], y);
    // Icons centred (anchor 3) at half the line height; the first 38 after the first amount.
    EXPECT_EQ(icons[0][9], 3);
    EXPECT_EQ(icons[0][8], y + in.lh10 / 2);
    EXPECT_EQ(icons[0][7], x + w0 + 38);
    // Just a lower bound, because the width of the second amount is not known here: its text
    // starts at x + w0 + 100 and the icon follows it.
    EXPECT_GT(icons[1][7], x + w0 + 140);
}

// ---- Paint ----------------------------------------------------------------------------------

struct Paint
{
    std::vector<Row> rows;
    std::vector<int32_t> state;
    int paints;
};

// PaintRows has to come first, since State and Paints report on the run it made. Width and height
// 0 keep the probe's default screen.
Paint PaintFrame(int scale, int n, int selected, int popup, int wide, int secondsAgo, int lines, float scrollY, int amount0, int w = 0, int h = 0)
{
    Paint p;
    p.rows = Rows(IntArray(CallStatic(Probe(), "PaintRows", {&scale, &n, &selected, &popup, &wide, &secondsAgo, &lines, &scrollY, &amount0, &w, &h})));
    p.state = IntArray(CallStatic(Probe(), "State", {}));
    p.paints = CallInt(Probe(), "Paints", {});
    return p;
}

TEST_F(TextListTest, OnlyTheVisibleRowsPlusOnePaintTheirEntriesWhileEveryCellIsFilled)
{
    for (int scale : {1, 2})
    {
        const int cs = 45 * scale;
        struct Case
        {
            const char* name;
            float scrollRows;
            int expected;
        };
        // 300 entries make 60 rows by the division by 5, but at six to a row they fill just 50.
        // Five shown rows and one more give 36 paints. At row 48 only rows 48 and 49 still hold
        // entries, which gives 12.
        const Case cases[] = {{"at the top", 0, 36}, {"ten rows down", 10, 36}, {"two rows from the end", 48, 12}};
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(scale));
            const Paint p = PaintFrame(scale, 300, 0, 0, 0, 0, 1, k.scrollRows * cs, 0);
            EXPECT_EQ(p.state[11], 0);
            EXPECT_EQ(p.paints, k.expected);
            // A cell is known by its square fill of cs - 4. The highlight is a pixel smaller, cs -
            // 5, and so is not counted.
            int cells = 0;
            for (const Row& r : p.rows)
                if (r[0] == 1 && r[3] == cs - 4 && r[4] == cs - 4)
                    cells++;
            // The cells are filled for the whole content, both those scrolled out of view and
            // those without an entry.
            EXPECT_EQ(cells, 60 * 6);
        }
    }
}

// The highlight: the fill after the colour 0x007183.
Row Highlight(const std::vector<Row>& rows)
{
    // The fill must directly follow the colour, so a later fill in the same colour is not taken
    // for the highlight.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i][0] == 0 && rows[i][1] == 0x007183 && rows[i + 1][0] == 1)
            return rows[i + 1];
    // Empty when nothing matched. The caller asserts ten values before it reads any.
    return {};
}

TEST_F(TextListTest, TheHighlightSitsOnTheSelectionAlsoBeyondTheEntries)
{
    // Five entries still make two rows, twelve cells, so 7 and 9 are real cells without an entry.
    // Cell 7 at scale 1 is row 1, column 1: its highlight starts at (48, 48) and is 40 wide.
    for (int scale : {1, 2})
        for (int selected : {0, 7, 9})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " selected " + std::to_string(selected));
            const int cs = 45 * scale;
            const Paint p = PaintFrame(scale, 5, selected, 0, 0, 0, 1, 0, 0);
            const Row h = Highlight(p.rows);
            ASSERT_EQ(h.size(), 10u);
            EXPECT_EQ(h[1], (selected % 6) * cs + 3);
            EXPECT_EQ(h[2], (selected / 6) * cs + 3);
            EXPECT_EQ(h[3], cs - 5);
            EXPECT_EQ(h[4], cs - 5);
        }
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(MonoText(CallStatic(Probe(), "Beyond", {&scale})), "Fallback 0 then 2 Entry 2");
    }
}

TEST_F(TextListTest, TheTooltipWaitsASecondFlipsAboveTheBottomRowAndStaysInsideTheScreen)
{
    // With 31 entries five of the seven rows are shown, so cells 26 and 27, in row 4, are in the
    // lowest visible row. Width and height are per unit of scale, and 0 means the default
    // landscape screen.
    struct Case
    {
        const char* name;
        int selected, secondsAgo, lines, width, height;
        bool shown;
    };
    // Landscape (480 x 320 per unit) and portrait (320 x 480).
    const Case cases[] = {
        {"not before one second", 2, 0, 2, 0, 0, false},
        {"a cell of the first row", 2, 1, 2, 0, 0, true},
        {"a cell of the bottom row: above the cell", 26, 1, 2, 0, 0, true},
        {"three lines in the bottom row", 27, 3, 3, 0, 0, true},
        {"the left edge, portrait", 6, 1, 1, 320, 480, true},
        {"the right edge, portrait", 11, 1, 2, 320, 480, true},
    };
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(scale));
            const int w = k.width * scale, h = k.height * scale;
            const Paint p = PaintFrame(scale, 31, k.selected, 0, 0, k.secondsAgo, k.lines, 0, 0, w, h);
            EXPECT_EQ(p.state[11], 0);
            const std::vector<int32_t> box = IntArray(CallStatic(Probe(), "TooltipBox", {}));
            if (!k.shown)
            {
                // -9999 is the probe's mark for a run that drew no tooltip box.
                EXPECT_EQ(box[0], -9999);
                continue;
            }
            const int screenW = w > 0 ? w : in.w, content = h > 0 ? h : in.c;
            const int panelX = p.state[0], panelY = p.state[1], cs = 45 * scale, tw = 120 * scale;
            EXPECT_EQ(p.state[9], tw);
            // Centred on the cell, which for the first column starts left of the grid: at scale 1
            // cell 6 gives 0 - 60 + 22 = -38.
            int x = (k.selected % 6) * cs - tw / 2 + cs / 2;
            int y = (k.selected / 6 + 1) * cs + 5;
            const int bh = k.lines * in.fh8 + 2 * in.tm + 2 * in.fh8;
            // The 10 undoes the gap of 5 below the cell and leaves 5 above it, so y becomes row *
            // cs - 5 - bh. For row 4 at scale 1: 230 - bh - 55 = 175 - bh.
            if (y + bh + panelY + 12 > content)
                y -= bh + cs + 10;
            // Has to follow the flip, since moving the box up may carry it past the top of the
            // screen.
            if (y + panelY < 0)
                y = -panelY;
            if (x + panelX + 5 + tw > screenW)
                x = screenW - (panelX + 5 + tw);
            else if (x + panelX < 0)
                x = -panelX;
            EXPECT_EQ(box, (std::vector<int32_t>{x, y, tw, bh * scale}));
            // Shows that the bottom-row cases did flip. Without it the check of the box would also
            // pass if neither side ever took that branch.
            if (k.selected >= 24) {
                EXPECT_LT(y, (k.selected / 6) * cs);
            }
            if (k.width > 0)
            {
                EXPECT_GE(x + panelX, 0);
                EXPECT_LE(x + panelX + 5 + tw, screenW);
            }
        }
    }
}

TEST_F(TextListTest, TheWideHeaderShowsTheAmountsAsDecimalTexts)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const Paint p = PaintFrame(scale, 20, 0, 0, 1, 0, 1, 0, -5);
        EXPECT_EQ(p.state[11], 0);
        const std::vector<std::string> texts = StringArray(CallStatic(Probe(), "LastTexts", {}));
        ASSERT_GE(texts.size(), 2u);
        // -5 is the amount passed in just above and tests the sign. The 7 is not passed from here
        // but is the probe's own second amount.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "-5"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "7"), texts.end());
    }
}

TEST_F(TextListTest, APaintWithThePopupOpenDrawsItAndNoTooltip)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Five seconds are more than the one a tooltip waits for, so its absence comes from the
        // open popup and not from the time.
        const Paint p = PaintFrame(scale, 31, 8, 1, 0, 5, 1, 0, 0);
        EXPECT_EQ(p.state[11], 0);
        EXPECT_EQ(IntArray(CallStatic(Probe(), "TooltipBox", {}))[0], -9999);
        const std::vector<std::string> texts = StringArray(CallStatic(Probe(), "LastTexts", {}));
        EXPECT_NE(std::find(texts.begin(), texts.end(), "0"), texts.end());
    }
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(TextListTest, AFailureInsideRelayoutIsLoggedAndKeepsTheStepsBeforeIt)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Created before the call and anew for each scale, so the message found belongs to this
        // run.
        LogCapture log;
        EXPECT_EQ(MonoText(CallStatic(Probe(), "FailingRelayout", {&scale})), "7 5 Entry 0");
        EXPECT_TRUE(log.Contains("IndexOutOfRangeException"));
    }
}

TEST_F(TextListTest, AMissingPriceRecordIsTheRuntimesIndexError)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Here the exception's name comes back as the result, unlike the failure inside Relayout,
        // which is looked for in the log.
        EXPECT_EQ(MonoText(CallStatic(Probe(), "MissingPrice", {&scale})), "IndexOutOfRangeException open=1");
    }
}

// ---- The painters' layouts ----------------------------------------------------------------

TEST_F(TextListTest, TheFormDialogIsLaidOutByItsTableAtBothScales)
{
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        const bool high = scale == 2;
        // 481 is odd, so at scale 1 the halving of the height rounds.
        for (int c : {320 * scale, 481 * scale})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " height " + std::to_string(c));
            const int w = high ? 510 : 255, h = high ? 310 : 155;
            const int y = c / 2 - h / 2 - (high ? 3 : 0), x = in.hw - w / 2;
            // Measured from the right edge of the box, which makes it x + 220 at scale 2 and x +
            // 110 at scale 1.
            const int fw = high ? 230 : 115, fx = x + w - fw - (high ? 60 : 30);
            // The three fields follow a table and not an even step: 10, 95 and 177 below y + tm at
            // scale 2, and 10, 52 and 93 at scale 1.
            const int y0 = y + 10 + in.tm, y1 = high ? y + in.tm + 95 : y + 5 + in.tm + 47, y2 = high ? y + in.tm + 177 : y + 5 + in.tm + 88;
            const std::vector<int32_t> expected = {x, y, w, h, fx, y0, fw, fx, y1, fw, fx, y2, fw, x + (high ? 130 : 65), y + h - (high ? 115 : 52)};
            int s = scale, hh = c;
            EXPECT_EQ(IntArray(CallStatic(Probe(), "FormDialog", {&s, &hh})), expected);
        }
    }
}

TEST_F(TextListTest, TheAreaSlotTablesFollowTheirTablesAndEachCallMakesNewArrays)
{
    for (int scale : {1, 2})
    {
        const In in = Inputs(scale);
        for (int barMargin : {0, 13})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " bar margin " + std::to_string(barMargin));
            int s = scale, c = 300 * scale, bm = barMargin, ay = 250 * scale;
            const std::vector<int32_t> v = IntArray(CallStatic(Probe(), "AreaSlots", {&s, &c, &bm, &ay}));
            ASSERT_EQ(v.size(), 62u);
            const int l6 = v[60];
            const int hw = in.hw, w = in.w, sw = 72 * scale, sh = 97 * scale;
            // A bar margin replaces the 24 of the bottom bar: for c = 300 the margin 0 gives y1 =
            // 300 and b = 276, while 13 gives 287 for both.
            const int y1 = c - bm, b = c - (bm != 0 ? bm : 24);
            if (bm == 0) {
                EXPECT_EQ(b, c - 24);
            }
            // Slots are triples, the first two being x and y. These eight make 24 values and do
            // not depend on the area's height ay.
            std::vector<int32_t> e = {hw + 5, 5, 0, 5, c / 2, 0, hw + 5, c - 50, 0, w - 5, c / 2, 1,
                                      hw, 2, 3, 10, c / 2, 20, hw - 10, c - 75 - in.barInset, 3, w - 60, c / 2, 3};
            std::vector<int32_t> cde;
            // Twelve more triples bring the list to 60. At scale 2 the lower slots are placed from
            // ay, at scale 1 from y1. The integer divisions must stay inside: 2 * (sh / 3) with sh
            // = 194 is 128, not 129.
            if (scale == 2)
                cde = {hw, sh / 2, 0, sw, b / 2, 0, hw, ay - 2 * (sh / 3), 0, w - sw, b / 2, 0,
                       hw, 0, 0, sw / 2, b / 2, 0, hw, ay - sh / 3, 0, w - sw / 2, b / 2, 0,
                       hw, sh + 2, 2, sw + sw / 2 + 5, b / 2 - 10, 0, hw, ay - 2 * (sh / 3) - sh / 2 - l6 - 1, 2, w - sw / 2 - sw - 5, b / 2 - 10, 1};
            else
                cde = {hw, sh / 2, 0, sw / 2, b / 2, 0, hw, y1 - sh, 0, w - sw / 2, b / 2, 0,
                       hw, 0, 0, 3 * (sw / 4), b / 2, 0, hw, y1 - sh / 2, 0, w - sw / 4, b / 2, 0,
                       hw, sh + 2, 2, 3 * (sw / 4) + sw / 2 + 5, b / 2 - 10, 0, hw, y1 - sh - sh / 2 - l6 - 1, 2, w - sw - 5, b / 2 - 10, 1};
            e.insert(e.end(), cde.begin(), cde.end());
            EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 60), e);
            EXPECT_EQ(v[61], 1) << "a second call made new arrays and the old ones kept their values";
        }
    }
}

// ---- Scroll bar -----------------------------------------------------------------------------

TEST_F(TextListTest, TheScrollBarsThumbFollowsItsRangeAndShowsOnlyWhileMoving)
{
    struct Case
    {
        const char* name;
        int visible, total, position, update, updPosition, previous, motion, held;
        // Percent is visible * 100 / total, but at least 2: 200 of 100000 would give 0. The range
        // is total - visible, and the position is a percentage of it: 410 * 100 / 800 = 51. Before
        // an Update the offset is position * visible / total, 400 * 200 / 1000 = 80. A total of 0
        // gives the range 1 - 200 = -199 and hides the bar.
        int percent, range, positionPercent, offset, hidden, shown;
    };
    // An offset of -1 (after an Update) is worked out by Update's rules below.
    const Case cases[] = {
        {"200 of 1000 at 400", 200, 1000, 400, 0, 0, 0, 0, 0, 20, 800, 50, 80, 0, 1},
        {"200 of 100000: 2 percent", 200, 100000, 0, 1, 0, 0, 3, 0, 2, 99800, 0, 0, 0, 1},
        {"a total of 0 is hidden", 200, 0, 0, 0, 0, 0, 0, 0, 100, -199, 0, 0, 1, 1},
        {"total equal to visible: range 0, Update does nothing", 300, 300, 0, 1, 100, 0, 0, 0, 100, 0, 0, 0, 0, 1},
        {"still, pointer up, no motion: not drawn", 200, 1000, 400, 1, 400, 400, 0, 0, 20, 800, 50, -1, 0, 0},
        {"moving again shows it", 200, 1000, 400, 1, 410, 400, 0, 0, 20, 800, 51, -1, 0, 1},
        {"held still shows it", 200, 1000, 400, 1, 400, 400, 0, 1, 20, 800, 50, -1, 0, 1},
        {"a negative previous is 0", 200, 1000, 0, 1, 0, -5, 0, 0, 20, 800, 0, -1, 0, 0},
        {"a whole number of segments leaves no rest", 100, 100, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 1},
        {"half", 50, 100, 25, 0, 0, 0, 0, 0, 50, 50, 50, 12, 0, 1},
    };
    for (int scale : {1, 2})
    {
        const int s = scale;
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(scale));
            int a[] = {scale, k.visible, k.total, k.position, k.update, k.updPosition, k.previous, k.motion, k.held};
            const std::vector<int32_t> v =
                IntArray(CallStatic(Probe(), "Bar", {&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]}));
            ASSERT_GE(v.size(), 8u);
            EXPECT_EQ(v[0], k.percent);
            EXPECT_EQ(v[1], k.range);
            EXPECT_EQ(v[2], k.positionPercent);
            // A thumb is never shorter than 22 x scale: 20 percent of 200 is 40, which holds at
            // scale 1 but becomes 44 at scale 2.
            const int length = std::max(k.visible * k.percent / 100, 22 * s);
            EXPECT_EQ(v[7], length);
            int offset = k.offset;
            if (offset == -1)
            {
                // Update spreads the position over the way the thumb can travel, so the result
                // depends on its length: 50 percent gives 80 for a thumb of 40 and 78 for one of
                // 44. That is why the table cannot hold one number for both scales.
                offset = k.positionPercent * (k.visible - length) / 100;
                offset = std::max(0, std::min(offset, k.visible - 3));
                // Comes after the clamp to visible - 3, which alone would let a long thumb reach
                // past the end of the bar.
                if (offset + length > k.visible)
                    offset = k.visible - length;
            }
            EXPECT_EQ(v[3], offset);
            EXPECT_EQ(v[4], k.hidden);
            EXPECT_EQ(v[5], k.shown);
            const std::vector<Row> rows = Rows(std::vector<int32_t>(v.begin() + 8, v.end()));
            if (!k.shown || k.hidden)
            {
                EXPECT_TRUE(rows.empty());
                continue;
            }
            // Top cap, bottom cap, the middles, then the rest when it has a height.
            const int t = 20 + 1 + offset, fw = s == 2 ? 7 : 4, fh = 10 * s;
            // How many whole middle pieces fit between the caps. A length of 40 at scale 1 gives 2
            // and leaves a rest of -2, so nothing more is drawn. A length of 44 at scale 2 gives
            // none and leaves a rest of 2.
            const int m = (length - 20 * s) / (10 * s);
            const int r = length - 2 - 10 * s - (10 * s + 10 * m * s);
            std::vector<Row> expected;
            // The strip holds its three frames one below the other: top cap at 0, middle at fh,
            // bottom cap at 2 * fh. Both caps are drawn before the middles, and the comparison
            // keeps that order.
            expected.push_back({2, -1, 0, 0, fw, fh, 0, 10, t, 0});
            expected.push_back({2, -1, 0, 2 * fh, fw, fh, 0, 10, t + length - 2 - 10 * s, 0});
            for (int i = 0; i < m; i++)
                expected.push_back({2, -1, 0, fh, fw, fh, 0, 10, t + 10 * s + 10 * s * i, 0});
            if (r > 0)
                expected.push_back({2, -1, 0, 10 * s, 7, r, 0, 10, t + 10 * s + 10 * m * s, 0});
            EXPECT_EQ(rows, expected);
            // Confirms that this case is the one without a rest, so the shorter list of rows is
            // really covered.
            if (k.visible == 100) {
                EXPECT_LE(r, 0);
            }
        }
    }
}

TEST_F(TextListTest, TheScrollBarsStripIsCutInto7By20OrFourBy10Frames)
{
    int s1 = 1, s2 = 2;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "BarSheet", {&s1})), (std::vector<int32_t>{4, 10, 3}));
    EXPECT_EQ(IntArray(CallStatic(Probe(), "BarSheet", {&s2})), (std::vector<int32_t>{7, 20, 3}));
}

// ---- Records --------------------------------------------------------------------------------

TEST_F(TextListTest, TheSmallRecordsKeepWhatTheyAreGiven)
{
    int n = 60;
    const std::vector<int32_t> phases = IntArray(CallStatic(Probe(), "SitePhases", {&n}));
    ASSERT_EQ(phases.size(), 60u);
    for (int p : phases)
    {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 8);
    }
    // A phase that never changed would pass the range check, so at least two different values are
    // required among the sixty.
    EXPECT_NE(*std::min_element(phases.begin(), phases.end()), *std::max_element(phases.begin(), phases.end()));
    // ByteQuad (-1, 0, 0, 7) and a zero one, a character item, a fresh type's extra and frames, a
    // named value pair.
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Records", {})), (std::vector<int32_t>{-1, 0, 0, 7, 0, 0, -300, 2, 0, 0, 1, 0, 0, 1}));
}

TEST_F(TextListTest, DrawFrameDrawsTheRegionOfTheFrameNumberScaledByTheDisplayScale)
{
    for (int scale : {1, 2})
        for (int k : {7, 0})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " frame " + std::to_string(k));
            int s = scale, kk = k, x = 30, y = 40, anchor = 3;
            const std::vector<Row> rows = Rows(IntArray(CallStatic(Probe(), "DrawFrame", {&s, &kk, &x, &y, &anchor})));
            // Frame k is region 10 + k: (r, 2r, 3 + r, 4 + r) of item image 0 (the backdrop, code 30).
            const int r = 10 + k;
            // Frame 7 has r = 17, so its region is (17, 34, 20, 21) at scale 1 and (34, 68, 40,
            // 42) at scale 2. The place (30, 40) is not scaled.
            EXPECT_EQ(rows, (std::vector<Row>{{2, 30, r * s, 2 * r * s, (3 + r) * s, (4 + r) * s, 0, 30, 40, 3}}));
        }
}
} // namespace text_list_tests
