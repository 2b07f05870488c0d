// A private message in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own). The first level runs GameTests.PlayerConversationBehaviour (the game's
// behaviour, standing in for the login form only). The peer answers the login and the data
// synchronisation, sets game mode 9 and answers the map request with the map entry for map 26
// and one character; then, asked for it, it sends a private message (-6) from that character
// while the map screen is current. The screenshot before shows no menu button, the one after it
// shows the button with its badge frame; a scripted tap on it (fixed time step) opens the
// conversation screen on the partner's tab (its screenshot: the input field at the bottom, the
// partner's line in the text area), the typed keys and the return key send the text, and the
// peer receives -6 with the partner's id and the text. A last tap on the shown tab's close mark
// (the strip menu's second soft button, which runs the option dialog's action) closes the
// partner's tab and shows the system tab.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const char* const kConversationHost =
    "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerConversationBehaviour";
const int8_t kConversationMapByte = 25;
const int8_t kMessageRequest = 122;
const int8_t kPrivateMessage = -6;
const int32_t kPartnerId = 8;
const char* const kPartnerName = "Alba";
// The scripted tap on the menu button (window pixels) and its frame (the message has arrived by
// about update 41); the typed keys after it.
const int kMessagesTapX = 150, kMessagesTapY = 50, kMessagesTapFrame = 120, kFirstKeyFrame = 160;
const char kTypedText[] = "hi";
// The scripted tap on the partner tab's close mark (window pixels) and its frame.
const int kCloseTapX = 284, kCloseTapY = 33, kCloseTapFrame = 280;

// Big-endian int, then each text as its 16-bit length and UTF-8 bytes.
std::vector<uint8_t> IntAndTexts(int32_t value, const std::vector<std::string>& texts)
{
    std::vector<uint8_t> body;
    for (int shift : {24, 16, 8, 0})
        body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    for (const std::string& text : texts)
    {
        body.push_back(static_cast<uint8_t>(text.size() >> 8));
        body.push_back(static_cast<uint8_t>(text.size()));
        body.insert(body.end(), text.begin(), text.end());
    }
    return body;
}

uint32_t ConversationPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool ConversationNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

int ConversationPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}
}

