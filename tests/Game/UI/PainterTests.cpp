// The two display-scale painters in the tests' engine, over the data builder's UI pictures: what
// creation leaves at each scale, the operations of later pieces failing by name, the ticker, the
// loaders and releases of the painter's pictures, the area sheet and text, and the surface calls
// of the panels, fills and tiled frames recorded and compared with tables computed here from
// the painters' numbers.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GamePictures.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using PainterTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("PainterProbe"); }

// One recorded surface call (SurfaceRecording's row).
using Call = std::array<int, 10>;
enum { kColour = 0, kFill = 1, kRegion = 2, kStretched = 3 };
enum { kCorners = 1, kEdges = 2, kIcons = 3, kFramePiece = 10, kTitlePiece = 20, kBackdrop = 30 };

std::string Describe(const Call& c)
{
    std::string text = "{";
    for (int v : c)
        text += std::to_string(v) + ",";
    return text + "}";
}

std::vector<Call> Record(int scale, int op, std::vector<int> arguments, std::string* raised = nullptr)
{
    MonoArray* args = mono_array_new(mono_domain_get(), mono_get_int32_class(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        mono_array_set(args, int32_t, i, arguments[i]);
    const std::vector<int32_t> flat = IntArray(CallStatic(Probe(), "Record", {&scale, &op, args}));
    std::vector<Call> calls(flat.size() / 10);
    for (size_t i = 0; i < calls.size(); ++i)
        std::memcpy(calls[i].data(), &flat[i * 10], sizeof(Call));
    if (raised != nullptr)
        *raised = MonoText(ProbeStatic("PainterProbe", "LastFailure"));
    return calls;
}

void ExpectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "call " << i << ": " << Describe(actual[i]) << " wanted " << Describe(expected[i]);
}

// The painters' numbers per scale index (0: scale 1, 1: scale 2).
struct ScaleNumbers
{
    int edge, iconWidth, iconHeight, iconFrames, panelIconX, panelIconY, tabIconX, tabIconY, tabExtra;
    int band, bandSideWidth, bandSideHeight, popupMargin;
    int fill[3];
};
const ScaleNumbers kNumbers[2] = {
    {40, 23, 22, 4, 18, 4, 28, 6, 4, 8, 4, 15, 5, {0x35BBA6, 0x7ADED4, 0xCED718}},
    {80, 45, 45, 4, 56, 12, 56, 12, 8, 16, 8, 30, 12, {0x0DAAB2, 0x7ADED4, 0x000000}},
};

Call Frame(int sheet, int frame, int size, int x, int y, int transform = 0)
{
    return {kRegion, sheet, 0, frame * size, size, size, transform, x, y, 0};
}

// A panel as the painters draw it: corners, whole edge tiles, the centred extra pair, the
// sides, the centre, the band (tab panels) and the icon.
std::vector<Call> ExpectedPanel(int scale, int x, int y, int w, int h, int style, int icon, bool tab, bool noBand)
{
    const ScaleNumbers& n = kNumbers[scale - 1];
    const int e = n.edge, f = 4 * style;
    const int height = h + (tab ? n.tabExtra : 8);
    const int across = w - 2 * e, down = height - 2 * e;
    std::vector<Call> calls;
    calls.push_back(Frame(kCorners, f, e, x, y));
    calls.push_back(tab ? Frame(kCorners, f, e, x + w - e, y, 2) : Frame(kCorners, f + 1, e, x + w - e, y));
    calls.push_back(Frame(kCorners, f + 2, e, x, y + height - e));
    calls.push_back(Frame(kCorners, f + 3, e, x + w - e, y + height - e));
    for (int i = 0; i < across / e; ++i)
    {
        calls.push_back(Frame(kEdges, f, e, x + e + i * e, y));
        calls.push_back(Frame(kEdges, f + 2, e, x + e + i * e, y + height - e));
    }
    if (across > 0)
    {
        const int extra = x + w - 2 * e + (e - across % e) / 2;
        calls.push_back(Frame(kEdges, f, e, extra, y));
        if (tab)
            calls.push_back({kRegion, kEdges, 0, e * (f + 2), across % e, e, 0, x + e + (across / e) * e, y + height - e, 0});
        else
            calls.push_back(Frame(kEdges, f + 2, e, extra, y + height - e));
    }
    for (int j = 0; j < down / e; ++j)
    {
        calls.push_back(Frame(kEdges, f + 3, e, x, y + e + j * e));
        calls.push_back(Frame(kEdges, f + 1, e, x + w - e, y + e + j * e));
    }
    if (down > 0)
    {
        const int extra = down < e ? y + height / 2 - e / 2 : y + height - 2 * e;
        calls.push_back(Frame(kEdges, f + 3, e, x, extra));
        calls.push_back(Frame(kEdges, f + 1, e, x + w - e, extra));
    }
    calls.push_back({kColour, n.fill[style]});
    calls.push_back({kFill, x + e, y + e, across, down});
    if (tab && !noBand)
    {
        calls.push_back({kColour, 0x0DAAB2});
        calls.push_back({kFill, x, y + height - n.band, w, n.band});
        calls.push_back({kFill, x, y + height - n.bandSideHeight, n.bandSideWidth, n.bandSideHeight});
        calls.push_back({kFill, x + w - n.bandSideWidth, y + height - n.bandSideHeight, n.bandSideWidth, n.bandSideHeight});
    }
    if (icon != -1 && icon / 3 < n.iconFrames)
        calls.push_back({kRegion, kIcons, 0, (icon / 3) * n.iconHeight, n.iconWidth, n.iconHeight, 3,
                         x + w - (tab ? n.tabIconX : n.panelIconX), y + (tab ? n.tabIconY : n.panelIconY), 0});
    return calls;
}

// A tiled frame of pieces cw x ch (title pieces qw x qh), as the painters draw it.
std::vector<Call> ExpectedFrame(int scale, int x, int y, int w, int h, bool titled)
{
    const int cw = DataBuilder::kNamedGamePictures[22].frameWidth[scale - 1];
    const int ch = DataBuilder::kNamedGamePictures[22].frameHeight[scale - 1];
    auto piece = [&](int i, int px, int py) { return Call{kRegion, kFramePiece + i, 0, 0, cw, ch, 0, px, py, 0}; };
    std::vector<Call> calls;
    if (!titled)
    {
        calls.push_back(piece(0, x, y));
        for (int k = 1; k < w / cw - 1; ++k)
            calls.push_back(piece(1, x + cw * k, y));
        calls.push_back(piece(1, x + w - 2 * cw, y));
        calls.push_back(piece(2, x + w - cw, y));
    }
    if (h / ch > 2)
    {
        for (int k = 1; k < h / ch; ++k)
        {
            calls.push_back(piece(3, x, y + ch * k));
            calls.push_back(piece(4, x + w - cw, y + ch * k));
        }
        calls.push_back(piece(3, x, y + h - 2 * ch));
        calls.push_back(piece(4, x + w - cw, y + h - 2 * ch));
    }
    if (h > 2 * ch - 10 * scale && h <= 3 * ch)
    {
        calls.push_back(piece(3, x, y + h / 2 - ch / 2));
        calls.push_back(piece(4, x + w - cw, y + h / 2 - ch / 2));
    }
    calls.push_back(piece(5, x, y + h - ch));
    for (int k = 1; k < w / cw - 1; ++k)
        calls.push_back(piece(6, x + cw * k, y + h - ch));
    calls.push_back(piece(6, x + w - 2 * cw, y + h - ch));
    calls.push_back(piece(7, x + w - cw, y + h - ch));
    calls.push_back({kColour, 0x005A5F});
    calls.push_back({kFill, x + 20, y + 20, w - 40, h - 40});
    if (titled)
    {
        const int qw = DataBuilder::kNamedGamePictures[30].frameWidth[scale - 1];
        const int qh = DataBuilder::kNamedGamePictures[30].frameHeight[scale - 1];
        auto title = [&](int i, int px) { return Call{kRegion, kTitlePiece + i, 0, 0, qw, qh, 0, px, y, 0}; };
        calls.push_back(title(0, x));
        for (int k = 1; k < w / qw - 1; ++k)
            calls.push_back(title(1, x + qw * k));
        calls.push_back(title(1, x + w - 2 * qw));
        calls.push_back(title(2, x + w - qw));
    }
    return calls;
}

int Count(const std::vector<Call>& calls, int sheet, int frame, int size)
{
    int n = 0;
    for (const Call& c : calls)
        n += c[0] == kRegion && c[1] == sheet && c[3] == frame * size;
    return n;
}
}

