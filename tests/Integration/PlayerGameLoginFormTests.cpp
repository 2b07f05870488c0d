// The login form and the server list in the real game (the player's Data folder as `make play`
// runs it) against the local game-server peer, driven as a person does: scripted text into the
// on-screen keyboard, the return key, a tap, a fixed step. The form shows over map 26; the name
// and then the password are typed; the tap on the first server sends the peer -52 (the hash of
// the server text) and -2 (the name lower-cased with its blanks, the password as typed, the
// version text), byte by byte, after the login sequence. The password is in no log line. A peer
// that is not there, or one that closes the connection after the login, is a connection failure
// the dispatcher handles: no exception.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The class library's string hash (h * 31 + c over UTF-16 units, 32 bits): the form's -52.
int32_t TextHash(const std::string& ascii)
{
    uint32_t h = 0;
    for (unsigned char c : ascii)
        h = h * 31 + c;
    return static_cast<int32_t>(h);
}

// The body of the peer's first "frame <command>" line of connection 1.
std::vector<uint8_t> FrameBody(const std::string& peer, int command)
{
    const std::string marker = "connection 1 frame " + std::to_string(command) + " (";
    const size_t at = peer.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t colon = peer.find("): ", at), end = peer.find('\n', at);
    std::vector<uint8_t> body;
    if (colon == std::string::npos || colon > end || !gamepeer::ParseHex(peer.substr(colon + 3, end - colon - 3), body))
        return {};
    return body;
}

// Window pixels: the player's screen is 960 x 640 at display scale 2; the server list's rows
// are 80 high (the soft bar's size) under the list's top, which the screen logs. The tap lands
// in the middle of row 1 (row 0 is the group's title).
const int kTapX = 480, kTapY = 300;

const char* const kLoginScript =
    "20 text \"  Bob \"\n"
    "25 key return down\n"
    "26 key return up\n"
    "40 text \"pw1\"\n"
    "45 key return down\n"
    "46 key return up\n"
    "60 down 0 480 300\n"
    "62 up 0 480 300\n";

class PlayerGameLoginFormTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Bundle.Make()); }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};
}

