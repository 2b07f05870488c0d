// A visit to a house room in the real player, with the local game-server peer (mirel-gamepeer,
// a process of its own). The game's behaviour (GameTests.PlayerRoomBehaviour) asks for the
// house info (-67 with 0) with the player's own room pending; the peer answers with the tile set
// id (-67 mode 0), the tile set when it is asked for (-73: a sheet of four frames of one colour
// each) and the room (-65: walls along the top, floor below, one door cell in the bottom row,
// showing the sheet's last frame). The camera stays centred on the room, which is narrower than
// the screen; the screenshot shows each cell's frame through the map camera and zoom, the door
// with the floor's paint; stepping onto the door sends 50 with 21, 0.
// A second run on the same home finds the tile set in storage and asks for no tile set.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const char* const kRoomHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerRoomBehaviour";
// The sheet's frames at display scale 2 (48 x 48 each): floor, second floor, wall, door.
const uint32_t kRoomFrames[4] = {0xC08040, 0x40C080, 0x4040C0, 0xE020E0};
const int kRoomWidth = 6, kRoomHeight = 4, kRoomThreshold = 2, kRoomTileSet = 7, kRoomOwner = 77;

std::vector<uint8_t> RoomSheet()
{
    EncodedImages::PNGDescription png;
    png.width = 48;
    png.height = 48 * 4;
    png.colorType = 2;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
        {
            const uint32_t rgb = kRoomFrames[y / 48];
            png.rows.push_back(static_cast<uint8_t>(rgb >> 16));
            png.rows.push_back(static_cast<uint8_t>(rgb >> 8));
            png.rows.push_back(static_cast<uint8_t>(rgb));
        }
    return EncodedImages::WritePNG(png);
}

// Row 0 walls (2), rows 1 to 3 floor alternating 0 and 1, the bottom cell of column 2 the door
// (the last frame, 3).
std::vector<int> RoomPaints()
{
    std::vector<int> paints;
    for (int row = 0; row < kRoomHeight; ++row)
        for (int column = 0; column < kRoomWidth; ++column)
            paints.push_back(row == 0 ? 2 : row == kRoomHeight - 1 && column == 2 ? 3 : (row + column) % 2);
    return paints;
}

std::string RoomHex(const std::vector<uint8_t>& body) { return gamepeer::Hex(body); }

uint32_t RoomPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool RoomNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4)
            return false;
    return true;
}
}

