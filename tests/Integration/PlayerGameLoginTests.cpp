// The game's login in the real player. The first level runs GameTests.PlayerLoginBehaviour (the
// game's behaviour, standing in for the login form: it types the name into the form's first
// field and starts the connection through the controller). Against the local game-server peer
// (mirel-gamepeer, a process of its own): the login sequence follows the key, the peer's player
// record (-4) is read and accepted (-11, -70), and the peer's state message reaches the response
// applier. Without a server: nothing is sent and the connect-failed notice comes after the
// connect time-out, with the retry and back commands, and the plain notice after the next one.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

const char* const kLoginHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerLoginBehaviour";

class PlayerGameLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kLoginHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    DrivenRun Drive(const std::string& name, const std::string& options)
    {
        return DrivePlayer(m_Bundle, m_Home, name, "", options, "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};
}

// After E5 00 00: -1 (game mode 8), -17, -79, -86; the peer answers -86 with the player record
// and -70 with state 9. The game reads the record (the name from the form's field), asks for the
// catalogue (-11, empty) and sends -70 with the player's id, and the applier logs state 9. The
// device identifier the game sent is in no line of the game's log.
TEST_F(PlayerGameLoginTest, TheLoginSequenceFollowsTheKeyAndThePlayerRecordIsAccepted)
{
    gamepeer::PlayerRecord record;
    record.id = 0x00ABCDEF;
    record.items = {{7, 1, "hat"}};
    record.balance = 1000;
    const std::string script = m_Home / "login.txt";
    std::ofstream(script) << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\non -70 send -1 09\n";
    const int port = m_Peer.Start(script);
    PeerProcess& peer = m_Peer;
    ASSERT_GT(port, 0) << peer.Output();

    const DrivenRun run = Drive("login", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 60");
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_NE(peer.WaitFor("connection 1 frame -70 (4 bytes): 00 AB CD EF", 30), std::string::npos) << peer.Output() << run.log;
    const std::string record_ = peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(record_, {"connection 1 frame -27 (0 bytes)", "connection 1 frame -1 (1 bytes): 08", "connection 1 frame -17 (",
                                  "connection 1 frame -79 (", "connection 1 frame -86 (", "connection 1 frame -11 (0 bytes)",
                                  "connection 1 frame -70 (4 bytes): 00 AB CD EF"}));
    EXPECT_TRUE(TextHoldsInOrder(run.log, {"[login] starting the connection", "Login accepted", "Client state 9",
                                  "[login] state 9, player 11259375 'Mira'"}));

    // The device identifier: the -86 body after 02, the variant and the 16-bit length.
    const std::string marker = "connection 1 frame -86 (";
    const size_t at = record_.find(marker);
    ASSERT_NE(at, std::string::npos);
    const size_t colon = record_.find(": ", at), end = record_.find('\n', at);
    std::vector<uint8_t> body;
    ASSERT_TRUE(gamepeer::ParseHex(record_.substr(colon + 2, end - colon - 2), body)) << record_.substr(at, end - at);
    ASSERT_GE(body.size(), 4u);
    EXPECT_EQ(body[0], 2);
    const std::string device(body.begin() + 4, body.end());
    EXPECT_EQ(device.size(), static_cast<size_t>(body[2] << 8 | body[3]));
    if (!device.empty())
    {
        EXPECT_EQ(run.log.find(device), std::string::npos) << "the device identifier is never logged";
    }
}

// No server on the port: nothing goes out; after the connect time-out (20000 ms) the box holds
// the connect-failed text with the retry and back commands; the retried connect fails to the
// plain text with one command.
TEST_F(PlayerGameLoginTest, WithoutAServerTheConnectFailedNoticeComesAfterTheTimeOut)
{
    const DrivenRun run = Drive("alone", "-server 127.0.0.1:1 -seconds 90");
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    const std::vector<std::string> boxes = run.Lines("[login] box '");
    ASSERT_EQ(boxes.size(), 2u) << run.log;
    EXPECT_EQ(boxes[0].rfind("[login] box 'The game server cannot be reached.' | ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("/RetryConnectAction | "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("/-1/- after"), std::string::npos) << "the back command\n" << boxes[0];
    EXPECT_EQ(boxes[1].rfind("[login] box 'The game server still cannot be reached. Please try again later.' | ", 0), 0u) << boxes[1];
    EXPECT_EQ(boxes[1].find(" | ", boxes[1].find(" | ") + 3), std::string::npos) << "one command\n" << boxes[1];
    // The first attempt waits the game's time-out of 20000 ms, the retry the test's 1000 ms.
    const long timeouts[] = {19900, 900};
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        SCOPED_TRACE(boxes[i]);
        EXPECT_NE(boxes[i].find(", 0 bytes sent"), std::string::npos);
        const size_t after = boxes[i].rfind(" after ");
        ASSERT_NE(after, std::string::npos);
        EXPECT_GE(std::atol(boxes[i].c_str() + after + 7), timeouts[i]) << "not before the connect time-out";
    }
}

// The game's own start (the player's Data folder as `make play` runs it): no screen starts a
// connection until the login form exists.
TEST(PlayerGameLoginStartTest, NoScreenStartsTheConnectionYet)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const DrivenRun run = DrivePlayer(bundle, home, "play", "", "-seconds 3");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_NE(run.log.find("The game is quitting"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Connecting to the game server"), std::string::npos) << run.log;
}
