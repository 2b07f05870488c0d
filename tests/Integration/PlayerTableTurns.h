#pragma once
// Two real players taking turns at the game-server peer's table, each as a person would: the
// player's own first level, logged in through the login form by its input script. A person
// waits for the other's move before making their own; a script cannot see, so the driver makes
// the players take turns instead: only one player process runs at a time, the other stopped
// (SIGSTOP) until the peer has logged what the running one had to send (its ready toggle, its
// start, its move). A stopped player's frames do not advance, so a touch of its script that
// comes enough frames after its last stop always lands after the other's move has arrived.
//
//   TurnPlayer owner, other;
//   owner.Start(bundle, ownerHome, "owner", script, options, peer.Port());
//   TakeTurn(peer, owner, "connection 1 sent 8 ");      // runs until the peer logged that
//   ...
//   FinishTurns({&owner, &other});                      // every player runs to its end
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerTableDriver.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace player_process
{
    // One player process that the driver can stop and let run on: started through a shell that
    // says its process id before it becomes the player (so the signals reach exactly it).
    class TurnPlayer
    {
    public:
        ~TurnPlayer()
        {
            if (m_Pid > 0)
                kill(m_Pid, SIGCONT);
        }

        // The player of bundle with home's documents, its input script and log named name in
        // home, options without -server; false when it did not start.
        bool Start(const PlayerBundle& bundle, const TempFolder& home, const std::string& name, const std::string& inputScript,
                   const std::string& options, int port)
        {
            m_Home = &home;
            m_Name = name;
            std::ofstream(home / (name + ".txt")) << inputScript;
            const std::string player = "env XDG_DATA_HOME=" + home.Path() + " " + bundle.Player() + " " + options + " -log-file " +
                                       (home / (name + ".log")) + " -input-script " + (home / (name + ".txt")) + " -server 127.0.0.1:" +
                                       std::to_string(port);
            if (!m_Process.Start("-c 'echo player pid $$; exec " + player + "'", "/bin/sh"))
                return false;
            const std::string said = "player pid ";
            if (m_Process.WaitFor(said, 30) == std::string::npos)
                return false;
            m_Pid = std::atoi(m_Process.Output().c_str() + m_Process.Output().find(said) + said.size());
            return m_Pid > 0;
        }

        void Stop()
        {
            if (m_Pid > 0)
                kill(m_Pid, SIGSTOP);
        }

        void Continue()
        {
            if (m_Pid > 0)
                kill(m_Pid, SIGCONT);
        }

        // Lets it run to its end: its output, status, log and screenshots.
        DrivenRun Finish()
        {
            Continue();
            DrivenRun result;
            result.run = m_Process.Finish();
            m_Pid = 0;
            if (m_Home == nullptr)
                return result;
            result.log = ReadAll(*m_Home / (m_Name + ".log"));
            std::istringstream output(result.run.output);
            std::string line;
            while (std::getline(output, line))
            {
                int frame = 0;
                char path[4096] = {};
                if (std::sscanf(line.c_str(), "Screenshot of frame %d: %4095[^\n]", &frame, path) == 2)
                    result.shots[frame] = path;
            }
            return result;
        }

    private:
        RunningPlayer m_Process;
        const TempFolder* m_Home = nullptr;
        std::string m_Name;
        pid_t m_Pid = 0;
    };

    // The player runs until the peer's log holds marker once more after from (the position the
    // last turn reached), then stops; the position after the marker, or npos when the peer did
    // not say it within seconds (the player then keeps running).
    // Peer is the table's peer or the own scenario's (TablePeerProcess, PeerProcess).
    template <class Peer>
    size_t TakeTurn(Peer& peer, TurnPlayer& player, const std::string& marker, size_t from, int seconds = 60)
    {
        player.Continue();
        const size_t at = peer.WaitFor(marker, seconds, from);
        if (at == std::string::npos)
            return at;
        player.Stop();
        return at + marker.size();
    }

    // ---- What the table scripts and checks share ----------------------------------------------

    // The player's screen (960 x 640 at display scale 2) and its middle soft key (ready, start),
    // whose button stands whole above the bottom edge outside the hall (its bottom 5 above it),
    // in the hall the soft key, whose hit band is the footer's line at the bottom: a tap 8 above
    // the edge hits either.
    constexpr int kScreenWidth = 960, kScreenHeight = 640, kSoftKeyX = 480, kSoftKeyY = 632;
    // A fixed step; the frame limit goes before it.
    const char* const kTableOptions = " -fixed-step 0.0166667";

    // The login form as a person fills it: the name typed and confirmed, the password typed and
    // confirmed, then a tap on the server list's first server; the peer seats the player.
    inline std::string TableLogin(const std::string& name)
    {
        return "20 text \"" + name + "\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
               ScriptedTap(60, 480, 300, 2);
    }

    inline std::string ScreenshotAt(int frame) { return std::to_string(frame) + " screenshot\n"; }

    // The script's lines in the order of their frames (lines of one frame keep their order).
    inline std::string FrameOrder(const std::string& script)
    {
        std::vector<std::pair<int, std::string>> lines;
        std::istringstream in(script);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                lines.emplace_back(std::atoi(line.c_str()), line);
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        for (const auto& [frame, text] : lines)
            out += text + "\n";
        return out;
    }

    // The colour at (x, y), origin top left, as 0xRRGGBB; 0 outside the shot.
    inline uint32_t ShotPixel(const PNGReadBack& shot, int x, int y)
    {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
            return 0;
        const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

    inline bool ShotNear(uint32_t a, uint32_t b, int tolerance = 6)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    // The pixels of the rectangle with a channel of 100 or more: text and pictures over the
    // lobby's dark sky and map strip.
    inline int BrightPixels(const PNGReadBack& shot, const WindowRect& rect)
    {
        int count = 0;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
            {
                const uint32_t c = ShotPixel(shot, x, y);
                count += ((c >> 16) & 0xFF) >= 100 || ((c >> 8) & 0xFF) >= 100 || (c & 0xFF) >= 100;
            }
        return count;
    }
}
