// The shared input dialog in the real player at both display scales: the game's behaviour
// (GameTests.PlayerInputDialogHost, or PlayerInputDialogHost1 at display scale 1) with a screen
// that opens the dialog with two fields (a two-line label, and one whose second line is empty).
// Timed key events type more text into the first field than it can show; the first run's
// screenshots show the labels, the blinking cursor at the end of the text and no text pixel
// outside the field; the second run adds a timed touch on the confirm corner and its log shows
// the action ran once, on the fifth input step after the press, with the typed text.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

uint32_t DialogPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool DialogDark(uint32_t c)
{
    return ((c >> 16) & 0xFF) < 40 && ((c >> 8) & 0xFF) < 40 && (c & 0xFF) < 40;
}

struct DialogLayout
{
    int x = 0, y = 0, width = 0, height = 0, line = 0;
    int fx[2] = {}, fy[2] = {}, fw[2] = {}, fh[2] = {};
};

DialogLayout ReadDialogLayout(const DrivenRun& run)
{
    DialogLayout d;
    const std::vector<std::string> lines = run.Lines("[dialog] opened ");
    if (lines.size() != 1)
        return d;
    std::istringstream in(lines[0]);
    std::string w;
    in >> w >> w >> w >> d.x >> w >> d.y >> w >> d.width >> w >> d.height >> w >> d.line;
    for (int i = 0; i < 2; ++i)
        in >> w >> w >> d.fx[i] >> d.fy[i] >> d.fw[i] >> d.fh[i];
    return d;
}

// The flat colours of the panel's corner and edge frames at scale index k: the bands along the
// outer sides of the box's pieces.
std::vector<uint32_t> DialogPanelColours(int k)
{
    std::vector<uint32_t> colours;
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == "Ui/PanelCorners" || pictures[i].name == "Ui/PanelEdges")
            for (int frame = 0; frame < pictures[i].frames; ++frame)
                colours.push_back(DataBuilder::GamePictureColour(static_cast<int>(i), frame, k));
    return colours;
}

// The pixels in the rectangle that differ from their row's most common colour and from the
// colours of the panel pieces' bands (letters over backgrounds that change only from row to row,
// beside a piece's band).
int DialogLetters(const PNGReadBack& shot, int x0, int y0, int x1, int y1, int k)
{
    const std::vector<uint32_t> bands = DialogPanelColours(k);
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4)
                return false;
        return true;
    };
    int letters = 0;
    for (int y = y0; y < y1; ++y)
    {
        std::map<uint32_t, int> counts;
        for (int x = x0; x < x1; ++x)
            counts[DialogPixel(shot, x, y)]++;
        uint32_t common = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most)
                most = n, common = colour;
        for (int x = x0; x < x1; ++x)
        {
            const uint32_t p = DialogPixel(shot, x, y);
            bool band = false;
            for (uint32_t colour : bands)
                band = band || near(p, colour);
            if (band)
                continue;
            int diff = 0;
            for (int shift : {16, 8, 0})
                diff += std::abs(int((p >> shift) & 0xFF) - int((common >> shift) & 0xFF));
            letters += diff > 60;
        }
    }
    return letters;
}

const char kTyped[] = "abcdefghijklmnopqrstuvwxyzabcdefgh";   // 34 keys: more than the field shows
const int kFirstKey = 30, kShotA = 110, kShotB = 115, kPress = 130;
}