TEST(PlayerGameRoomTest, AVisitEntersTheRoomShowsItsTilesLeavesByTheDoorAndKeepsTheTileSet)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kRoomHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::vector<uint8_t> sheet = RoomSheet();
    ASSERT_FALSE(sheet.empty());

    // -67 mode 0: house 1, tile set 7. -73: the threshold and the sheet. -65: kind 1, the owner,
    // the cells (one byte each), the width, no items, no characters.
    gamepeer::Body houseInfo;
    houseInfo.Byte(0).Short(kRoomTileSet).Byte(1);
    gamepeer::Body tileSet;
    tileSet.Short(kRoomThreshold).Int(static_cast<int32_t>(sheet.size()));
    std::vector<uint8_t> tileSetBody = tileSet.Take();
    tileSetBody.insert(tileSetBody.end(), sheet.begin(), sheet.end());
    gamepeer::Body room;
    room.Byte(1).Int(kRoomOwner).Short(kRoomWidth * kRoomHeight);
    for (int paint : RoomPaints())
        room.Byte(paint);
    room.Byte(kRoomWidth).Short(0).Short(0);
    const std::string script = home / "room.txt";
    std::ofstream(script) << "on -67 send -67 " << RoomHex(houseInfo.Take()) << "\n"
                          << "on -73 send -73 " << RoomHex(tileSetBody) << "\n"
                          << "on -65 send -65 " << RoomHex(room.Take()) << "\n";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();
    const std::string options = "-server 127.0.0.1:" + std::to_string(port) + " -frames 400 -fixed-step 0.0166667";
    const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path();

    const DrivenRun first = DrivePlayer(bundle, home, "room1", "", options, environment);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;
    const std::vector<std::string> shotLine = first.Lines("[room] screenshot camera ");
    ASSERT_EQ(shotLine.size(), 1u) << first.log << peer.Output();
    int width = 0, height = 0, entranceX = 0, entranceY = 0, tileSetId = 0, threshold = 0, unit = 0, cameraX = 0, cameraY = 0, top = 0;
    ASSERT_EQ(std::sscanf(shotLine[0].c_str() + shotLine[0].find("[room]"), "[room] screenshot camera %d %d", &cameraX, &cameraY), 2) << shotLine[0];
    float zoom = 0;
    const std::vector<std::string> entered = first.Lines("[room] entered: ");
    ASSERT_EQ(entered.size(), 1u) << first.log;
    ASSERT_EQ(std::sscanf(entered[0].c_str() + entered[0].find("[room]"),
                          "[room] entered: size %d %d entrance %d %d tile set %d threshold %d unit %d zoom %f top %d", &width, &height,
                          &entranceX, &entranceY, &tileSetId, &threshold, &unit, &zoom, &top),
              9)
        << entered[0];
    EXPECT_EQ(width, kRoomWidth);
    EXPECT_EQ(height, kRoomHeight);
    EXPECT_EQ(tileSetId, kRoomTileSet);
    EXPECT_EQ(threshold, kRoomThreshold);
    // One door at column 2: x = 48 + 24 / 2, y = H x 24 - 30.
    EXPECT_EQ(entranceX, 60);
    EXPECT_EQ(entranceY, kRoomHeight * 24 - 30);
    EXPECT_EQ(unit, 2);
    ASSERT_GT(zoom, 0.f);

    // The room is narrower than the screen: the camera is centred on it and stays put, frame
    // after frame, where the screenshot is taken.
    const std::vector<std::string> still = first.Lines("[room] camera ");
    ASSERT_EQ(still.size(), 5u) << first.log;
    for (const std::string& line : still)
    {
        int x = 0, y = 0, screenWidth = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("[room]"), "[room] camera %d %d screen %d", &x, &y, &screenWidth), 3) << line;
        const int mapWidth = kRoomWidth * static_cast<int>(24 * unit * zoom);
        ASSERT_GT(screenWidth, mapWidth);
        EXPECT_EQ(x, -((screenWidth - mapWidth) / 2)) << line;
        EXPECT_EQ(x, cameraX) << line;
        EXPECT_EQ(y, cameraY) << line;
    }

    // The requests: -67 with 0, -73 (no body), -65 with the owner, and leaving: 50 with 21, 0.
    const std::string out = peer.Output();
    EXPECT_NE(out.find("frame -67 (1 bytes): 00"), std::string::npos) << out;
    EXPECT_NE(out.find("frame -73 (0 bytes)"), std::string::npos) << out;
    EXPECT_NE(out.find("frame -65 (4 bytes): 00 00 00 4D"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 50 (6 bytes): 15 00"), std::string::npos) << out;
    EXPECT_EQ(first.Lines("[room] door 48 72 left True").size(), 1u) << first.log;

    // The screenshot: each sampled cell shows its frame, the door cell the floor paint above it.
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/room.png");
    ASSERT_TRUE(shot.ok) << first.log;
    const std::vector<int> paints = RoomPaints();
    const struct
    {
        const char* name;
        int column, row, dx, dy;  // a point of the cell, map pixels from its top left
        int frame;
    } samples[] = {
        {"a wall cell", 0, 0, 12, 12, 2},
        {"another wall cell", 4, 0, 12, 12, 2},
        {"a floor cell", 1, 1, 12, 12, 0},
        {"the next floor cell", 2, 1, 12, 12, 1},
        {"a floor cell of row 2", 4, 2, 12, 12, 0},
        {"the door's bottom left: the paint of the cell above", 2, 3, 3, 21, paints[2 * kRoomWidth + 2]},
    };
    for (const auto& s : samples)
    {
        SCOPED_TRACE(s.name);
        const int mapX = (s.column * 24 + s.dx) * unit, mapY = (s.row * 24 + s.dy) * unit;
        const int x = static_cast<int>((mapX - cameraX) * zoom), y = static_cast<int>((mapY - cameraY) * zoom) + top;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < shot.width && y < shot.height) << x << " " << y;
        EXPECT_TRUE(RoomNear(RoomPixel(shot, x, y), kRoomFrames[s.frame])) << std::hex << RoomPixel(shot, x, y) << " at " << std::dec << x << " " << y << " (" << shotLine[0] << ")";
    }

    // Second run, started again: the stored tile set serves; no -73 goes out.
    const size_t before = peer.Output().size();
    const DrivenRun second = DrivePlayer(bundle, home, "room2", "", options, environment);
    ASSERT_EQ(second.run.exitCode, 0) << second.run.output << second.log;
    EXPECT_EQ(second.Lines("[room] entered: ").size(), 1u) << second.log;
    const std::string again = peer.Output().substr(before);
    EXPECT_NE(again.find("frame -65 (4 bytes): 00 00 00 4D"), std::string::npos) << again;
    EXPECT_EQ(again.find("frame -73"), std::string::npos) << again;
}

