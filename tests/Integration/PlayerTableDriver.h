#pragma once
// Several players at one table: the game-server peer's table (mirel-gamepeer -table, a process of
// its own) and two to five player processes against it, each with its own home folder, input
// script and options (a fixed step, a frame limit). The players start one after the other, each
// once the one before has taken its seat at the table (the peer's "connection N sits in seat S"
// line), so that seat 0 (the owner) is the first player's; then they run side by side and the
// driver waits for every one of them to end.
//
//   TablePeerProcess peer;
//   const int port = peer.Start(tableFile, scriptFile);   // the table's lines, the common rules
//   std::vector<TableSeatRun> seats = {{&homeA, "a", inputA, options, environment}, ...};
//   const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
#include "tests/Integration/PlayerDriver.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace player_process
{
    // mirel-gamepeer serving a table, run through a shell that says its process id (the peer
    // replaces the shell), so that the test stops exactly the process it started.
    class TablePeerProcess
    {
    public:
        ~TablePeerProcess()
        {
            if (m_Pid > 0)
                kill(m_Pid, SIGTERM);
        }

        // Starts the peer on a table file and, when given, a script of common rules; its port,
        // 0 when it did not start.
        int Start(const std::string& table, const std::string& script = "")
        {
            std::string command = "-c 'echo peer pid $$; exec \"" MIREL_GAMEPEER_PATH "\" -table \"" + table + "\"";
            if (!script.empty())
                command += " -script \"" + script + "\"";
            command += "'";
            if (!m_Process.Start(command, "/bin/sh"))
                return 0;
            const std::string pid = "peer pid ", listening = "game peer listening on 127.0.0.1:";
            const size_t at = m_Process.WaitFor(listening, 30);
            const size_t pidAt = m_Process.Output().find(pid);
            if (at == std::string::npos || pidAt == std::string::npos)
                return 0;
            m_Pid = std::atoi(m_Process.Output().c_str() + pidAt + pid.size());
            m_Port = std::atoi(m_Process.Output().c_str() + at + listening.size());
            return m_Port;
        }

        int Port() const { return m_Port; }
        // The peer's lines so far: connections, seats, every frame received and sent.
        std::string Output() { return m_Process.Output(); }
        // The position of text at or after from once the peer has said it; npos after seconds.
        size_t WaitFor(const std::string& text, int seconds, size_t from = 0) { return m_Process.WaitFor(text, seconds, from); }

    private:
        RunningPlayer m_Process;
        pid_t m_Pid = 0;
        int m_Port = 0;
    };

    // One player of the table: its home (documents, files, its start script), a name for its
    // input script and log in that home, the input script's text ("" for none), the player's
    // options (without -server, which the driver adds) and environment.
    struct TableSeatRun
    {
        const TempFolder* home = nullptr;
        std::string name;
        std::string inputScript;
        std::string options;
        std::string environment;
    };

    // Runs every seat's player against the peer; the runs in seat order. A player whose
    // predecessor did not take its seat within seatSeconds still starts (its run then shows why).
    inline std::vector<DrivenRun> DriveTable(const PlayerBundle& bundle, TablePeerProcess& peer, const std::vector<TableSeatRun>& seats,
                                             int seatSeconds = 60)
    {
        std::vector<DrivenRun> runs(seats.size());
        std::vector<std::thread> threads;
        const std::string server = " -server 127.0.0.1:" + std::to_string(peer.Port());
        for (size_t i = 0; i < seats.size(); ++i)
        {
            if (i > 0)
                peer.WaitFor("sits in seat " + std::to_string(i - 1), seatSeconds);
            const TableSeatRun& seat = seats[i];
            threads.emplace_back([&bundle, &runs, &seat, i, server]() {
                runs[i] = DrivePlayer(bundle, *seat.home, seat.name, seat.inputScript, seat.options + server, seat.environment);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        return runs;
    }
}
