// The room screen (GameScreenAlt) and its actions on the host level's controller (probe
// RoomProbe): entering a room from the server's description (codes, doors, entrance, unplaced
// items), the tile set kept in local storage, the panels, chat, the way out and the actions of
// the room's menus, with bad input refused. Requests go over the shared transport to the
// game-server peer (tools/gamepeer) in this process and are compared byte for byte, case by
// case (the probe ends every case with a separator frame).
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <functional>
#include <string>
#include <vector>

namespace RoomCases
{
using RoomTest = HostLevelTest;

const int8_t kRoomSeparator = 127;

MonoClass* Room() { return ProbeClass("RoomProbe"); }

MonoArray* RoomInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

MonoArray* RoomShorts(const std::vector<int16_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int16_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int16_t, i, values[i]);
    return array;
}

std::string RoomText(MonoObject* result)
{
    if (!result)
        return "<null>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

// A tile image of `frames` frames of 24 x 24 (one column), as the server sends it.
std::vector<uint8_t> TileImage(int frames)
{
    EncodedImages::PNGDescription description;
    description.width = 24;
    description.height = 24 * frames;
    description.rows = EncodedImages::PatternRows8(24, 24 * frames, 3);
    return EncodedImages::WritePNG(description);
}

// One case: a call of the probe (returning its text), the frames the peer must receive
// ("command: hex body") and the probe's text.
struct RoomCase
{
    std::string name;
    std::function<MonoObject*(std::string*)> call;
    std::vector<std::string> frames;
    std::string outcome;
    // Error lines the case must log (the bad input's one clear line).
    size_t errors = 0;
};

size_t RoomErrors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// Runs the cases over one connection to a fresh peer.
void RunRoomCases(const std::vector<RoomCase>& cases)
{
    gamepeer::Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(Room(), "Connect", {&port});
    std::vector<std::string> outcomes;
    std::vector<size_t> errors;
    for (const RoomCase& c : cases)
    {
        std::string raised;
        LogCapture log;
        outcomes.push_back(RoomText(c.call(&raised)));
        errors.push_back(RoomErrors(log));
        EXPECT_EQ(raised, "") << c.name;
    }
    const size_t separators = cases.size();
    const bool all = peer.WaitFor([separators](const gamepeer::Record& r) {
        size_t seen = 0;
        for (const gamepeer::Record::Received& received : r.frames)
            seen += received.frame.command == kRoomSeparator;
        return seen == separators;
    });
    CallStatic(Room(), "Disconnect", {});
    ASSERT_TRUE(all) << "not every separator arrived";
    const std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].command, gamepeer::kKeyCommand);
    size_t at = 1;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        std::vector<std::string> got;
        for (; at < frames.size() && frames[at].command != kRoomSeparator; ++at)
            got.push_back(std::to_string(frames[at].command) + ":" + (frames[at].body.empty() ? "" : " " + gamepeer::Hex(frames[at].body)));
        ++at;
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
        EXPECT_EQ(errors[i], cases[i].errors);
    }
}

// Enter with a held tile set of `frames` frames (0: none) and the wall threshold.
std::function<MonoObject*(std::string*)> EnterCall(int frames, int threshold, std::vector<int16_t> grid, int width,
                                                   std::vector<int> items = {}, std::vector<int> catalog = {})
{
    return [=](std::string* raised) {
        MonoArray* image = NewByteArray(frames > 0 ? TileImage(frames) : std::vector<uint8_t>());
        int t = threshold, w = width;
        return CallStatic(Room(), "Enter", {image, &t, RoomShorts(grid), &w, RoomInts(items), RoomInts(catalog)}, raised);
    };
}
}

using namespace RoomCases;