// The owner furnishes the room (GameTests.PlayerRoomEditBehaviour): the same visit, then a stool
// (catalog id 900) bought on cell (4, 2) goes out as -74 and the peer's -74 reply puts it in the
// room; in move mode the pointer picks it up, drags it one cell down and drops it, which goes out
// as -71 from (4, 2) to (4, 3); the owner then leaves by the door (50 with 21, 0).
TEST(PlayerGameRoomTest, TheOwnerBuysAnItemMovesItWithThePointerAndLeaves)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerRoomEditBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::vector<uint8_t> sheet = RoomSheet();
    ASSERT_FALSE(sheet.empty());

    gamepeer::Body houseInfo;
    houseInfo.Byte(0).Short(kRoomTileSet).Byte(1);
    gamepeer::Body tileSet;
    tileSet.Short(kRoomThreshold).Int(static_cast<int32_t>(sheet.size()));
    std::vector<uint8_t> tileSetBody = tileSet.Take();
    tileSetBody.insert(tileSetBody.end(), sheet.begin(), sheet.end());
    gamepeer::Body room;
    room.Byte(1).Int(kRoomOwner).Short(kRoomWidth * kRoomHeight);
    for (int paint : RoomPaints())
        room.Byte(paint);
    room.Byte(kRoomWidth).Short(0).Short(0);
    // -74 reply: the catalog id and the cell the server put the item on.
    gamepeer::Body added;
    added.Short(900).Byte(4).Byte(2);
    const std::string script = home / "room.txt";
    std::ofstream(script) << "on -67 send -67 " << RoomHex(houseInfo.Take()) << "\n"
                          << "on -73 send -73 " << RoomHex(tileSetBody) << "\n"
                          << "on -65 send -65 " << RoomHex(room.Take()) << "\n"
                          << "on -74 send -74 " << RoomHex(added.Take()) << "\n";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();
    const std::string options = "-server 127.0.0.1:" + std::to_string(port) + " -frames 600 -fixed-step 0.0166667";
    const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path();

    const DrivenRun run = DrivePlayer(bundle, home, "edit", "", options, environment);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_TRUE(run.Lines("[edit] gave up").empty()) << run.log << peer.Output();

    // What the owner's screen saw at each step.
    const struct
    {
        const char* name;
        const char* line;
    } steps[] = {
        {"the purchase from placing mode on a free cell", "[edit] bought, blocked 0 placing False editing False"},
        {"the server's -74 puts the item on its cell, taken by kind 1", "[edit] added 900 at 96,48 code 79"},
        {"move mode", "[edit] moving True editing True"},
        {"the tap picks the item up from its cell", "[edit] picked 0 saved 4,2"},
        {"the drag carries it one cell down", "[edit] carried to 96,72"},
        {"the tap drops it on the new cell, which it takes", "[edit] dropped at 96,72 selected -1 code 79"},
        {"moving ends and the door lets the owner out", "[edit] ended moving False editing False left True"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(run.Lines(s.line).size(), 1u) << run.log;
    }

    // The peer saw the purchase (id 900, cell 4, 2, currency 1), the move (id, from 4, 2 to
    // 4, 3, not mirrored) and the leaving, in that order.
    const std::string out = peer.Output();
    const size_t bought = out.find("frame -74 (5 bytes): 03 84 04 02 01");
    const size_t moved = out.find("frame -71 (7 bytes): 03 84 04 02 04 03 00");
    const size_t left = out.find("frame 50 (6 bytes): 15 00");
    ASSERT_NE(bought, std::string::npos) << out;
    ASSERT_NE(moved, std::string::npos) << out;
    ASSERT_NE(left, std::string::npos) << out;
    EXPECT_LT(bought, moved);
    EXPECT_LT(moved, left);
}