// First in this program, so that each painter class is initialised here: the controller's
// font-and-painter step sets the resource set to the display scale before the fonts and the
// painter class (whose pictures exist only under the scale's prefix), makes the file fonts with
// their colours under that prefix, and says which painter it made in one line.
TEST_F(PainterTest, TheControllerSetsTheResourceSetThenMakesTheFontsAndThePainterOfItsScale)
{
    const struct
    {
        int scale;
        std::vector<int32_t> expected;
    } cases[] = {
        {2, {2, 2, 72, 97, -1, 72, 24 + 8, 8, 8, 6, 100, 18, 1, 10, 1, 0x00748D, 0x00748D, 11, 1, 0xFFFFFF, 0x5A5C5C, 15, 1, 0x036377, 0x036377, 16, 1, 0x000000, 0x000000}},
        {1, {1, 1, 36, 49, -1, 30, 12 + 4, 8, 8, 6, 100, 9, 1, 10, 1, 0x00748D, 0x00748D, 11, 1, 0xFFFFFF, 0x5A5C5C, 15, 1, 0x036377, 0x036377, 16, 1, 0x000000, 0x000000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        int scale = c.scale;
        LogCapture log;
        std::string raised;
        const std::vector<int32_t> created = IntArray(CallStatic(Probe(), "ControllerCreation", {&scale}, &raised));
        ASSERT_EQ(raised, "");
        EXPECT_EQ(created, c.expected);
        const std::string line = "Painter UiPainter" + std::to_string(scale) + "x, display scale " + std::to_string(scale);
        EXPECT_EQ(log.CountContaining(line), 1u);
        EXPECT_EQ(log.CountContaining("Painter UiPainter" + std::to_string(3 - scale) + "x"), 0u);
    }
}

TEST_F(PainterTest, TheNamedPicturesAreTheOnesTheseTablesAssume)
{
    EXPECT_STREQ(DataBuilder::kNamedGamePictures[22].name, "Ui/FramePiece0");
    EXPECT_STREQ(DataBuilder::kNamedGamePictures[30].name, "Ui/TitlePiece0");
}

// The painter of each scale: its instance fields, its class initialisation's pictures (of the
// scale's sizes, so loaded under the scale's prefix) and its colours.
TEST_F(PainterTest, CreationAtEachScaleLeavesItsNumbersAndPictures)
{
    const struct
    {
        int scale;
        std::vector<int> expected;
    } cases[] = {
        {2, {72, 97, -1, 0, 2, 80, 80, 45, 45, 40, 0x0DAAB2, 0x7ADED4, 0x000000, 0x008991, 0x004145, 0x005A5F, 0x9CCFC4, 120, 40, 40, 40}},
        {1, {36, 49, -1, 0, 1, 40, 40, 23, 22, 20, 0x35BBA6, 0x7ADED4, 0xCED718, 0x008991, 0x004145, 0x005A5F, 0x9CCFC4, 60, 20, 20, 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        int scale = c.scale;
        const std::vector<int32_t> created = IntArray(CallStatic(Probe(), "Created", {&scale}));
        EXPECT_EQ(std::vector<int>(created.begin(), created.end()), c.expected);
    }
}

// The painters' pack under each resource set: read once however often it is selected, also
// after Release; the secondary read neither cached nor selected; each set's pack its own.
TEST_F(PainterTest, ThePackOfEachResourceSetIsReadOnce)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Packs", {&scale})), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    }
}

// The drawing interface is the seventy operations in slot order, and the painters add none:
// every caller reaches a piece through one of these slots.
TEST_F(PainterTest, TheInterfaceHoldsTheSeventyOperationsInSlotOrderAndThePaintersNoOthers)
{
    const std::vector<std::string> expected = {
        "DrawTextField", "DrawPanel", "DrawListMenu", "DrawCommandButtons", "DrawPopupBox", "ApplyScaleMetrics",
        "LoadSpriteFrames", "DrawMapSpriteA", "DrawMapSpriteB", "DrawMapSpriteC", "DrawMapSpriteD", "DrawScreenFrame",
        "Relayout", "HitTestCommandButtons", "LayoutFormDialog", "ShowTickerText", "TickerOperation16", "UpdateTicker",
        "TickerOperation18", "ClearRect", "DrawListPanel", "DrawCheckOption", "DrawCheckLabel", "DrawListPanelHalfStyle",
        "DrawHighlightBar", "DrawArrowPair", "DrawLabel", "MeasureLabel", "FillSelection", "DrawBackdrop",
        "DrawDirectionPad", "UpdateDirectionPad", "PadOperation32", "LayoutAreaSlots", "DrawQuantityPopup", "GetFixedExtent",
        "HandleMapTap", "GetTileLabel", "TrackCommandButtonPress", "HandleHudButtons", "EmptyHookA", "LoadTextTables",
        "DrawPanelBackground", "DrawPanelEmblem", "DrawTitledPanel", "LoadAreaSheet", "PickBackgroundColour",
        "LoadSharedImages", "ReleaseSharedImages", "SelectLabelSet", "DrawProgressBar", "EmptyHookB", "SelectAreaText",
        "DrawTwoPagePanel", "HandleTwoPageInput", "LoadTabSheet", "HandleTextListInput", "DrawTabPanel", "DrawCommandButton",
        "ReleaseSpriteFrames", "DrawCurrencyLine", "DrawBottomBar", "DrawSoftKeys", "DrawFrame", "FillBarArea",
        "FillAccentRect", "HandleSoftKeys", "DrawTitledFrame", "ReleaseScreenImages", "LoadScreenImages",
    };
    ASSERT_EQ(expected.size(), 70u);
    EXPECT_EQ(StringArray(CallStatic(Probe(), "InterfaceOperations", {})), expected);
}

TEST_F(PainterTest, OperationsOfLaterPiecesFailNamingThemselvesTheOthersAnswer)
{
    const std::vector<std::string> expected = {
        "ok", "ok", "ok", "ok", "ok", "ok", "ok", "13 answers -1", "ok",
    };
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        LogCapture log;
        EXPECT_EQ(StringArray(CallStatic(Probe(), "Unbuilt", {&scale})), expected);
        // No operation stands in any more.
        EXPECT_EQ(log.CountContaining("does nothing yet"), 0u);
    }
}

TEST_F(PainterTest, TheTickerNeverArmsWithoutTextsAndPicksOnCallRPlus51)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        int none = 0, seed = 4711, calls = 400;
        for (int countdown : IntArray(CallStatic(Probe(), "Ticker", {&scale, &none, &seed, &calls})))
            ASSERT_EQ(countdown, -1) << "an empty list never arms the countdown";
        int texts = 3;
        const std::vector<int32_t> countdowns = IntArray(CallStatic(Probe(), "Ticker", {&scale, &texts, &seed, &calls}));
        const std::vector<int32_t> draws = IntArray(CallStatic(Probe(), "Draws", {&seed, &texts}));
        const int r = draws[0], next = draws[2];
        EXPECT_EQ(countdowns[0], 50 + r - 1);
        for (int i = 0; i < r + 50; ++i)
            ASSERT_GE(countdowns[i], 0) << "call " << i + 1;
        EXPECT_EQ(countdowns[r + 50], -1) << "the pick on call R + 51";
        // The pick took one draw of the source (the text's index); the next call arms anew.
        EXPECT_EQ(countdowns[r + 51], 50 + next - 1);
    }
}