// Codes 80 below the threshold, 88 at or above it; a bottom cell showing the last frame of the
// tile set is a door (21) with the paint of the cell above; the entrance is centred on the doors
// (x = first door x + door count x 24 / 2) at y = H x 24 - 30, x = -1 without a door. Unplaced
// items take the first free floor cell (each reported with -71), or the previous position when
// none is left; items beside a wall sort one pixel lower with their home y unchanged. The
// player's position goes out (54: x, y, facing 2) once the room is built.
TEST_F(RoomTest, EnteringBuildsTheGridDoorsEntranceAndPlacesItems)
{
    // 3 x 3: a wall row (paint 5), a floor row (1), a bottom row; 4 frames (last frame 3).
    RunRoomCases({
        {"no door: x = -1", EnterCall(4, 5, {5, 5, 5, 1, 1, 1, 1, 1, 1}, 3),
         {"54: FF FF 00 2A 02"},
         "size 3x3 | codes 88 88 88 80 80 80 80 80 80 | paints 5 5 5 1 1 1 1 1 1 | entrance -1,42 | player -1,42 | items  | current GameScreenAlt"},
        {"one door in the bottom row keeps the paint above", EnterCall(4, 5, {5, 5, 5, 1, 2, 1, 1, 3, 1}, 3),
         {"54: 00 24 00 2A 02"},
         "size 3x3 | codes 88 88 88 80 80 80 80 21 80 | paints 5 5 5 1 2 1 1 2 1 | entrance 36,42 | player 36,42 | items  | current GameScreenAlt"},
        {"two adjacent doors: x = first door x + 24", EnterCall(4, 5, {5, 5, 5, 1, 1, 1, 3, 3, 1}, 3),
         {"54: 00 18 00 2A 02"},
         "size 3x3 | codes 88 88 88 80 80 80 21 21 80 | paints 5 5 5 1 1 1 1 1 1 | entrance 24,42 | player 24,42 | items  | current GameScreenAlt"},
        {"the last frame above the bottom row is no door", EnterCall(4, 3, {3, 3, 1, 1}, 2),
         {"54: FF FF 00 12 02"},
         "size 2x2 | codes 88 88 80 80 | paints 3 3 1 1 | entrance -1,18 | player -1,18 | items  | current GameScreenAlt"},
        {"two unplaced items and one free cell: both at that cell, each reported",
         EnterCall(4, 5, {5, 5, 5, 5, 1, 5}, 3, {200, 0, 0, 0, 201, 0, 0, 2}, {200, 2, 1, 201, 1, 1}),
         {"-71: 00 C8 00 00 01 01 00", "-71: 00 C9 00 00 01 01 02", "54: FF FF 00 12 02"},
         "size 3x2 | codes 88 88 88 88 79 88 | paints 5 5 5 5 1 5 | entrance -1,18 | player -1,18 | items 200@24,25 home 24,24 mirror 0; 201@24,25 home 24,24 mirror 2 | current GameScreenAlt"},
        {"no free cell: the unplaced item stays at 0, 0 and is still reported",
         EnterCall(4, 5, {5, 5, 5, 5}, 2, {200, 0, 0, 0}, {200, 1, 1}),
         {"-71: 00 C8 00 00 00 00 00", "54: FF FF 00 12 02"},
         "size 2x2 | codes 79 88 88 88 | paints 5 5 5 5 | entrance -1,18 | player -1,18 | items 200@0,0 home 0,0 mirror 0 | current GameScreenAlt"},
        {"a placed floor item beside a wall: y + 1, home unchanged; a wall item is never beside a wall",
         EnterCall(4, 5, {5, 5, 1, 1}, 2, {200, 0, 1, 0, 201, 1, 1, 0}, {200, 2, 1, 201, 0, 2}),
         {"54: FF FF 00 12 02"},
         "size 2x2 | codes 88 88 67 88 | paints 5 5 1 1 | entrance -1,18 | player -1,18 | items 200@0,25 home 0,24 mirror 0; 201@24,24 home 24,24 mirror 0 | current GameScreenAlt"},
        {"no tile set held: no door is found", EnterCall(0, 5, {5, 5, 1, 3}, 2),
         {"54: FF FF 00 12 02"},
         "size 2x2 | codes 88 88 80 80 | paints 5 5 1 3 | entrance -1,18 | player -1,18 | items  | current GameScreenAlt"},
    });
}

// The local player's companion comes into the room with the player: it stands at the entrance
// with it, at rest, instead of walking in from where the player stood on the map before.
TEST_F(RoomTest, TheCompanionEntersAtTheEntranceWithThePlayer)
{
    RunRoomCases({
        {"one door: the entrance 36, 42",
         [](std::string* raised) {
             MonoArray* image = NewByteArray(TileImage(4));
             int threshold = 5, width = 3;
             return CallStatic(Room(), "EnterWithCompanion", {image, &threshold, RoomShorts({5, 5, 5, 1, 2, 1, 1, 3, 1}), &width}, raised);
         },
         // The companion's record is asked for (-97, 32000) as the map load makes the figure.
         {"-97: 7D 00", "54: 00 24 00 2A 02"},
         "companion 36,42 target 36,42 player 36,42"},
    });
}