TEST(PlayerGameInputDialogTest, TheDialogTakesTypedTextAndConfirmsFromItsCornerAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        std::string keys;
        for (int i = 0; kTyped[i] != 0; ++i)
        {
            const int frame = kFirstKey + 2 * i;
            keys += std::to_string(frame) + " key " + kTyped[i] + " down\n" + std::to_string(frame + 1) + " key " + kTyped[i] + " up\n";
        }
        // The screenshots live in the run's home: it lasts as long as the test's scale.
        PlayerBundle bundle;
        TempFolder typingHome, confirmingHome;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerInputDialogHost" : "PlayerInputDialogHost1")));
        const auto runWith = [&](const TempFolder& home, const std::string& name, const std::string& extra, int frames) {
            std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
            return DrivePlayer(bundle, home, name + std::to_string(s), keys + extra, "-frames " + std::to_string(frames) + " -fixed-step 0.0166667",
                               "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
        };

        // Typing, then two screenshots five frames apart (one in each half of the blink).
        const DrivenRun typed = runWith(typingHome, "dialogtype", std::to_string(kShotA) + " screenshot\n" + std::to_string(kShotB) + " screenshot\n" +
                                                          std::to_string(kShotB + 2) + " quit\n", 200);
        ASSERT_EQ(typed.run.exitCode, 0) << typed.run.output << typed.log;
        EXPECT_EQ(typed.Lines("[dialog] display scale 1").size(), s == 1 ? 1u : 0u);
        const DialogLayout d = ReadDialogLayout(typed);
        ASSERT_GT(d.width, 0) << typed.log;
        EXPECT_EQ(d.width, 120 * s + 200);
        EXPECT_EQ(d.fx[0], d.fx[1]);
        EXPECT_EQ(d.fw[0], d.fw[1]) << "the first label line sets every field's width";
        const std::vector<std::string> texts = typed.Lines("[dialog] text ");
        ASSERT_FALSE(texts.empty()) << typed.log;
        std::istringstream last(texts.back());
        std::string w, text;
        int cursor = 0, caretX = 0;
        last >> w >> w >> text >> w >> cursor >> w >> caretX;
        EXPECT_EQ(text, kTyped) << "every key reached the focused field once\n" << typed.log;
        EXPECT_EQ(cursor, static_cast<int>(sizeof(kTyped) - 1));
        EXPECT_EQ(typed.Lines("[dialog] confirmed").size(), 0u);

        const PNGReadBack a = typed.Shot(kShotA), b = typed.Shot(kShotB);
        ASSERT_TRUE(a.ok && b.ok) << typed.run.output;
        // Kept in the working folder for a person to look at.
        for (int frame : {kShotA, kShotB})
        {
            std::error_code error;
            std::filesystem::copy_file(typed.shots.at(frame), "input-dialog-" + std::to_string(s) + "-" + std::to_string(frame) + ".png",
                                       std::filesystem::copy_options::overwrite_existing, error);
        }
        // The labels at the box's left: two lines for the first field, one centred line for the
        // second (nothing where its second line would be).
        // Inside the box's left frame column (40 s wide in the data builder's strip tiles), so
        // that each row's background is one colour beside the pieces' bands.
        const int labelX0 = d.x + s + 5, labelX1 = d.x + 40 * s - 2;
        const int mid0 = d.fy[0] + d.fh[0] / 2, mid1 = d.fy[1] + d.fh[1] / 2;
        EXPECT_GT(DialogLetters(a, labelX0, mid0 - d.line, labelX1, mid0, s - 1), 10) << "first label, line 1";
        EXPECT_GT(DialogLetters(a, labelX0, mid0, labelX1, mid0 + d.line, s - 1), 10) << "first label, line 2";
        // The on-screen keyboard covers the view's bottom 162 points: a second field below its top
        // is hidden behind it (the dialog is taller than the room above the keyboard).
        const int keyboardTop = a.height - 162 * s;
        if (mid1 + d.line <= keyboardTop)
        {
            EXPECT_GT(DialogLetters(a, labelX0, mid1 - d.line / 2, labelX1, mid1 + d.line / 2, s - 1), 10) << "second label";
            EXPECT_EQ(DialogLetters(a, labelX0, mid1 + d.line / 2 + 2, labelX1, mid1 + d.line, s - 1), 0) << "no second line";
        }

        // The cursor at the end of the scrolled text: a dark column in one of the two shots only.
        const int top = d.fy[0] + (s == 2 ? 12 : 6), bottom = d.fy[0] + d.fh[0] - (s == 2 ? 12 : 6);
        const auto caretIn = [&](const PNGReadBack& shot) {
            int dark = 0;
            for (int y = top; y < bottom; ++y)
                dark += DialogDark(DialogPixel(shot, caretX, y));
            return dark >= (bottom - top) * 3 / 4;
        };
        if (caretX < d.fx[0] + d.fw[0] - 5)
            EXPECT_NE(caretIn(a), caretIn(b)) << "five frames on, five off at x " << caretX;
        else
            EXPECT_FALSE(caretIn(a) || caretIn(b)) << "a cursor past the clip's right edge at x " << caretX << " is clipped";
        // No text pixel outside the field's clip (x + 3, y + 1, w - 8, h - 4): the text is longer
        // than the field and scrolled left.
        for (const PNGReadBack* shot : {&a, &b})
        {
            int outside = 0;
            for (int y = d.fy[0] + 1; y < d.fy[0] + d.fh[0] - 3; ++y)
            {
                for (int x = d.fx[0] - 6; x < d.fx[0] + 3; ++x)
                    outside += DialogDark(DialogPixel(*shot, x, y));
                for (int x = d.fx[0] + d.fw[0] - 5; x < d.fx[0] + d.fw[0] + 6; ++x)
                    outside += DialogDark(DialogPixel(*shot, x, y));
            }
            EXPECT_EQ(outside, 0) << "dark pixels beside the field";
        }

        // The same typing and a touch on the confirm corner.
        const int cx = d.x + d.width - 15 * s, cy = d.y + 15 * s;
        const std::string touch = std::to_string(kPress) + " down 0 " + std::to_string(cx) + " " + std::to_string(cy) + "\n" +
                                  std::to_string(kPress + 1) + " up 0 " + std::to_string(cx) + " " + std::to_string(cy) + "\n" +
                                  std::to_string(kPress + 20) + " quit\n";
        const DrivenRun confirmed = runWith(confirmingHome, "dialogconfirm", touch, 300);
        ASSERT_EQ(confirmed.run.exitCode, 0) << confirmed.run.output << confirmed.log;
        const std::vector<std::string> states = confirmed.Lines("[dialog] input ");
        ASSERT_EQ(states.size(), 5u) << "states 5 to 1 after the press's step and the next four\n" << confirmed.log;
        int pressInput = 0, state = 0;
        std::istringstream first(states[0]);
        first >> w >> w >> pressInput >> w >> state;
        EXPECT_EQ(state, 5);
        const std::vector<std::string> runs = confirmed.Lines("[dialog] confirmed at input ");
        ASSERT_EQ(runs.size(), 1u) << "the action ran once\n" << confirmed.log;
        std::istringstream ran(runs[0]);
        int at = 0;
        std::string confirmedText;
        ran >> w >> w >> w >> w >> at >> w >> confirmedText;
        EXPECT_EQ(at, pressInput + 5) << "the fifth input step after the press";
        EXPECT_EQ(confirmedText, kTyped);
    }
}
