// The game service's stand-in: requests meet the answers queued for their kind, in order.
#include "Platform/GameKit/GameKitService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The service is one shared object reached through Get(), so the fixture resets it before and
// after each test; the request counts and the empty player checked below rely on that fresh start.
// Tests queue answers and pass callbacks to Request in either order, then compare what the
// callbacks received with the service's own counts and player.
class GameKitServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { GameKitService::Get().Reset(); }
    void TearDown() override { GameKitService::Get().Reset(); }
};

// Fields other than these two keep their defaults; a test that needs player data fills it in
// afterwards.
GKAnswer Answer(bool success, const std::string& title = "")
{
    GKAnswer answer;
    answer.success = success;
    answer.title = title;
    return answer;
}
}

TEST_F(GameKitServiceTest, AnswersMeetRequestsInOrder_WhicheverComesFirst)
{
    GameKitService& service = GameKitService::Get();
    std::vector<std::string> seen;
    auto record = [&](const GKAnswer& answer) { seen.push_back(answer.title); };

    service.QueueAnswer(GKRequestKind::LoadScores, Answer(true, "early"));
    service.Request(GKRequestKind::LoadScores, {}, record);               // answered at once
    service.Request(GKRequestKind::LoadScores, {}, record);               // waits
    service.Request(GKRequestKind::LoadScores, {}, record);               // waits
    EXPECT_EQ(seen, std::vector<std::string>{"early"});
    EXPECT_EQ(service.WaitingRequests(GKRequestKind::LoadScores), 2);
    // Two LoadScores requests are waiting here, yet an answer of another kind must complete
    // neither, so seen stays at one entry.
    service.QueueAnswer(GKRequestKind::ReportScore, Answer(true, "other kind"));
    EXPECT_EQ(seen.size(), 1u);
    service.QueueAnswer(GKRequestKind::LoadScores, Answer(true, "second"));
    // A failed answer uses up a waiting request just as a successful one does: the waiting count
    // goes from 2 to 0.
    service.QueueAnswer(GKRequestKind::LoadScores, Answer(false, "third"));
    EXPECT_EQ(seen, (std::vector<std::string>{"early", "second", "third"}));
    EXPECT_EQ(service.RequestCount(GKRequestKind::LoadScores), 3);
    EXPECT_EQ(service.WaitingRequests(GKRequestKind::LoadScores), 0);
}

TEST_F(GameKitServiceTest, SuccessfulAuthenticationSignsThePlayerIn_AFailureDoesNot)
{
    GameKitService& service = GameKitService::Get();
    GKAnswer failed = Answer(false);
    // The alias is set so that a service copying player data without checking success would fail
    // the test.
    failed.localPlayer.alias = "nobody";
    service.QueueAnswer(GKRequestKind::Authenticate, failed);
    service.Request(GKRequestKind::Authenticate, {}, [](const GKAnswer&) {});
    EXPECT_FALSE(service.LocalPlayer().authenticated);
    EXPECT_EQ(service.LocalPlayer().alias, "");

    // Nothing sets authenticated on this answer; the test expects it to follow from success.
    GKAnswer signedIn = Answer(true);
    signedIn.localPlayer.alias = "Ana";
    signedIn.localPlayer.playerID = "G:1";
    signedIn.localPlayer.underage = true;
    service.QueueAnswer(GKRequestKind::Authenticate, signedIn);
    service.Request(GKRequestKind::Authenticate, {}, [](const GKAnswer&) {});
    const GKLocalPlayerInfo player = service.LocalPlayer();
    EXPECT_TRUE(player.authenticated);
    EXPECT_TRUE(player.underage);
    EXPECT_EQ(player.alias, "Ana");
    EXPECT_EQ(player.playerID, "G:1");
}