// A body whose cells are not width x height, or of width 0, is refused with one error line and
// leaves the room as it was (the 2 x 2 room of the first entry, all walls at threshold 0, kind 1,
// owner 7).
TEST_F(RoomTest, ARoomOfBrokenSizeIsRefusedAndTheRoomStays)
{
    const char* const kStays = "size 2x2 | codes 88 88 88 88 | paints 0 0 0 0 | entrance -1,18 | player -1,18 | items  | current GameScreenAlt | kind 1 owner 7";
    const struct
    {
        const char* name;
        std::vector<int16_t> grid;
        int width;
    } cases[] = {
        {"five cells of width 2", {0, 0, 0, 0, 0}, 2},
        {"width 0", {0, 0, 0, 0}, 0},
        {"no cells", {}, 2},
    };
    std::vector<RoomCase> rows;
    for (const auto& c : cases)
    {
        std::vector<int16_t> grid = c.grid;
        int width = c.width;
        rows.push_back({c.name, [grid, width](std::string* raised) {
                            int w = width;
                            return CallStatic(Room(), "EnterTwice", {RoomShorts(grid), &w}, raised);
                        },
                        {"54: FF FF 00 12 02"}, kStays, 1});
    }
    RunRoomCases(rows);
}

namespace RoomCases
{
// A stored record: 16-bit id, 16-bit threshold, then the image (big-endian).
std::vector<int8_t> TileRecord(int id, int threshold, const std::vector<uint8_t>& image)
{
    std::vector<int8_t> record = {static_cast<int8_t>(id >> 8), static_cast<int8_t>(id), static_cast<int8_t>(threshold >> 8),
                                  static_cast<int8_t>(threshold)};
    for (uint8_t b : image)
        record.push_back(static_cast<int8_t>(b));
    return record;
}

std::function<MonoObject*(std::string*)> HouseInfoCall(bool stored, std::vector<int8_t> record, int tileSetId, int pending)
{
    return [=](std::string* raised) {
        int id = tileSetId, owner = pending;
        return CallStatic(Room(), "HouseInfo", {stored ? NewSByteArray(record) : nullptr, &id, &owner}, raised);
    };
}
}

// The -67 mode-0 reply: a stored record of the same id sends the pending -65 at once; another
// id, no record, a record too short for its header or one whose image does not decode sends
// -73 and sets the wait flag, with one error line for a damaged record.
TEST_F(RoomTest, TheStoredTileSetSendsThePendingRoomOrTheTileSetIsAskedFor)
{
    const std::vector<uint8_t> image = TileImage(3);
    RunRoomCases({
        {"same id: the pending room at once", HouseInfoCall(true, TileRecord(9, 4, image), 9, 33), {"-65: 00 00 00 21"},
         "wait 0 | pending -1 | held 9 with image | threshold 4 | house 2"},
        {"same id, nothing pending: the wait flag", HouseInfoCall(true, TileRecord(9, 4, image), 9, -1), {},
         "wait 1 | pending -1 | held 9 with image | threshold 4 | house 2"},
        {"another id: -73", HouseInfoCall(true, TileRecord(8, 4, image), 9, 33), {"-73:"},
         "wait 1 | pending 33 | held 9 with image | threshold 4 | house 2"},
        {"no record: -73", HouseInfoCall(false, {}, 9, 33), {"-73:"}, "wait 1 | pending 33 | held 9 no image | threshold 0 | house 2"},
        {"a record of 3 bytes: -73", HouseInfoCall(true, {0, 9, 0}, 9, 33), {"-73:"},
         "wait 1 | pending 33 | held 9 no image | threshold 0 | house 2", 1},
        {"a record whose image does not decode: -73", HouseInfoCall(true, TileRecord(9, 4, {1, 2, 3, 4}), 9, 33), {"-73:"},
         "wait 1 | pending 33 | held 9 no image | threshold 0 | house 2", 1},
    });
}