TEST_F(PainterTest, ScreenImagesLoadOnceAndAgainAfterTheirRelease)
{
    const struct
    {
        int scale;
        std::vector<int> expected;
    } cases[] = {
        {2, {1, 1, 1, 1, 72, 77, 60, 175, 72}},
        {1, {1, 1, 1, 1, 36, 38, 30, 88, 36}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        int scale = c.scale;
        const std::vector<int32_t> r = IntArray(CallStatic(Probe(), "ScreenImages", {&scale}));
        EXPECT_EQ(std::vector<int>(r.begin(), r.end()), c.expected);
    }
}

TEST_F(PainterTest, SharedImagesAreRenewedButThePanelBackgroundIsKept)
{
    const struct
    {
        int scale;
        std::vector<int> expected;
    } cases[] = {
        {2, {1, 1, 1, 1, 1, 164, 74, 20}},
        {1, {1, 1, 1, 1, 1, 82, 37, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        int scale = c.scale;
        const std::vector<int32_t> r = IntArray(CallStatic(Probe(), "SharedImages", {&scale}));
        EXPECT_EQ(std::vector<int>(r.begin(), r.end()), c.expected);
    }
}

// A missing picture: LoadSharedImages logs the error naming it, stops loading there and still
// makes the overlay's dialog and popup.
TEST_F(PainterTest, AMissingSharedPictureIsLoggedByNameAndTheOverlayIsStillMade)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        LogCapture log;
        const std::vector<int32_t> r = IntArray(CallStatic(Probe(), "SharedImagesMissing", {&scale}));
        EXPECT_EQ(r, (std::vector<int32_t>{1, 1, 1, 1}));
        EXPECT_TRUE(log.Contains("Ui/PanelBackground")) << "the error names the picture";
    }
}

TEST_F(PainterTest, TheAreaSheetOfAKindAndScale)
{
    const struct
    {
        int scale, kind, picture;
    } cases[] = {
        {2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 7, 2}, {1, 0, 0}, {1, 1, 1}, {1, 2, 1}, {1, 7, 1},
    };
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " kind " + std::to_string(c.kind));
        int index = -1;
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i].name == "Ui/AreaSheet" + std::to_string(c.picture))
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        int scale = c.scale, kind = c.kind;
        LogCapture log;
        const std::vector<int32_t> r = IntArray(CallStatic(Probe(), "AreaSheet", {&scale, &kind}));
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0], c.scale == 2 ? 162 : 81);
        EXPECT_EQ(r[1], c.scale == 2 ? 126 : 63);
        EXPECT_EQ(r[2], static_cast<int>(DataBuilder::GamePictureColour(index, 0, c.scale - 1))) << "the picture of the kind";
        EXPECT_EQ(log.Contains("area sheet kind " + std::to_string(c.kind)), c.scale == 1) << "scale 1 logs the kind";
    }
}

