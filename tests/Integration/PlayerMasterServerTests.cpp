// The master-server client in the real player: the test master server (mirel-masterpeer) and
// two players of the test build on loopback, with a fixed step and the master server's endpoint
// set to the peer. The first starts its network server on a port the test gives and registers a
// host of the test's game type; the second queries that type, and its level's script
// (MirelTests.MasterServerEventLogger) hears event 4 with the first's row in the host list.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

// A process started through a shell that says its process id first (the program replaces the
// shell), so that the test stops exactly what it started.
class OwnProcess
{
public:
    ~OwnProcess() { Stop(m_StopSignal); }

    bool Start(const std::string& command, const std::string& environment = "")
    {
        if (!m_Process.Start("-c 'echo own pid $$; exec " + command + "'", "/bin/sh", environment))
            return false;
        const size_t at = m_Process.WaitFor("own pid ", 30);
        if (at == std::string::npos)
            return false;
        m_Pid = std::atoi(m_Process.Output().c_str() + at + 8);
        return m_Pid > 0;
    }
    // The player goes on after SIGTERM, so the host player is stopped with SIGKILL.
    void Stop(int signal = SIGTERM)
    {
        if (m_Pid > 0)
            kill(m_Pid, signal);
        m_Pid = 0;
    }
    void SetStopSignal(int signal) { m_StopSignal = signal; }
    RunningPlayer& Process() { return m_Process; }

private:
    RunningPlayer m_Process;
    pid_t m_Pid = 0;
    int m_StopSignal = SIGTERM;
};

// A UDP port free on 127.0.0.1 when asked (the kernel's choice of a port bound and let go).
int FreeUdpPort()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socket);
    return port;
}

TEST(PlayerMasterServer, AHostRegisteredByOnePlayerIsFoundByAnother)
{
    OwnProcess master;
    ASSERT_TRUE(master.Start("\"" MIREL_MASTERPEER_PATH "\""));
    const std::string listening = "master peer listening on 127.0.0.1:";
    const size_t at = master.Process().WaitFor(listening, 30);
    ASSERT_NE(at, std::string::npos) << master.Process().Output();
    const int masterPort = std::atoi(master.Process().Output().c_str() + at + listening.size());
    ASSERT_GT(masterPort, 0);

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests MasterServerEventLogger"));
    const int hostPort = FreeUdpPort();
    ASSERT_GT(hostPort, 0);
    const std::string options = "-fixed-step 0.0166667 -master-server 127.0.0.1:" + std::to_string(masterPort);

    // The host: serves and registers, and runs until the test stops it; its log is its output.
    TempFolder hostHome;
    std::ofstream(hostHome / "host.txt") << "0 start-assembly MirelTestScripts.dll\n"
                                         << "1 interface-address 10.9.8.7\n"
                                         << "1 network-server " << hostPort << "\n"
                                         << "2 register-host Mirel test type|First host|the first\n";
    OwnProcess host;
    host.SetStopSignal(SIGKILL);
    ASSERT_TRUE(host.Start("\"" + bundle.Player() + "\" " + options + " -frames 1000000",
                           "XDG_DATA_HOME=" + hostHome.Path() + " MIREL_TEST_SCRIPT=" + (hostHome / "host.txt")));
    const std::string registered = "register Mirel test type name=\"First host\" players=1 limit=5 port=" + std::to_string(hostPort) +
                                   " ip=10.9.8.7";
    ASSERT_NE(master.Process().WaitFor(registered, 60), std::string::npos)
        << master.Process().Output() << host.Process().Output();
    // The host heard its identifier (event 3) and logged what it sent.
    EXPECT_NE(host.Process().WaitFor("[master] event 3", 60), std::string::npos) << host.Process().Output();
    const std::string hostOutput = host.Process().Output();
    EXPECT_NE(hostOutput.find("network server " + std::to_string(hostPort)), std::string::npos) << hostOutput;
    EXPECT_NE(hostOutput.find("Sent host registration to master server, registering a non-NAT assisted game as\n"
                              " \"First host\", 1, 5, not password protected, \"the first\""), std::string::npos) << hostOutput;

    // The player: queries the type and quits once the list is there.
    TempFolder home;
    std::ofstream(home / "query.txt") << "0 start-assembly MirelTestScripts.dll\n"
                                      << "1 query-hosts Mirel test type\n"
                                      << "1 watch-hosts\n";
    const DrivenRun run = DrivePlayer(bundle, home, "query", "", options + " -frames 20000", "MIREL_TEST_SCRIPT=" + (home / "query.txt"));
    host.Stop(SIGKILL);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_EQ(run.Lines("[master]"), std::vector<std::string> {"[master] event 4"}) << run.log;
    const std::string expected = "host 'First host' port " + std::to_string(hostPort) + " players 1 limit 5 ip 10.9.8.7";
    EXPECT_EQ(CountOf(run.run.output, expected), 1) << run.run.output;
    EXPECT_NE(master.Process().Output().find("query Mirel test type"), std::string::npos) << master.Process().Output();
}
}