// The -73 reply writes the whole record (id, threshold, image) and sends the pending room; a new
// room screen reads it back (as after a restart). An image that does not decode keeps nothing
// (a record stored before stays whole) and leaves the room pending, with one error line.
TEST_F(RoomTest, TheReceivedTileSetIsStoredWholeAndReadBack)
{
    const std::vector<uint8_t> image = TileImage(3);
    const std::vector<int8_t> older = TileRecord(8, 4, TileImage(2));
    const std::string size = std::to_string(image.size() + 4), olderSize = std::to_string(older.size());
    auto received = [](const std::vector<int8_t>* stored, std::vector<uint8_t> bytes) {
        return [=](std::string* raised) {
            int id = 300, threshold = 6, pending = 33;
            return CallStatic(Room(), "TileSetReceived", {stored ? NewSByteArray(*stored) : nullptr, &id, NewByteArray(bytes), &threshold, &pending},
                              raised);
        };
    };
    RunRoomCases({
        {"stored and read back", received(nullptr, image), {"-73:", "-65: 00 00 00 21"},
         "stored " + size + " bytes 01 2C 00 06 | threshold 6 | pending -1 | reloaded True id 300 threshold 6 image 24x72"},
        {"another tile set stored before is replaced whole", received(&older, image), {"-73:", "-65: 00 00 00 21"},
         "stored " + size + " bytes 01 2C 00 06 | threshold 6 | pending -1 | reloaded True id 300 threshold 6 image 24x72"},
        {"no image: nothing kept", received(nullptr, {1, 2, 3}), {"-73:"}, "stored none | threshold 0 | pending 33 | reloaded False", 1},
        {"no image: the record stored before stays whole", received(&older, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}), {"-73:"},
         "stored " + olderSize + " bytes 00 08 00 04 | threshold 4 | pending 33 | reloaded True id 8 threshold 4 image 24x48", 1},
    });
}

// The owner panel has the visitors entry only with more than one visible walker; the visitor
// panel lists the visible walkers but the local player, each with a VisitorAction; another
// player's room has no owner panel. The companions that follow the players are no visitors:
// they neither count nor get an entry (their VisitorAction would send no player's id).
TEST_F(RoomTest, TheOwnerPanelOffersVisitorsOnlyWithVisitors)
{
    auto panel = [](int owner, int visible, int hidden, bool companions = false) {
        return [=](std::string* raised) {
            int o = owner, v = visible, h = hidden;
            mono_bool c = companions;
            return CallStatic(Room(), "OwnerPanel", {&o, &v, &h, &c}, raised);
        };
    };
    RunRoomCases({
        {"one visible walker", panel(1, 1, 1), {}, "panel 3: Transfer=1, Edit=2, Room note=4 | visitors no panel"},
        {"two visible walkers", panel(1, 2, 0), {}, "panel 3: Transfer=1, Edit=2, Visitors=3, Room note=4 | visitors panel 0: v0=0 VisitorAction"},
        {"another owner's room", panel(5, 2, 0), {}, "no panel | visitors panel 0: v0=0 VisitorAction"},
        {"the owner alone with its companion", panel(1, 1, 0, true), {}, "panel 3: Transfer=1, Edit=2, Room note=4 | visitors no panel"},
        {"a visitor, both with companions", panel(1, 2, 0, true), {},
         "panel 3: Transfer=1, Edit=2, Visitors=3, Room note=4 | visitors panel 0: v0=0 VisitorAction"},
    });
}

// The door of another house shows its owners (the known players of that house number), of the
// player's own house or with no house the enter / visit panel; without known players they are
// asked for (-18).
TEST_F(RoomTest, TheDoorPanelOffersEnteringOrTheOwnersList)
{
    auto door = [](int house, int own, bool known, std::vector<int> players) {
        return [=](std::string* raised) {
            int h = house, o = own;
            return CallStatic(Room(), "DoorPanel", {&h, &o, known ? RoomInts(players) : nullptr}, raised);
        };
    };
    RunRoomCases({
        {"own house", door(2, 2, true, {}), {}, "panel 2: Enter my house=0 listener, Visit=1 listener | room kind 2"},
        {"no house", door(3, -1, true, {}), {}, "panel 2: Enter my house=0 listener, Visit=1 listener | room kind 3"},
        {"another house: its owners", door(3, 1, true, {5, 3, 6, 1, 7, 3}), {}, "no panel | owners list 5 7 row command 2 | room kind 3"},
        {"another house, no players known: -18", door(3, 1, false, {}), {"-18:"}, "no panel | room kind 3"},
    });
}