TEST(PlayerGameConversationTest, APrivateMessageShowsTheBadgeAndTheAnswerTypedInItsTabGoesBack)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kConversationHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    gamepeer::MapCharacter partner{kPartnerId, kPartnerName, {}, 220, 150, -1, 0, 30, -1};
    const std::string script = home / "conversation.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kConversationMapByte, 0, 300, 150, {partner}));
        PeerScriptLine(lines, kMessageRequest, kPrivateMessage, IntAndTexts(kPartnerId, {kPartnerName, "Hello Mira"}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    std::string input = ScriptedTap(kMessagesTapFrame, kMessagesTapX, kMessagesTapY, 2);
    int frame = kFirstKeyFrame;
    for (const char* key = kTypedText; *key != 0; ++key, frame += 4)
        input += std::to_string(frame) + " key " + *key + " down\n" + std::to_string(frame + 1) + " key " + *key + " up\n";
    input += std::to_string(frame) + " key return down\n" + std::to_string(frame + 1) + " key return up\n";
    input += ScriptedTap(kCloseTapFrame, kCloseTapX, kCloseTapY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "conversation", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[c] entered map ").size(), 1u) << run.log << peer.Output();

    // Before the message: nothing unread, so no menu button. After it: the map screen stays
    // current, one unread, and the button with its badge frame (frame 1 over frame 0) at its
    // centre; the scripted tap lands on it.
    const std::vector<std::string> before = run.Lines("[c] before unread ");
    ASSERT_EQ(before.size(), 1u) << run.log;
    const std::vector<int> b = LogLineNumbers(before[0]);
    ASSERT_EQ(b.size(), 4u) << before[0];
    EXPECT_EQ(b[0], 0) << before[0];
    const std::vector<std::string> arrived = run.Lines("[c] arrived at update ");
    ASSERT_EQ(arrived.size(), 1u) << run.log << peer.Output();
    const std::vector<int> a = LogLineNumbers(arrived[0]);
    ASSERT_EQ(a.size(), 5u) << arrived[0];
    EXPECT_LT(a[0], kMessagesTapFrame) << "the message is there before the tap";
    EXPECT_EQ(a[1], 1) << arrived[0];
    EXPECT_NE(arrived[0].find("current GameScreen "), std::string::npos) << arrived[0];
    const int buttonX = a[2], buttonY = a[3], size = a[4];
    EXPECT_LE(std::abs(kMessagesTapX - buttonX), size / 2) << arrived[0];
    EXPECT_LE(std::abs(kMessagesTapY - buttonY), size / 2) << arrived[0];

    const int picture = ConversationPicture("Ui/MenuButton");
    ASSERT_GE(picture, 0);
    const int scaleIndex = size == 100 ? 1 : 0;
    const uint32_t badge = DataBuilder::GamePictureColour(picture, 1, scaleIndex);
    const PNGReadBack without = ReadPNGFile(home / "mirel/Documents/conversation-0.png");
    const PNGReadBack with = ReadPNGFile(home / "mirel/Documents/conversation-1.png");
    ASSERT_TRUE(without.ok && with.ok) << run.log;
    EXPECT_FALSE(ConversationNear(ConversationPixel(without, buttonX, buttonY), badge)) << "no button while nothing is unread";
    EXPECT_TRUE(ConversationNear(ConversationPixel(with, buttonX, buttonY), badge))
        << "the badge frame: " << std::hex << ConversationPixel(with, buttonX, buttonY) << " for " << badge;

    // The tap opens the newest tab, the partner's, with its input; the count is cleared.
    const std::vector<std::string> opened = run.Lines("[c] opened at update ");
    ASSERT_EQ(opened.size(), 1u) << run.log;
    EXPECT_GE(LogLineNumbers(opened[0]).front(), kMessagesTapFrame) << opened[0];
    EXPECT_NE(opened[0].find(" tab 1/2 title Alba input True unread 0"), std::string::npos) << opened[0];

    // The screen: the input field 14 x unit in from the left, 28 x unit narrower than the screen,
    // its lower edge 12 x unit above the bottom, drawn with the field strip's middle frame; the
    // partner's line in the text area below the 40 x unit tab header, 22 x unit in.
    const int unit = size / 50;
    const std::vector<std::string> field = run.Lines("[c] field at ");
    ASSERT_EQ(field.size(), 1u) << run.log;
    const std::vector<int> f = LogLineNumbers(field[0]);
    ASSERT_EQ(f.size(), 5u) << field[0];
    const PNGReadBack shown = ReadPNGFile(home / "mirel/Documents/conversation-2.png");
    ASSERT_TRUE(shown.ok) << run.log;
    EXPECT_EQ(f[0], 14 * unit) << field[0];
    EXPECT_EQ(f[2], shown.width - 28 * unit) << field[0];
    EXPECT_EQ(f[1] + f[3], shown.height - f[4] - 12 * unit) << field[0];
    const int strip = ConversationPicture("FieldStrip");
    ASSERT_GE(strip, 0);
    const uint32_t middle = DataBuilder::GamePictureColour(strip, 1, scaleIndex);
    EXPECT_TRUE(ConversationNear(ConversationPixel(shown, f[0] + f[2] / 2, f[4] + f[1] + f[3] / 2), middle))
        << "the field's strip: " << std::hex << ConversationPixel(shown, f[0] + f[2] / 2, f[4] + f[1] + f[3] / 2) << " for " << middle;
    int letters = 0;
    for (int y = 40 * unit + f[4]; y < 40 * unit + f[4] + 30 * unit; ++y)
        for (int x = 22 * unit; x < 22 * unit + 150 * unit; ++x)
        {
            const uint32_t p = ConversationPixel(shown, x, y);
            letters += (p >> 16 & 0xFF) < 40 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) < 40;
        }
    // The log's lines are drawn in the black label font.
    EXPECT_GT(letters, 100) << "the partner's line 'Alba: Hello Mira' in the text area";

    // The typed text goes to the partner as -6 byte for byte, once, and the own line is shown.
    EXPECT_EQ(PeerFrameBodies(peer.Output(), -6), std::vector<std::string>{gamepeer::Hex(IntAndTexts(kPartnerId, {kTypedText}))})
        << peer.Output();
    const std::vector<std::string> sent = run.Lines("[c] sent at update ");
    ASSERT_EQ(sent.size(), 1u) << run.log;
    EXPECT_NE(sent[0].find("field '' last 'Mira: hi'"), std::string::npos) << sent[0];

    // The tap lands on the shown tab's close mark; the partner's tab goes and the system tab
    // shows, on the conversation screen still.
    const std::vector<std::string> mark = run.Lines("[c] close mark at ");
    ASSERT_EQ(mark.size(), 1u) << run.log;
    const std::vector<int> m = LogLineNumbers(mark[0]);
    ASSERT_EQ(m.size(), 3u) << mark[0];
    EXPECT_GE(kCloseTapX, m[0]) << mark[0];
    EXPECT_LE(kCloseTapX, m[0] + m[2]) << mark[0];
    EXPECT_GE(kCloseTapY, m[1]) << mark[0];
    EXPECT_LE(kCloseTapY, m[1] + m[2]) << mark[0];
    const std::vector<std::string> closed = run.Lines("[c] closed at update ");
    ASSERT_EQ(closed.size(), 1u) << run.log;
    EXPECT_GE(LogLineNumbers(closed[0]).front(), kCloseTapFrame) << closed[0];
    EXPECT_NE(closed[0].find(" tab 0/1 title System current ConversationScreen"), std::string::npos) << closed[0];
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
