#pragma once
// Cases run through a controller probe over the shared transport to a game-server peer of this
// process (tools/gamepeer), each case ended by a separator frame the probe sends: the frames the
// peer received between the separators are that case's.
//
//   std::vector<std::vector<std::string>> frames;
//   if (!RunPeerCases(probe, kSeparator, cases.size(), [&] { /* one probe call per case */ }, frames))
//       return;
//   // frames[i]: the i-th case's frames, "command: hex body" ("command:" for an empty body)
#include "tests/Game/GameTestModule.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace peer_cases
{
    template <typename RunCases>
    void RunPeerCasesOrFail(MonoClass* probe, int8_t separator, size_t separators, RunCases& runCases, std::vector<std::vector<std::string>>& groups)
    {
        gamepeer::Peer peer({});
        ASSERT_TRUE(peer.Start());
        int port = peer.Port();
        CallStatic(probe, "Connect", {&port});
        runCases();
        const bool all = peer.WaitFor([separator, separators](const gamepeer::Record& r) {
            size_t seen = 0;
            for (const gamepeer::Record::Received& received : r.frames)
                seen += received.frame.command == separator;
            return seen == separators;
        });
        CallStatic(probe, "Disconnect", {});
        ASSERT_TRUE(all) << "not every separator arrived";
        const std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].command, gamepeer::kKeyCommand);
        size_t at = 1;
        for (size_t i = 0; i < separators; ++i)
        {
            std::vector<std::string> got;
            for (; at < frames.size() && frames[at].command != separator; ++at)
                got.push_back(std::to_string(frames[at].command) + ":" + (frames[at].body.empty() ? "" : " " + gamepeer::Hex(frames[at].body)));
            ++at;
            groups.push_back(got);
        }
    }
}

// Connects the probe to a fresh peer, runs the cases' probe calls (runCases), waits for that many
// separator frames and disconnects; groups gets, per separator, the frames the peer received on
// the connection after its key frame and before that separator. False (with the failure
// reported) when the peer did not start or not every separator arrived.
template <typename RunCases>
bool RunPeerCases(MonoClass* probe, int8_t separator, size_t separators, RunCases runCases, std::vector<std::vector<std::string>>& groups)
{
    groups.clear();
    peer_cases::RunPeerCasesOrFail(probe, separator, separators, runCases, groups);
    return groups.size() == separators;
}