// Chat: blanks send nothing; 77 in game state 10, else 55. The door code 21 sends 50 with 21, 0
// (and the saved exit) and drops the transfer lists.
TEST_F(RoomTest, ChatAndLeavingByTheDoor)
{
    auto text = [](const char* t, int mode) {
        return [=](std::string* raised) {
            int m = mode;
            return CallStatic(Room(), "TextEntered", {NewString(t), &m}, raised);
        };
    };
    RunRoomCases({
        {"blanks", text("   ", 10), {}, "sent"},
        {"empty", text("", 8), {}, "sent"},
        {"state 10: 77", text("hi", 10), {"77: 00 02 68 69"}, "sent"},
        {"other state: 55", text("hi", 8), {"55: 00 02 68 69"}, "sent"},
        {"the door", [](std::string* raised) { return CallStatic(Room(), "LeaveByDoor", {}, raised); }, {"50: 15 00 00 03 00 04"}, "lists dropped, map sheet rebuilt"},
    });
}

// The actions: BuyItemAction sends -74 (id, x / 24, y / 24, currency) and reopens only the
// entries whose name contains the item's name; a refused DialogSubmitAction shows the map
// screen's form message of the check that failed last, keeps the dialog and sends nothing; RemoveItemAction sends -66 with the room handler installed; a
// PaintOptionCommand outside the tile sheet draws no frame.
TEST_F(RoomTest, TheRoomActionsSendTheirRequests)
{
    const std::vector<uint8_t> sheet = TileImage(3);
    auto buy = [](std::vector<std::string> names, int index, int currency, int x, int y) {
        return [=](std::string* raised) {
            int i = index, c = currency, cx = x, cy = y;
            return CallStatic(Room(), "Buy", {NewStringArray(names), &i, &c, &cx, &cy}, raised);
        };
    };
    auto dialog = [](const char* a, const char* b, const char* c) {
        return [=](std::string* raised) { return CallStatic(Room(), "DialogSubmit", {NewString(a), NewString(b), NewString(c)}, raised); };
    };
    auto paint = [sheet](int value) {
        return [=](std::string* raised) {
            int v = value;
            return CallStatic(Room(), "PaintOptionDraw", {NewByteArray(sheet), &v}, raised);
        };
    };
    RunRoomCases({
        {"buy with the first currency", buy({"seats/chair", "seats/big chair", "tables/desk"}, 0, 1, 50, 73), {"-74: 00 64 02 03 01"},
         "rows chair, big chair | close ReopenCategoriesAction"},
        {"buy with the second currency", buy({"seats/chair", "seats/big chair", "tables/desk"}, 2, 2, 24, 0), {"-74: 00 66 01 00 02"},
         "rows desk | close ReopenCategoriesAction"},
        {"the dialog accepted", dialog("bo", "pw", "pw"), {"-88: 01 00 02 62 6F 00 02 70 77"}, "dialog closed | message 'Please wait...'"},
        {"the first field empty: refused", dialog("", "pw", "pw"), {}, "dialog open | message 'Enter the current value.'"},
        {"the third field empty: refused", dialog("bo", "pw", ""), {}, "dialog open | message 'The two new values differ.'"},
        {"all empty: the last empty field", dialog("", "", ""), {}, "dialog open | message 'Repeat the new value.'"},
        {"the entries differ: refused", dialog("bo", "pw", "px"), {}, "dialog open | message 'The two new values differ.'"},
        {"the name is the code: refused", dialog("pw", "pw", "pw"), {}, "dialog open | message 'The new value is the current one.'"},
        {"remove", [](std::string* raised) {
             int id = 300, x = 2, y = 3, m = 2;
             return CallStatic(Room(), "RemoveItem", {&id, &x, &y, &m}, raised);
         },
         {"-66: 01 2C 02 03 02"}, "handler ScreenAltMessageHandler"},
        {"a paint inside the sheet", paint(2), {}, "region 0 48 24 24 0 11 21 3"},
        {"a paint past the sheet", paint(3), {}, "nothing"},
        {"a negative paint", paint(-1), {}, "nothing"},
    });
}

