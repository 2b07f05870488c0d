#pragma once
// The local game-server peer (mirel-gamepeer) as a process of its own for the player tests: run
// through a shell that says its process id (the peer replaces the shell), so that the test stops
// exactly the process it started, before the output reader waits for its end.
#include "tests/Integration/PlayerProcess.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace player_process
{
    class PeerProcess
    {
    public:
        ~PeerProcess()
        {
            if (m_Pid > 0)
                kill(m_Pid, SIGTERM);
        }

        // Starts the peer on a script file (and further options, such as -farm PATH); its port, 0
        // when it did not start.
        int Start(const std::string& script, const std::string& options = "")
        {
            return StartWith(" -script \"" + script + "\"" + (options.empty() ? "" : " " + options));
        }

        // Starts the peer on its own scenario (no script, as `make play` runs it), with further
        // options (such as -seat-delay MS).
        int StartOwnScenario(const std::string& options = "") { return StartWith(options.empty() ? "" : " " + options); }
        // The same on a given port (a server that comes up where the game already looks).
        int StartOwnScenarioOn(int port) { return StartWith(" -port " + std::to_string(port)); }

        // The peer's lines so far: one per connection and frame.
        std::string Output() { return m_Process.Output(); }
        // The position of text at or after from once the peer has said it; npos after seconds.
        size_t WaitFor(const std::string& text, int seconds, size_t from = 0) { return m_Process.WaitFor(text, seconds, from); }

    private:
        int StartWith(const std::string& arguments)
        {
            const std::string command = "-c 'echo peer pid $$; exec \"" MIREL_GAMEPEER_PATH "\"" + arguments + "'";
            if (!m_Process.Start(command, "/bin/sh"))
                return 0;
            const std::string pid = "peer pid ", listening = "game peer listening on 127.0.0.1:";
            const size_t at = m_Process.WaitFor(listening, 30);
            const size_t pidAt = m_Process.Output().find(pid);
            if (at == std::string::npos || pidAt == std::string::npos)
                return 0;
            m_Pid = std::atoi(m_Process.Output().c_str() + pidAt + pid.size());
            return std::atoi(m_Process.Output().c_str() + at + listening.size());
        }

        RunningPlayer m_Process;
        pid_t m_Pid = 0;
    };
}