TEST_F(PlayerGameLoginFormTest, TypedNameAndPasswordAndATapOnTheFirstServerSendTheLoginToThePeer)
{
    const std::string script = m_Home / "peer.txt";
    std::ofstream(script) << "# nothing but the key\n";
    const int port = m_Peer.Start(script);
    ASSERT_GT(port, 0) << m_Peer.Output();

    const DrivenRun run = DrivePlayer(m_Bundle, m_Home, "form", "10 screenshot\n" + std::string(kLoginScript),
                                      "-frames 120 -fixed-step 0.0166667 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_NE(m_Peer.WaitFor("connection 1 frame -2 (", 30), std::string::npos) << m_Peer.Output() << run.log;
    const std::string peer = m_Peer.Output();

    // The form over map 26 on the screenshot: its panel's fill (style 1, 0x7ADED4) at the centre
    // of the form's rectangle as the screen logs it. The start-up opens the keyboard on the name
    // field, which stays up until the return at frame 25: the form of frame 10 is the first one
    // laid out above the keyboard.
    EXPECT_FALSE(run.Lines("Login form over map 26").empty()) << run.log;
    std::string above;
    for (const std::string& line : run.Lines("Login form at "))
        if (line.find(" above the keyboard") != std::string::npos && above.empty())
            above = line;
    ASSERT_FALSE(above.empty()) << run.log;
    int formX = 0, formY = 0, formW = 0, formH = 0;
    ASSERT_EQ(std::sscanf(above.c_str(), "Login form at %d %d %d %d", &formX, &formY, &formW, &formH), 4) << above;
    EXPECT_EQ(formX, 225) << "centred on the 960 pixels";
    EXPECT_EQ(formW, 510);
    EXPECT_EQ(formH, 310);
    const PNGReadBack shot = run.Shot(10);
    ASSERT_TRUE(shot.ok) << run.run.output;
    const int fill[3] = {0x7A, 0xDE, 0xD4};
    // Between the name field (its bottom at formY + 10 + 18 + 58, the inner margin 18, the strip
    // 58 high) and the password field (its top at formY + 18 + 95), right of the panel's 80-pixel
    // edge and left of the fields (at formX + 510 - 230 - 60).
    const ScreenshotComparison form = CompareRegion(shot, {formX + 100, formY + 92, 80, 18}, fill, 2);
    EXPECT_GT(form.compared, 0u);
    EXPECT_EQ(form.wrong, 0u) << form.firstWrong;

    // The tap's point lies in the first server's row of the list as it was placed.
    const std::vector<std::string> lists = run.Lines("Server list at ");
    ASSERT_FALSE(lists.empty()) << run.log;
    int listX = 0, listTop = 0, rows = 0, rowHeight = 0;
    ASSERT_EQ(std::sscanf(lists.back().c_str(), "Server list at %d %d, %d rows of %d", &listX, &listTop, &rows, &rowHeight), 4) << lists.back();
    EXPECT_EQ(rows, 2);
    EXPECT_GE(kTapY, listTop + rowHeight);
    EXPECT_LT(kTapY, listTop + 2 * rowHeight);
    EXPECT_GE(kTapX, listX);

    // The login sequence, then -52 and -2 in this order.
    size_t at = 0;
    for (const char* frame : {"frame -1 (", "frame -17 (", "frame -79 (", "frame -86 (", "frame -52 (", "frame -2 ("})
    {
        SCOPED_TRACE(frame);
        const size_t found = peer.find(std::string("connection 1 ") + frame, at);
        ASSERT_NE(found, std::string::npos) << peer;
        at = found;
    }
    gamepeer::Body hash;
    hash.Int(TextHash("server"));
    EXPECT_EQ(gamepeer::Hex(FrameBody(peer, -52)), gamepeer::Hex(hash.Take()));
    gamepeer::Body login;
    login.String("  bob ").String("pw1").String("mirel-game");
    EXPECT_EQ(gamepeer::Hex(FrameBody(peer, -2)), gamepeer::Hex(login.Take()));

    EXPECT_EQ(run.log.find("pw1"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}

// No server on the port: the tap still logs in, the connect fails and the dispatcher's
// connection-failure notice comes, no exception. A peer that closes the connection right after
// the login: the dispatcher's failure (or loss) handling runs, no exception.
TEST_F(PlayerGameLoginFormTest, APeerThatIsNotThereOrClosesMidLoginIsAConnectionFailureWithoutException)
{
    TempFolder aloneHome;
    // The notice comes after the game's connect time-out (20 s).
    const DrivenRun alone = DrivePlayer(m_Bundle, aloneHome, "alone", kLoginScript, "-seconds 30 -fixed-step 0.0166667 -server 127.0.0.1:1");
    ASSERT_EQ(alone.run.exitCode, 0) << alone.run.output;
    EXPECT_FALSE(alone.Lines("Connecting to the game server").empty()) << alone.log;
    EXPECT_FALSE(alone.Lines("No connection to the game server: the notice is shown").empty()) << alone.log;
    EXPECT_EQ(alone.log.find("Exception"), std::string::npos) << alone.log;

    const std::string script = m_Home / "close.txt";
    std::ofstream(script) << "on -2 close\n";
    const int port = m_Peer.Start(script);
    ASSERT_GT(port, 0) << m_Peer.Output();
    const DrivenRun closed = DrivePlayer(m_Bundle, m_Home, "closed", kLoginScript, "-seconds 8 -fixed-step 0.0166667 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(closed.run.exitCode, 0) << closed.run.output;
    EXPECT_NE(m_Peer.Output().find("connection 1 frame -2 ("), std::string::npos) << m_Peer.Output();
    // Closed before any answer: the connection never came up, so it is the failure's notice;
    // closed later it would be the loss's.
    EXPECT_TRUE(!closed.Lines("No connection to the game server: the notice is shown").empty() ||
                !closed.Lines("The connection to the game server was lost: logged out").empty())
        << closed.log;
    EXPECT_EQ(closed.log.find("Exception"), std::string::npos) << closed.log;
}

// The key orders a server may play, against the login as a person does it: the server's key
// before the game's key request (-key-first), then, once the form's login (-2) is in and the
// game waits, a later key under the first and the player record (-4) under the later key. Both
// keys are 127 bytes (the most a count byte allows), longer than what either side has sent, so
// the positions reached are never 0 and a transport that reset one to 0 would garble what
// follows: the game reads the record with the later key from position 131 % 127 = 4 (the later
// key frame's 131 bytes under the first key) and writes its answer to the login (-11, then -70
// with the record's id) from where its sending had reached, which the peer decodes only so.
TEST_F(PlayerGameLoginFormTest, TheKeyFirstALaterKeyAndThePlayerRecordOnTheFormsLoginCarryTheLogin)
{
    gamepeer::PlayerRecord record;
    record.id = 0x00ABCDEF;
    record.items = {{7, 1, "hat"}};
    record.balance = 1000;
    std::vector<uint8_t> firstKey, laterKey;
    for (int i = 0; i < 127; ++i)
    {
        firstKey.push_back(static_cast<uint8_t>(i * 37 + 11));
        laterKey.push_back(static_cast<uint8_t>(i * 53 + 29));
    }
    const std::string script = m_Home / "keys.txt";
    std::ofstream(script) << "on -2 key 127 " << gamepeer::Hex(laterKey) << "\n"
                          << "on -2 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\n";
    std::string hexKey = gamepeer::Hex(firstKey);
    hexKey.erase(std::remove(hexKey.begin(), hexKey.end(), ' '), hexKey.end());
    const int port = m_Peer.Start(script, "-key-first -key-count 127 -key " + hexKey);
    ASSERT_GT(port, 0) << m_Peer.Output();

    const DrivenRun run = DrivePlayer(m_Bundle, m_Home, "keys", kLoginScript,
                                      "-frames 200 -fixed-step 0.0166667 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_NE(m_Peer.WaitFor("connection 1 frame -70 (", 30), std::string::npos) << m_Peer.Output() << run.log;
    const std::string peer = m_Peer.Output();

    EXPECT_TRUE(TextHoldsInOrder(peer, {"key sent: count 127", "connection 1 frame -27 (0 bytes)", "connection 1 frame -86 (",
                                        "connection 1 frame -52 (4 bytes)", "connection 1 frame -2 (",
                                        "key sent again: count 127, bytes " + gamepeer::Hex(laterKey), "connection 1 frame -11 (0 bytes)",
                                        "connection 1 frame -70 (4 bytes): 00 AB CD EF"}))
        << peer;
    // The peer's positions in the later key: its sending one is the game's receiving one (4);
    // its receiving one is where the game's sending goes on (what the game sent after its key
    // request, modulo 127), which must not be 0, or a kept position would not be told from a
    // reset one.
    EXPECT_NE(peer.find("from send position 4 and"), std::string::npos) << peer;
    const std::string from = "and receive position ";
    const size_t at = peer.find(from);
    ASSERT_NE(at, std::string::npos) << peer;
    EXPECT_NE(std::atoi(peer.c_str() + at + from.size()), 0) << "the login sequence's length no longer tests the game's send position\n" << peer;

    gamepeer::Body hash;
    hash.Int(TextHash("server"));
    EXPECT_EQ(gamepeer::Hex(FrameBody(peer, -52)), gamepeer::Hex(hash.Take()));
    gamepeer::Body login;
    login.String("  bob ").String("pw1").String("mirel-game");
    EXPECT_EQ(gamepeer::Hex(FrameBody(peer, -2)), gamepeer::Hex(login.Take()));
    EXPECT_FALSE(run.Lines("Login accepted").empty()) << run.log;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