// A -66 reply removes the first item of that cell and id; one for no item removes nothing and
// logs one line; the map's handler takes over either way.
TEST_F(RoomTest, ARemovalReplyForNoItemRemovesNothing)
{
    auto removal = [](int id, int x, int y) {
        return [=](std::string* raised) {
            int i = id, tx = x, ty = y;
            return CallStatic(Room(), "RemovalReply", {RoomInts({200, 1, 0, 0, 201, 2, 1, 0}), RoomInts({200, 1, 1, 201, 2, 1}), &i, &tx, &ty}, raised);
        };
    };
    RunRoomCases({
        {"no item there", removal(200, 2, 1), {"54: FF FF 00 12 02"},
         "size 3x2 | codes 80 79 80 80 80 67 | paints 0 0 0 0 0 0 | entrance -1,18 | player -1,18 | items 200@24,0 home 24,0 mirror 0; 201@48,24 home 48,24 mirror 0 | current GameScreenAlt | handler GameScreenMessageHandler",
         1},
    });
}

namespace RoomCases
{
// A -87 body as the server sends it: the first list (16-bit count; per entry 16-bit id, count
// byte, name), the kept value and byte, the second list.
struct TransferEntry
{
    int id, count;
    const char* name;
};

std::vector<int8_t> TransferLists(const std::vector<TransferEntry>& first, int value, int b, const std::vector<TransferEntry>& second)
{
    gamepeer::Body body;
    body.Short(static_cast<int>(first.size()));
    for (const TransferEntry& e : first)
        body.Short(e.id).Byte(e.count).String(e.name);
    body.Int(value).Byte(b).Short(static_cast<int>(second.size()));
    for (const TransferEntry& e : second)
        body.Short(e.id).Byte(e.count).String(e.name);
    const std::vector<uint8_t> bytes = body.Take();
    return std::vector<int8_t>(bytes.begin(), bytes.end());
}

// A -89 body: the success flag and the text.
std::vector<int8_t> TransferAnswer(bool success, const char* text)
{
    gamepeer::Body body;
    body.Byte(success ? 1 : 0).String(text);
    const std::vector<uint8_t> bytes = body.Take();
    return std::vector<int8_t>(bytes.begin(), bytes.end());
}

const std::vector<TransferEntry> kTransferFirst = {{10, 1, "Lamp"}, {11, 2, "Rug"}, {12, 3, "Vase"}};
const std::vector<TransferEntry> kTransferSecond = {{20, 4, "Chair"}};

std::function<MonoObject*(std::string*)> TransferCall(bool lists, int ring, int tab, int row, bool answer, bool success = true)
{
    return [=](std::string* raised) {
        int r = ring, t = tab, w = row;
        MonoArray* body87 = lists ? NewSByteArray(TransferLists(kTransferFirst, 5, 2, kTransferSecond)) : nullptr;
        MonoArray* body89 = answer ? NewSByteArray(TransferAnswer(success, "The house is full.")) : nullptr;
        return CallStatic(Room(), "Transfer", {body87, &r, &t, &w, body89}, raised);
    };
}

// The view's text for the given pages (title:rows/row modes), selection, the shared scroll
// view's cell, the lists and the message box.
std::string TransferView(const char* pages, int page, int row, int scroll, const char* first, const char* second, const char* message = "closed")
{
    return std::string("view over GameScreenAlt compact | pages ") + pages +
           " | commands Discard runs ItemDiscardPromptAction; Menu id 4 to GameScreenAlt | page " + std::to_string(page) + " row " +
           std::to_string(row) + " scroll " + std::to_string(scroll) + " | first " + first + " | second " + second +
           " | value 5 byte 2 | message " + message;
}
}

