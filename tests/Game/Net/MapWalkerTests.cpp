// The map walker (MapWalker, C#): the move test against the world's tiles, the slide along an
// obstacle and the speech bubble's update, on small tile maps of the tests' own (WalkerProbe).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// Drives the C# walker by calling static methods of a probe class through Mono. A test lays out
// tiles, places the walker, then makes a move whose outcome comes back as one text holding the
// verdict, velocity, target and state, so a single comparison covers them all. Tiles, player state
// and walker live on the managed side between calls, which is why the fixture resets the probe
// before each test and each table row places the walker again.
MonoClass* WProbe() { return ProbeClass("WalkerProbe"); }

std::string WText(MonoObject* value)
{
    if (!value)
        return "";
    // The returned buffer belongs to the caller, so it is copied into the string and then released
    // with mono_free.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

void WMap(int width, const std::vector<int8_t>& tiles)
{
    // Tiles are listed row by row, width to a row. The int goes in by address, the array as the
    // object itself.
    CallStatic(WProbe(), "SetMap", {&width, NewSByteArray(tiles)});
}

void WPlayer(int state) { CallStatic(WProbe(), "SetPlayerState", {&state}); }

void WPlace(int state, int mode, int x, int y, int tx, int ty, int vx, int vy)
{
    CallStatic(WProbe(), "Place", {&state, &mode, &x, &y, &tx, &ty, &vx, &vy});
}

std::string WMove(const char* method, int dx, int dy) { return WText(CallStatic(WProbe(), method, {&dx, &dy})); }

// The position reports (54) the map screen sent since the last call.
size_t PositionsSent()
{
    size_t n = 0;
    // Only a request that starts with "54(" counts; the bracket keeps a longer number such as 540
    // out.
    for (const std::string& request : StringArray(CallStatic(ProbeClass("ScreenRequests"), "Sent", {})))
        n += request.rfind("54(", 0) == 0;
    return n;
}

const int kNoPlayer = 99;

class MapWalkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before any probe method can be called.
        EnsureGameTestRuntime();
        CallStatic(WProbe(), "Reset", {});
    }
};
}

TEST_F(MapWalkerTest, AFreshWalkerStandsWithItsDefaults)
{
    EXPECT_EQ(WText(CallStatic(WProbe(), "Fresh", {})), "name '' vmax 7 speed 4 facing 2 state 0");
}