TEST_F(PainterTest, TheAreaTextComesFromEntry299Or301ByTheOverlayFlag)
{
    const struct
    {
        int scale, index, value;
        bool alternate;
        std::vector<std::string> expected;
    } cases[] = {
        {2, 1, 17, false, {"299", "-5", "17", ""}},
        {2, 1, 18, true, {"301", "-5", "18", ""}},
        {1, 2, 19, false, {"299", "2", "19", ""}},
        {1, 1, 20, true, {"301", "1", "20", ""}},
        // Entry 301 holds three texts: index 3 is the runtime's index error, nothing chosen.
        {2, 3, 21, true, {"none", "-5", "-5", "IndexOutOfRangeException"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " index " + std::to_string(c.index));
        int scale = c.scale, index = c.index, value = c.value;
        mono_bool alternate = c.alternate;
        EXPECT_EQ(StringArray(CallStatic(Probe(), "AreaText", {&scale, &index, &value, &alternate})), c.expected);
    }
}

// DrawPanel and its forms: edge tiles, the centred extra pairs, the style's colour whatever the
// colour arguments, and the icon frame k / 3.
TEST_F(PainterTest, PanelsDrawTheirPiecesWhereTheTablesSay)
{
    const struct
    {
        int scale, x, y, w, h, style, icon;
    } cases[] = {
        {2, 10, 20, 160, 152, 0, -1}, {2, 10, 20, 161, 152, 0, -1}, {2, 10, 20, 400, 153, 1, 5}, {2, 0, 0, 333, 232, 2, 11},
        {2, 5, 5, 100, 100, 1, 0},    {2, 3, 4, 250, 400, 0, 14},  {1, 10, 20, 80, 72, 0, -1},  {1, 10, 20, 81, 73, 2, 2},
        {1, 7, 9, 200, 112, 1, 9},    {1, 0, 0, 161, 300, 2, -1},  {2, 10, 20, 30, 10, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) + " style " +
                     std::to_string(c.style) + " icon " + std::to_string(c.icon));
        std::string raised;
        // The colour arguments are not used: any pair draws the same.
        const std::vector<Call> calls = Record(c.scale, 1, {c.x, c.y, c.w, c.h, 0x123456, 0x654321, c.style, c.icon}, &raised);
        EXPECT_EQ(raised, "");
        ExpectCalls(calls, ExpectedPanel(c.scale, c.x, c.y, c.w, c.h, c.style, c.icon, false, false));
    }
    // The boundaries by name: w = 160 at scale 2 has no top tile and no extra pair, 161 one pair at
    // x + 40; h = 152 no side piece, 153 the pair at y + H / 2 - 40, 232 at y + H - 160.
    const std::vector<Call> w160 = Record(2, 1, {10, 20, 160, 152, 0, 0, 0, -1});
    EXPECT_EQ(Count(w160, kEdges, 0, 80), 0);
    EXPECT_EQ(Count(w160, kEdges, 3, 80), 0);
    const std::vector<Call> w161 = Record(2, 1, {10, 20, 161, 153, 0, 0, 0, -1});
    ASSERT_EQ(Count(w161, kEdges, 0, 80), 1);
    for (const Call& c : w161)
    {
        if (c[0] == kRegion && c[1] == kEdges && c[3] == 0)
        {
            EXPECT_EQ(c[7], 10 + 40);
        }
        if (c[0] == kRegion && c[1] == kEdges && c[3] == 3 * 80)
        {
            EXPECT_EQ(c[8], 20 + (153 + 8) / 2 - 40);
        }
    }
    const std::vector<Call> h232 = Record(2, 1, {10, 20, 200, 232, 0, 0, 0, -1});
    EXPECT_EQ(Count(h232, kEdges, 3, 80), 2);
    EXPECT_EQ(h232.back(), (Call{kFill, 90, 100, 40, 80}));
    // Style 2: black at scale 2, 0xCED718 at scale 1.
    for (int scale : {1, 2})
    {
        const std::vector<Call> calls = Record(scale, 1, {0, 0, 200, 200, 0xFFFFFF, 0xFFFFFF, 2, -1});
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], (Call{kColour, scale == 2 ? 0x000000 : 0xCED718}));
    }
}