// -87 opens the two pages over the room (rows of the first list hand over, mode 3; of the
// second take back, mode 2), the first page's command discards, the second's opens the
// clear / hand-over menu; nothing opens over the ring menu. A successful -89 moves the selected
// row of the current page to the end of the other list and shows the view again on that page
// and row (the first row when the row is gone); a refusal shows its text and moves nothing; an
// answer for a row the lists do not hold, or with no lists, moves nothing and logs one line.
TEST_F(RoomTest, TheTransferViewMovesTheSelectedRowOnTheServersAnswer)
{
    RunRoomCases({
        {"-87 opens the two pages", TransferCall(true, 0, 0, 0, false), {},
         TransferView("Store:3/333 Mine:1/2", 0, 0, 0, "10x1 11x2 12x3", "20x4")},
        {"over the ring menu: kept, not shown", TransferCall(true, 1, 0, 0, false), {},
         "view not shown | first 10x1 11x2 12x3 | second 20x4 | value 5 byte 2 | message closed"},
        {"the middle row of the first page moves to the second list", TransferCall(true, 0, 0, 1, true), {},
         TransferView("Store:2/33 Mine:2/22", 0, 1, 1, "10x1 12x3", "20x4 11x2")},
        {"the last row of the first page: the view goes back to its first row", TransferCall(true, 0, 0, 2, true), {},
         TransferView("Store:2/33 Mine:2/22", 0, 0, 0, "10x1 11x2", "20x4 12x3")},
        {"the row of the second page moves to the first list", TransferCall(true, 0, 1, 0, true), {},
         TransferView("Store:4/3333 Mine:0/", 1, 0, 0, "10x1 11x2 12x3 20x4", "")},
        {"refused: the text, nothing moves", TransferCall(true, 0, 0, 1, true, false), {},
         TransferView("Store:3/333 Mine:1/2", 0, 1, 0, "10x1 11x2 12x3", "20x4", "'The house is full.'")},
        {"a row past the page: nothing moves", TransferCall(true, 0, 1, 3, true), {},
         TransferView("Store:3/333 Mine:1/2", 1, 3, 0, "10x1 11x2 12x3", "20x4"), 1},
        {"an answer with no lists: no view", TransferCall(false, 0, 0, 0, true), {},
         "view not shown | first none | second none | value 0 byte 0 | message closed", 1},
    });
}

// A row's use asks first and then tells the server: a row of the first page (the store) takes
// its entry out (-89 with 0, the row, the id), one of the second puts it in (-89 with 1).
TEST_F(RoomTest, ATransferRowAsksAndSendsItsMove)
{
    auto use = [](int tab, int row) {
        return [=](std::string* raised) {
            int t = tab, r = row;
            return CallStatic(Room(), "TransferUse", {NewSByteArray(TransferLists(kTransferFirst, 5, 2, kTransferSecond)), &t, &r}, raised);
        };
    };
    RunRoomCases({
        {"the second row of the first page", use(0, 1), {"-89: 00 00 01 00 0B"}, "asked 'Take this item from the store?' | then 'Please wait...'"},
        {"the row of the second page", use(1, 0), {"-89: 01 00 00 00 14"}, "asked 'Put this item in the store?' | then 'Please wait...'"},
    });
}

// Menu entry 15 closes the transfer view and opens the hand-over dialog: three hidden fields,
// the first focused, a cancel on the left (command 8, which closes it) and the confirm
// command, which sends -88 with 1, the name and the code when the code is entered twice alike
// and keeps the dialog open otherwise.
TEST_F(RoomTest, TheHandOverDialogSendsTheNameAndCode)
{
    auto handOver = [](const char* a, const char* b, const char* c, int cancel) {
        return [=](std::string* raised) {
            int k = cancel;
            return CallStatic(Room(), "HandOver", {NewString(a), NewString(b), NewString(c), &k}, raised);
        };
    };
    const std::string opened =
        "view was up now GameScreenAlt | dialog 'Hand over' modes 222 focus 0 | left Cancel id 8 | confirm Done runs DialogSubmitAction";
    RunRoomCases({
        {"confirmed", handOver("bo", "pw", "pw", 0), {"-88: 01 00 02 62 6F 00 02 70 77"}, opened + " | open none | message 'Please wait...'"},
        {"the code differs: kept open under the message", handOver("bo", "pw", "px", 0), {}, opened + " | open dialog | message 'The two new values differ.'"},
        {"cancelled", handOver("bo", "pw", "pw", 1), {}, opened + " | open none | message ''"},
    });
}

// The room's menu key opens the owner panel in the owner's room and nothing in another's; its
// menu entry 5 asks for the map overview again (-1 with 8, with the waiting message), as the
// map screen's reload does.
TEST_F(RoomTest, TheMenuKeyAndTheOverviewEntry)
{
    auto keys = [](int owner, int which) {
        return [=](std::string* raised) {
            int o = owner, w = which;
            return CallStatic(Room(), "MenuKeys", {&o, &w}, raised);
        };
    };
    RunRoomCases({
        {"the menu key in the own room", keys(1, 0), {}, "panel 3: Transfer=1, Edit=2, Room note=4 | message closed"},
        {"the menu key in another's room", keys(5, 0), {}, "no panel | message closed"},
        {"menu entry 5", keys(5, 1), {"-1: 08"}, "no panel | message 'Please wait...'"},
        {"menu entry 5 in the own room", keys(1, 1), {"-1: 08"}, "no panel | message 'Please wait...'"},
    });
}