// Five by five tiles; the walker mostly on (60, 60), the middle of the floor row.
TEST_F(MapWalkerTest, TheMoveTestSetsTheVelocityFromTheTileAhead)
{
    // Tiles are 24 pixels wide, so (60, 60) lies in column 2, row 2. A move of (24, 24) tests (84,
    // 84), which is column 3, row 3: the 79.
    WMap(5, {0, 0, 0, 0, 0,       //
             0, 80, 90, 0, 0,     // a floor tile and an occupied seat
             80, 80, 80, 80, 80,  //
             0, 0, 51, 79, 0,     // walkable, a seat
             0, 0, 0, 0, 0});
    const struct
    {
        const char* name;
        int state, mode, x, y, tx, ty, player, dx, dy;
        std::string expected;
    } cases[] = {
        {"in the air: stopped, the floor ahead not asked", 10, 0, 60, 60, 60, 60, 0, 24, 0, "blocked v 0,0 target 60,60 state 10"},
        {"seated", 2, 0, 60, 60, 60, 60, 0, 24, 0, "blocked v 0,0 target 60,60 state 2"},
        {"seated variant", 4, 0, 60, 60, 60, 60, 0, 24, 0, "blocked v 0,0 target 60,60 state 4"},
        {"inactive", -1, 0, 60, 60, 60, 60, 0, 24, 0, "blocked v 0,0 target 60,60 state -1"},
        {"dy 5 on the floor keeps velocityX", 0, 0, 60, 60, 60, 60, 0, 0, 5, "free v 3,4 target 60,60 state 1"},
        {"left onto floor keeps velocityY", 0, 0, 60, 60, 60, 60, 0, -24, 0, "free v -4,9 target 60,60 state 1"},
        {"down onto a walkable tile", 1, 0, 60, 60, 60, 60, 0, 0, 24, "free v 3,4 target 60,60 state 1"},
        {"up onto an occupied seat", 0, 0, 60, 60, 60, 60, 0, 0, -24, "blocked v 0,0 target 60,60 state 1"},
        {"onto a seat by keys", 0, 0, 60, 60, 60, 60, 0, 24, 24, "blocked v 0,0 target 60,60 state 1"},
        {"onto a seat on a tapped path", 0, 0, 60, 60, 60, 60, -5, 24, 24, "free v 4,4 target 60,60 state 1"},
        {"onto a seat, no player", 0, 0, 60, 60, 60, 60, kNoPlayer, 24, 24, "blocked v 0,0 target 60,60 state 1"},
        {"walk mode 2 tests from the target", 0, 2, 60, 60, 12, 12, 0, -24, 0, "blocked v 0,0 target 12,12 state 1"},
        {"walk mode 2, the target on the floor", 0, 2, 12, 12, 60, 60, 0, 24, 0, "free v 4,9 target 60,60 state 1"},
        {"past the right edge", 0, 0, 108, 60, 108, 60, 0, 24, 0, "blocked v 0,0 target 108,60 state 1"},
        {"above the map", 0, 0, 60, 12, 60, 12, 0, 0, -40, "blocked v 0,0 target 60,12 state 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WPlayer(c.player);
        // The velocity starts at (3, 9), so the result shows which axis was kept: a free move left
        // gives -4,9, a free move down 3,4, and a refusal clears both.
        WPlace(c.state, c.mode, c.x, c.y, c.tx, c.ty, 3, 9);
        EXPECT_EQ(WMove("CanMove", c.dx, c.dy), c.expected);
    }
}

TEST_F(MapWalkerTest, WithoutAMapEveryMoveIsBlocked)
{
    // No tiles are set here, so the test relies on the fixture's Reset. With the previous test's
    // map still loaded, this same move would be free.
    WPlace(0, 0, 60, 60, 60, 60, 3, 9);
    EXPECT_EQ(WMove("CanMove", 0, 5), "blocked v 0,0 target 60,60 state 1");
}

TEST_F(MapWalkerTest, TheSlideGoesAroundAnObstacleOverTwoFloorTiles)
{
    // From (60, 36) columns 1 and 0 are floor and column 3 is not, so a blocked vertical move
    // slides left. From (36, 84) columns 2 and 3 are floor and column 0 is not, so it slides
    // right.
    WMap(5, {0, 0, 0, 0, 0,      //
             80, 80, 80, 0, 0,   //
             0, 0, 0, 0, 0,      //
             0, 0, 80, 80, 0,    //
             0, 0, 0, 0, 0});
    const struct
    {
        const char* name;
        int state, mode, x, y, tx, ty, dx, dy;
        // A slide writes the target on the blocked axis only and puts the speed on the other one.
        // The vertical rows start with target y 99 so that the write shows.
        std::string expected;
    } cases[] = {
        {"right: 7 pixels ahead, down is open", 0, 0, 60, 60, 0, 0, 5, 0, "slide v 0,4 target 67,0 state 0"},
        {"left: 7 pixels back, up is open", 1, 0, 60, 60, 0, 0, -5, 0, "slide v 0,-4 target 53,0 state 1"},
        {"walk mode 1 slides from the position", 0, 1, 60, 60, 0, 0, 5, 0, "slide v 0,-4 target 60,0 state 0"},
        {"vertical: left is open", 0, 0, 60, 36, 0, 99, 0, 5, "slide v -4,0 target 0,36 state 0"},
        {"vertical: right is open", 0, 1, 36, 84, 0, 99, 0, -5, "slide v 4,0 target 0,84 state 0"},
        {"closed on both sides", 0, 1, 60, 60, 0, 0, 0, 5, "none v 0,0 target 0,0 state 0"},
        {"no move at all", 0, 0, 60, 60, 0, 0, 0, 0, "none v 0,0 target 0,0 state 0"},
        {"seated", 2, 0, 60, 60, 0, 0, 5, 0, "none v 0,0 target 0,0 state 2"},
        {"in the air", 10, 0, 60, 60, 0, 0, 5, 0, "none v 0,0 target 0,0 state 10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WPlace(c.state, c.mode, c.x, c.y, c.tx, c.ty, 0, 0);
        WPlayer(0);
        int mode = 9;
        // Installed anew for each row, before the move, so that the count below covers this move
        // alone.
        CallStatic(ProbeClass("ScreenRequests"), "Install", {&mode});
        std::string result = WMove("TryMove", c.dx, c.dy);
        EXPECT_EQ(result, c.expected);
        // Each slide sends the player's position once; a refusal sends nothing.
        EXPECT_EQ(PositionsSent(), result.rfind("slide", 0) == 0 ? 1u : 0u);
        CallStatic(ProbeClass("ScreenRequests"), "Remove", {});
    }
}

TEST_F(MapWalkerTest, TheUpdateMovesTheBubbleAboveAndDropsItOnceExpired)
{
    const struct
    {
        // The count drops by one before the test for expiry: 3 leaves 2, while 1 reaches 0 and the
        // bubble goes. A lifetime of -1 is not counted down and stays. A kept bubble sits 45
        // pixels above the walker's y of 60.
        int lifetime;
        std::string expected;
    } cases[] = {
        {1, "dropped"},
        {0, "dropped"},
        {3, "kept 2 at 60,15"},
        {-1, "kept -1 at 60,15"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lifetime);
        WPlace(0, 0, 60, 60, 60, 60, 0, 0);
        EXPECT_EQ(WText(CallStatic(WProbe(), "UpdateWithBubble", {const_cast<int*>(&c.lifetime)})), c.expected);
    }
}