TEST_F(PainterTest, ListPanelsPopupBoxesAndHalfStylesAreDrawPanelForms)
{
    const struct
    {
        int scale, op;
        std::vector<int> arguments;
        int x, y, w, h, style;
    } cases[] = {
        {2, 20, {4, 8, 300, 200, 1}, 4, 8, 300, 200, 1},  {1, 20, {4, 8, 150, 100, 2}, 4, 8, 150, 100, 2},
        {2, 4, {4, 50, 300, 200}, 4, 38, 300, 224, 0},    {1, 4, {4, 50, 150, 100}, 4, 45, 150, 110, 0},
        {2, 23, {4, 8, 300, 200, 5}, 4, 8, 300, 200, 2},  {1, 23, {4, 8, 150, 100, 3}, 4, 8, 150, 100, 1},
        {2, 23, {4, 8, 300, 200, -1}, 4, 8, 300, 200, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " op " + std::to_string(c.op));
        ExpectCalls(Record(c.scale, c.op, c.arguments), ExpectedPanel(c.scale, c.x, c.y, c.w, c.h, c.style, -1, false, false));
    }
}

// DrawTabPanel: the mirrored top-right corner, the bottom edge's cut remainder of width r, the
// 0x0DAAB2 band unless noBand, the icon at its own place.
TEST_F(PainterTest, TabPanelsMirrorTheirCornerCutTheirBottomEdgeAndBandTheirFoot)
{
    const struct
    {
        int scale, x, y, w, h, style, icon;
        bool noBand;
    } cases[] = {
        {2, 10, 20, 400, 300, 1, -1, false}, {2, 10, 20, 400, 300, 1, -1, true}, {2, 0, 60, 333, 153, 0, 7, false},
        {2, 0, 0, 160, 152, 2, -1, false},   {1, 10, 20, 200, 150, 1, 4, false}, {1, 10, 20, 217, 77, 0, -1, true},
        {1, 0, 0, 80, 76, 2, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                     (c.noBand ? " no band" : ""));
        const std::vector<Call> calls = Record(c.scale, 57, {c.x, c.y, c.w, c.h, c.style, c.icon, c.noBand ? 1 : 0});
        ExpectCalls(calls, ExpectedPanel(c.scale, c.x, c.y, c.w, c.h, c.style, c.icon, true, c.noBand));
        // The band's colour (style 0's fill at scale 2 is the same colour) and its foot.
        int bands = 0, feet = 0;
        const int band = kNumbers[c.scale - 1].band;
        for (const Call& call : calls)
        {
            bands += call == Call{kColour, 0x0DAAB2};
            feet += call == Call{kFill, c.x, c.y + c.h + kNumbers[c.scale - 1].tabExtra - band, c.w, band};
        }
        EXPECT_EQ(bands, (c.noBand ? 0 : 1) + (kNumbers[c.scale - 1].fill[c.style] == 0x0DAAB2 ? 1 : 0));
        EXPECT_EQ(feet, c.noBand ? 0 : 1);
    }
}

