// The dialog panel in the real player. The local game-server peer (mirel-gamepeer, a process of
// its own) answers the login with a player record and a -58 message: one PNG picture, a title and
// two lines of text with a picture marker between them. The game's behaviour
// (GameTests.PlayerDialogBehaviour) handles messages in its 11th update until the panel is open
// and logs where the panel put its lines and picture; the screenshots show the picture and the
// text lines, and a scripted touch on the close box closes the panel five updates later.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kDialogHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerDialogBehaviour";
const uint32_t kPictureColour = 0x20C040;

uint32_t DialogPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool DialogNear(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12)
            return false;
    return true;
}

// -58: one picture under key 1, the title, the text, reply byte 5.
std::vector<uint8_t> DialogBody(const std::vector<uint8_t>& png, const std::string& title, const std::string& text)
{
    return gamepeer::Body().Byte(1).Short(1).Short(static_cast<int>(png.size())).Bytes(png).String(title).String(text).Byte(5).Take();
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};
}

TEST(PlayerGameDialogTest, TheServersDialogShowsItsLinesAndPictureAndItsCloseBoxClosesItFiveUpdatesLater)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDialogHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    EncodedImages::PNGDescription picture;
    picture.width = 80;
    picture.height = 40;
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.rows.insert(picture.rows.end(), {uint8_t(kPictureColour >> 16), uint8_t(kPictureColour >> 8), uint8_t(kPictureColour)});
    const std::vector<uint8_t> png = EncodedImages::WritePNG(picture);
    ASSERT_FALSE(png.empty());
    // Lines wider than the screen less 200 units (the last segment wraps at the panel's width less
    // 200 pixels in the title font): the panel takes the whole screen.
    const std::string text = "Welcome to the harbour market~p1,24,0~pFresh fish and bread every morning, and fruit from the hills on every market day";
    const std::string script = home / "dialog.txt";
    std::ofstream(script) << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(gamepeer::PlayerRecord())) << "\non -86 send -58 "
                          << gamepeer::Hex(DialogBody(png, "Notice", text)) << "\n";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // The close box of a full-screen panel on the 960 x 640 logical screen: 60 x 60 at (900, 0).
    const std::string input = "30 screenshot\n40 down 0 920 20\n41 up 0 920 20\n60 screenshot\n70 quit\n";
    const DrivenRun run = DrivePlayer(bundle, home, "dialog", input, "-frames 100 -fixed-step 0.0166667 -server 127.0.0.1:" + std::to_string(port),
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    const std::vector<std::string> opened = run.Lines("[dialog] open at update ");
    ASSERT_EQ(opened.size(), 1u) << run.log << peer.Output();
    int openedAt = 0, left = 0, top = 0, width = 0, height = 0, screenWidth = 0, fullHeight = 0, closeX = 0, closeY = 0, closeSize = 0, lineHeight = 0;
    ASSERT_EQ(std::sscanf(opened[0].c_str() + opened[0].find("[dialog]"),
                          "[dialog] open at update %d: panel %d %d %d %d screen %d %d close %d %d %d line height %d", &openedAt, &left, &top, &width,
                          &height, &screenWidth, &fullHeight, &closeX, &closeY, &closeSize, &lineHeight),
              11)
        << opened[0];
    EXPECT_EQ(openedAt, 11);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, fullHeight);
    ASSERT_LE(closeX, 920);
    ASSERT_GE(closeX + closeSize, 920);

    std::vector<Rect> lines;
    for (const std::string& line : run.Lines("[dialog] line "))
    {
        Rect r;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("[dialog]"), "[dialog] line %d %d", &r.x, &r.y), 2) << line;
        r.h = lineHeight;
        lines.push_back(r);
    }
    ASSERT_GE(lines.size(), 2u) << run.log;
    const std::vector<std::string> pictures = run.Lines("[dialog] picture ");
    ASSERT_EQ(pictures.size(), 1u) << run.log;
    Rect p;
    ASSERT_EQ(std::sscanf(pictures[0].c_str() + pictures[0].find("[dialog]"), "[dialog] picture %d %d %d %d", &p.x, &p.y, &p.w, &p.h), 4);
    EXPECT_EQ(p.w, 80);
    EXPECT_EQ(p.h, 40);
    // The picture lies between the first line and the last.
    EXPECT_GT(p.y, lines.front().y);
    EXPECT_LT(p.y + p.h, lines.back().y + lineHeight);

    const PNGReadBack shown = run.Shot(30);
    ASSERT_TRUE(shown.ok) << run.log;
    ASSERT_LT(p.y + p.h, shown.height);
    EXPECT_TRUE(DialogNear(DialogPixel(shown, p.x + p.w / 2, p.y + p.h / 2), kPictureColour))
        << std::hex << DialogPixel(shown, p.x + p.w / 2, p.y + p.h / 2);
    // Each line's band holds glyph pixels: colours other than the band's most common one.
    for (const Rect& line : lines)
    {
        SCOPED_TRACE(line.y);
        ASSERT_LT(line.y + line.h, shown.height);
        const uint32_t ground = DialogPixel(shown, line.x, line.y + line.h - 2);
        int differing = 0;
        for (int y = line.y; y < line.y + line.h; ++y)
            for (int x = line.x; x < std::min<int>(shown.width, line.x + 300); ++x)
                differing += !DialogNear(DialogPixel(shown, x, y), ground);
        EXPECT_GT(differing, 50);
    }

    // The touch arms the close countdown (again in the next update while the engine still reports
    // the press there); the panel goes five updates after the last arming, its instance cleared.
    const std::vector<std::string> touched = run.Lines("[dialog] touch at update ");
    ASSERT_EQ(touched.size(), 1u) << run.log;
    int touchedAt = 0;
    ASSERT_EQ(std::sscanf(touched[0].c_str() + touched[0].find("[dialog]"), "[dialog] touch at update %d", &touchedAt), 1);
    std::vector<std::pair<int, int>> countdown;
    for (const std::string& line : run.Lines("[dialog] closing at update "))
    {
        int update = 0, closing = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("[dialog]"), "[dialog] closing at update %d: %d", &update, &closing), 2) << line;
        countdown.push_back({update, closing});
    }
    ASSERT_FALSE(countdown.empty()) << run.log;
    EXPECT_EQ(countdown.front(), std::make_pair(touchedAt, 5));
    EXPECT_LE(countdown.size(), 6u);
    const int armed = countdown.size() >= 5 ? countdown[countdown.size() - 5].first : -1;
    for (size_t i = countdown.size() - 5; i < countdown.size(); ++i)
        EXPECT_EQ(countdown[i], std::make_pair(armed + int(i - (countdown.size() - 5)), 5 - int(i - (countdown.size() - 5))));
    const std::vector<std::string> closed = run.Lines("[dialog] closed at update ");
    ASSERT_EQ(closed.size(), 1u) << run.log;
    EXPECT_NE(closed[0].find("[dialog] closed at update " + std::to_string(armed + 5) + ", instance none"), std::string::npos) << closed[0];
    const PNGReadBack after = run.Shot(60);
    ASSERT_TRUE(after.ok);
    EXPECT_FALSE(DialogNear(DialogPixel(after, p.x + p.w / 2, p.y + p.h / 2), kPictureColour));
}
