// The weather in the real player. The first level runs GameTests.PlayerWeatherBehaviour (the
// game's behaviour, starting the connection as the login form will). The local game-server peer
// (mirel-gamepeer, a process of its own) answers the login with a player record, sends -63 with
// kind 0 once the game has taken it, and -63 with -1 when the behaviour asks (its request 120):
// the first screenshot shows light grey (0xDDDDDD) streaks over the background, the later ones
// fewer and fewer, the last none, and the burst unregisters (its log line).
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerWeather.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kWeatherHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerWeatherBehaviour";

class PlayerGameWeatherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWeatherHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};

// Pixels of the streaks' light grey (each channel within 2 of 0xDD).
int GreyPixels(const PNGReadBack& shot)
{
    int n = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        n += std::abs(shot.rgba[i] - 0xDD) <= 2 && std::abs(shot.rgba[i + 1] - 0xDD) <= 2 && std::abs(shot.rgba[i + 2] - 0xDD) <= 2;
    return n;
}
}

TEST_F(PlayerGameWeatherTest, StreaksFallOverTheBackgroundAndThinOutOnceTheWeatherEnds)
{
    gamepeer::PlayerRecord record;
    record.id = 31;
    const std::string script = m_Home / "weather.txt";
    {
        std::ofstream lines(script);
        lines << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\n";
        for (const gamepeer::Rule& rule : gamepeer::WeatherRules(0))
            lines << "on " << static_cast<int>(rule.command) << " send " << static_cast<int>(rule.steps[0].frames[0].command) << " "
                  << gamepeer::Hex(rule.steps[0].frames[0].body) << "\n";
    }
    const int port = m_Peer.Start(script);
    ASSERT_GT(port, 0) << m_Peer.Output();

    const DrivenRun run = DrivePlayer(m_Bundle, m_Home, "weather", "", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 90 -fixed-step 0.0333333",
                                      "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_NE(m_Peer.Output().find("frame 120 (0 bytes)"), std::string::npos) << m_Peer.Output();
    // The logical screen is 640 x 960: 640 x 960 / 1000 + 50 streaks.
    ASSERT_EQ(run.Lines("[weather] burst of kind 0 with 664 particles").size(), 1u) << run.log;
    ASSERT_EQ(run.Lines("Weather burst of kind 0 finished").size(), 1u) << run.log;
    ASSERT_EQ(run.Lines("[weather] unregistered after ").size(), 1u) << run.log;

    // Each shot with the particles it was taken with.
    std::vector<std::pair<std::string, int>> shots;
    for (const std::string& line : run.Lines("[weather] shot "))
    {
        char name[64] = {};
        int particles = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "[weather] shot %63s with %d particles", name, &particles), 2) << line;
        shots.emplace_back(name, particles);
    }
    ASSERT_GE(shots.size(), 4u) << run.log;
    EXPECT_EQ(shots.front().second, 664);
    EXPECT_EQ(shots.back().second, 0);

    int previous = -1, previousParticles = -1;
    for (const auto& [name, particles] : shots)
    {
        SCOPED_TRACE(name + " with " + std::to_string(particles) + " particles");
        const PNGReadBack shot = ReadPNGFile(m_Home / ("mirel/Documents/" + name));
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int grey = GreyPixels(shot);
        std::printf("%s: %d particles, %d grey pixels\n", name.c_str(), particles, grey);
        if (particles == 0)
        {
            EXPECT_EQ(grey, 0);
        }
        else
        {
            // Each streak is 1 to 4 pixels high; the logical screen (640 x 960) is taller than
            // the frame (960 x 640), so the streaks below row 640 are off the frame.
            EXPECT_GT(grey, 0);
            EXPECT_LE(grey, particles * 4 * 4);
            if (particles == 664)
            {
                EXPECT_GT(grey, 664 / 2);
            }
        }
        // A hundred streaks fewer show fewer grey pixels.
        if (previous >= 0 && particles <= previousParticles - 100)
        {
            EXPECT_LT(grey, previous) << "thinning";
        }
        previous = grey;
        previousParticles = particles;
    }
}