TEST_F(PainterTest, FillsClearTheBackdropAndTheAccent)
{
    const struct
    {
        int scale, op;
        std::vector<int> arguments;
        std::vector<Call> expected;
    } cases[] = {
        {2, 19, {1, 2, 30, 40}, {{kColour, 0x000000}, {kFill, 1, 2, 30, 40}}},
        {1, 19, {1, 2, 30, 40}, {}},
        {2, 24, {10, 2, 30, 40}, {{kColour, 0x6CEDDC}, {kFill, 7, 2, 36, 40}}},
        {1, 24, {10, 2, 30, 40}, {{kColour, 0x6CEDDC}, {kFill, 7, 2, 36, 40}}},
        {2, 28, {1, 2, 30, 40}, {{kColour, 0x50DBC5}, {kFill, 1, 2, 30, 40}}},
        {1, 28, {1, 2, 30, 40}, {{kColour, 0x50DBC5}, {kFill, 1, 2, 30, 40}}},
        {2, 65, {1, 2, -30, 40}, {{kColour, 0x008991}, {kFill, 1, 2, -30, 40}}},
        {1, 65, {1, 2, 30, 40}, {{kColour, 0x008991}, {kFill, 1, 2, 30, 40}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " op " + std::to_string(c.op));
        ExpectCalls(Record(c.scale, c.op, c.arguments), c.expected);
    }
    for (int scale : {1, 2})
    {
        // The content height below the top bar (here 80 shorter) does not shorten it.
        const std::vector<Call> calls = Record(scale, 29, {320 * scale, 480 * scale, 480 * scale - 80});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0][0], kStretched);
        EXPECT_EQ(calls[0][1], kBackdrop);
        EXPECT_EQ(calls[0][2], 0);
        EXPECT_EQ(calls[0][3], 0);
        EXPECT_EQ(calls[0][4], 320 * scale);
        EXPECT_EQ(calls[0][5], 480 * scale) << "the whole screen's height";
        EXPECT_EQ(calls[0][6], 0) << "not mirrored";
    }
}

// DrawFrame and DrawTitledFrame across the piece-size boundaries: w < 2cw, h <= 2ch (with and
// without the short-box pair), h in 2ch + 1 ... 3ch (both side steps), sizes below 40 (negative
// inner fill passed on unchanged).
TEST_F(PainterTest, TiledFramesPlaceTheirPiecesAndInsetTheirFillTwenty)
{
    const struct
    {
        int scale, x, y, w, h;
    } cases[] = {
        {2, 10, 20, 400, 300}, {2, 10, 20, 60, 300},  {2, 10, 20, 400, 80},  {2, 10, 20, 400, 61}, {2, 10, 20, 400, 81},
        {2, 10, 20, 400, 120}, {2, 10, 20, 400, 121}, {2, 0, 0, 30, 20},     {2, 5, 5, 81, 79},    {1, 10, 20, 200, 150},
        {1, 10, 20, 30, 150},  {1, 10, 20, 200, 40},  {1, 10, 20, 200, 31},  {1, 10, 20, 200, 41}, {1, 10, 20, 200, 60},
        {1, 0, 0, 39, 12},
    };
    for (const auto& c : cases)
    {
        for (bool titled : {false, true})
        {
            SCOPED_TRACE("scale " + std::to_string(c.scale) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                         (titled ? " titled" : ""));
            ExpectCalls(Record(c.scale, titled ? 67 : 63, {c.x, c.y, c.w, c.h}), ExpectedFrame(c.scale, c.x, c.y, c.w, c.h, titled));
        }
    }
    // Named: the fill of a 30 x 20 frame asks for -10 x -20; a 400 x 120 frame at scale 2 has both
    // side steps (rows 1 and 2, the closing pair, the short-box pair).
    const std::vector<Call> small = Record(2, 63, {0, 0, 30, 20});
    EXPECT_EQ(small.back(), (Call{kFill, 20, 20, -10, -20}));
    int left = 0;
    for (const Call& c : Record(2, 63, {0, 0, 400, 120}))
        left += c[0] == kRegion && c[1] == kFramePiece + 3;
    EXPECT_EQ(left, 2 + 1 + 1);
}

// A style, frame or arrow index outside its table is the runtime's index error, raised before
// anything is drawn; an icon past the sheet draws nothing (the sheet's range test).
TEST_F(PainterTest, AStyleOutsideTheTableFailsBeforeDrawing)
{
    for (int scale : {1, 2})
    {
        for (int op : {1, 57})
        {
            for (int style : {3, -1})
            {
                SCOPED_TRACE("scale " + std::to_string(scale) + " op " + std::to_string(op) + " style " + std::to_string(style));
                std::string raised;
                const std::vector<Call> calls =
                    op == 1 ? Record(scale, 1, {0, 0, 200, 200, 0, 0, style, -1}, &raised) : Record(scale, 57, {0, 0, 200, 200, style, -1, 0}, &raised);
                EXPECT_EQ(raised.rfind("IndexOutOfRangeException", 0), 0u) << raised;
                EXPECT_TRUE(calls.empty());
            }
        }
        const std::vector<Call> calls = Record(scale, 1, {0, 0, 200, 200, 0, 0, 0, 12});
        EXPECT_EQ(Count(calls, kIcons, 4, kNumbers[scale - 1].iconHeight), 0);
        EXPECT_EQ(calls, ExpectedPanel(scale, 0, 0, 200, 200, 0, -1, false, false));
    }
}
