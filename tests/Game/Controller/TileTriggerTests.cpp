// The tile triggers and the map's action classes on the host level's controller (probe
// TileTriggerProbe). A trigger's requests go through the shared builders over the shared
// transport to the game-server peer (tools/gamepeer, in this process) and are compared byte for
// byte with what the peer decoded, case by case (a separator frame ends each case), together
// with what the probe reports afterwards: whether the trigger ran, the message box, the saved
// request code and exit, the vehicle, the pending sub-area and facility and the current screen.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

namespace TileTriggerCases
{
using TileTriggerTest = HostLevelTest;
using gamepeer::Frame;

const int8_t kTriggerSeparator = 127;

MonoArray* TriggerArguments(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string TriggerText(MonoObject* result)
{
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}

// One case: the probe's case and arguments, the frames the peer must receive ("command: hex
// body") and what the probe reports afterwards.
struct TriggerCase
{
    std::string name;
    const char* probeCase;
    std::vector<int> arguments;
    std::vector<std::string> frames;
    std::string outcome;
};

// Runs the cases over one connection to a fresh peer and checks each case's frames and outcome.
void RunTriggerCases(const std::vector<TriggerCase>& cases)
{
    MonoClass* probe = ProbeClass("TileTriggerProbe");
    gamepeer::Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(probe, "Connect", {&port});
    CallStatic(probe, "Run", {NewString("Settle"), TriggerArguments({})});
    std::vector<std::string> outcomes;
    for (const TriggerCase& c : cases)
    {
        std::string raised;
        outcomes.push_back(TriggerText(CallStatic(probe, "Run", {NewString(c.probeCase), TriggerArguments(c.arguments)}, &raised)));
        EXPECT_EQ(raised, "") << c.name;
    }
    const size_t separators = cases.size() + 1;
    const bool all = peer.WaitFor([separators](const gamepeer::Record& r) {
        size_t seen = 0;
        for (const gamepeer::Record::Received& received : r.frames)
            seen += received.frame.command == kTriggerSeparator;
        return seen == separators;
    });
    CallStatic(probe, "Disconnect", {});
    ASSERT_TRUE(all) << "not every separator arrived";
    const std::vector<Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].command, gamepeer::kKeyCommand);
    // What the settling reset sent, up to its separator, belongs to no case.
    size_t at = 1;
    while (at < frames.size() && frames[at].command != kTriggerSeparator)
        ++at;
    ++at;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        std::vector<std::string> got;
        for (; at < frames.size() && frames[at].command != kTriggerSeparator; ++at)
            got.push_back(std::to_string(frames[at].command) + ":" + (frames[at].body.empty() ? "" : " " + gamepeer::Hex(frames[at].body)));
        ++at;
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
    }
}

// The player's position report: (100, 100) facing right.
const char* const kPosition = "54: 00 64 00 64 00";

// What the probe reports after a trigger on a map with nothing else going on: whether it ran,
// the box, and the state the rows below may change.
const char* const kNothingPending = "request -1 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1";

std::string Outcome(const std::string& ran, const std::string& box, const std::string& rest = kNothingPending,
                    const std::string& current = "RecordingScreen")
{
    return ran + " | " + box + " | " + rest + " | current " + current;
}

std::string Hex2(int value)
{
    return gamepeer::Hex({static_cast<uint8_t>(value)});
}

// A case of the trigger table: map id, code, game mode, player group, sky picture.
TriggerCase Trigger(const std::string& name, std::vector<int> arguments, std::vector<std::string> frames, std::string outcome)
{
    return {name, "Trigger", std::move(arguments), std::move(frames), std::move(outcome)};
}
}

using namespace TileTriggerCases;

// Request cells -125 ... -3 send -95 with the code + 125 after the two choice bytes and keep the
// code for the next map load; -2 is never one (it means off the map); 20 sends -95 with 0.
TEST_F(TileTriggerTest, RequestCellsSendMinus95WithTheCodePlus125)
{
    RunTriggerCases({
        Trigger("-125", {3, -125, 9, 0, 0}, {"-95: 00 00 00 00"}, Outcome("ran", "box (waiting)", "request -125 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1")),
        Trigger("-3", {3, -3, 9, 0, 0}, {"-95: 00 00 00 7A"}, Outcome("ran", "box (waiting)", "request -3 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1")),
        Trigger("-60", {3, -60, 9, 0, 0}, {"-95: 00 00 00 41"}, Outcome("ran", "box (waiting)", "request -60 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1")),
        Trigger("-2 inside the grid", {3, -2, 9, 0, 0}, {}, Outcome("none", "no box")),
        Trigger("20", {3, 20, 9, 0, 0}, {"-95: 00 00 00 00"}, Outcome("ran", "box (waiting)")),
    });
}

// The entry point reports the position first; outdoors the vehicle starts its departure (mode
// -1), indoors the overview is asked for again (-1 with 8).
TEST_F(TileTriggerTest, TheEntryPointDepartsByVehicleOutdoorsAndReloadsIndoors)
{
    RunTriggerCases({
        Trigger("outdoor map", {3, -1, 9, 0, 1}, {kPosition}, Outcome("ran", "no box", "request -1 exit -1,-1 map -1 | vehicle 1 -1 | sub -1 facility -1")),
        Trigger("indoor map", {3, -1, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)")),
        Trigger("indoor map, game mode 11", {3, -1, 11, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)")),
    });
}

// Every door code reports the position, then 50 with the code, -1 and the saved exit; the
// position goes out only in game modes 9 and 11.
TEST_F(TileTriggerTest, DoorsReportThePositionThenSend50WithTheirCode)
{
    std::vector<TriggerCase> cases;
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 16, 18})
        cases.push_back(Trigger("door " + std::to_string(code), {3, code, 9, 0, 0}, {kPosition, "50: " + Hex2(code) + " FF FF FF FF FF"}, Outcome("ran", "box (waiting)")));
    cases.push_back(Trigger("door 5 in game mode 8", {3, 5, 8, 0, 0}, {"50: 05 FF FF FF FF FF"}, Outcome("ran", "box (waiting)")));
    RunTriggerCases(cases);
}

// 57 and 62 report the position before the sub-area request, 58, 59, 63 and 64 do not (the
// request itself reports it once in every case); the sub-area asked is 1, 2, 3 and 6, 7, 8.
TEST_F(TileTriggerTest, OnlyFiftySevenAndSixtyTwoReportThePositionBeforeTheSubArea)
{
    const auto sub = [](int n) { return "request -1 exit -1,-1 map -1 | vehicle 0 0 | sub " + std::to_string(n) + " facility -1"; };
    RunTriggerCases({
        Trigger("57", {3, 57, 9, 0, 0}, {kPosition, kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(1))),
        Trigger("58", {3, 58, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(2))),
        Trigger("59", {3, 59, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(3))),
        Trigger("62", {3, 62, 9, 0, 0}, {kPosition, kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(6))),
        Trigger("63", {3, 63, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(7))),
        Trigger("64", {3, 64, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)", sub(8))),
    });
}

// The exits save the map and the player's place; exit 74 of a player of group 1 sends -95 with
// the choice bytes 1, 0 and 4 instead of the facility request, whose number is the code - 72.
TEST_F(TileTriggerTest, ExitsSaveThePlaceAndExit74OfGroup1AsksWithAChoice)
{
    const auto exit = [](int facility) {
        return "request -1 exit 100,100 map 6 | vehicle 0 0 | sub -1 facility " + std::to_string(facility);
    };
    RunTriggerCases({
        Trigger("74, group 1", {6, 74, 9, 1, 0}, {"-95: 01 00 00 04"}, Outcome("ran", "box (waiting)", exit(-1))),
        Trigger("74, group 0", {6, 74, 9, 0, 0}, {kPosition, "-1: 03"}, Outcome("ran", "box (waiting)", exit(2))),
        Trigger("72, group 1", {6, 72, 9, 1, 0}, {kPosition, "-1: 03"}, Outcome("ran", "box (waiting)", exit(0))),
        Trigger("77", {6, 77, 9, 0, 0}, {kPosition, "-1: 03"}, Outcome("ran", "box (waiting)", exit(5))),
    });
}

// 89 sends -61 with 1 on map ids 10 and 19, 2 on 13, else 3; 94 with 4; 29 sends 60 with the
// map number; 55 sends -23, 71 -92 and 53 (the own list, not held yet) -18 without a body.
TEST_F(TileTriggerTest, CountersSendTheirRequestsByMap)
{
    RunTriggerCases({
        Trigger("89 on map 10", {10, 89, 9, 0, 0}, {"-61: 00 00 00 01"}, Outcome("ran", "box (waiting)")),
        Trigger("89 on map 19", {19, 89, 9, 0, 0}, {"-61: 00 00 00 01"}, Outcome("ran", "box (waiting)")),
        Trigger("89 on map 13", {13, 89, 9, 0, 0}, {"-61: 00 00 00 02"}, Outcome("ran", "box (waiting)")),
        Trigger("89 on map 3", {3, 89, 9, 0, 0}, {"-61: 00 00 00 03"}, Outcome("ran", "box (waiting)")),
        Trigger("94", {3, 94, 9, 0, 0}, {"-61: 00 00 00 04"}, Outcome("ran", "box (waiting)")),
        Trigger("29", {3, 29, 9, 0, 0}, {"60: 00"}, Outcome("ran", "box (waiting)")),
        Trigger("55", {3, 55, 9, 0, 0}, {"-23:"}, Outcome("ran", "box (waiting)")),
        Trigger("71", {3, 71, 9, 0, 0}, {"-92:"}, Outcome("ran", "box (waiting)")),
        Trigger("53 asks for the own list while none is held", {3, 53, 9, 0, 0}, {"-18:"}, Outcome("ran", "box (waiting)")),
    });
}

// 56 acts like 27: in game mode 8 the preview list of the player opens on the grid screen, on
// map ids 10, 18 and 19 and in other modes nothing happens, and the trigger still ran. 10 and 19
// report the position and show the panel screen on its first entry; 78 and 93 open the
// catalogue on the grid screen.
TEST_F(TileTriggerTest, FiftySixActsLikeTwentySevenAndThePanelCellsShowThePanel)
{
    RunTriggerCases({
        Trigger("27, mode 8", {3, 27, 8, 0, 0}, {}, Outcome("ran", "no box", kNothingPending, "TextListScreen")),
        Trigger("56, mode 8", {3, 56, 8, 0, 0}, {}, Outcome("ran", "no box", kNothingPending, "TextListScreen")),
        Trigger("78", {3, 78, 9, 0, 0}, {}, Outcome("ran", "no box", kNothingPending, "TextListScreen")),
        Trigger("93", {3, 93, 9, 0, 0}, {}, Outcome("ran", "no box", kNothingPending, "TextListScreen")),
        Trigger("27, mode 9", {3, 27, 9, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("56, mode 9", {3, 56, 9, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("27, mode 8, map 10", {10, 27, 8, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("56, mode 8, map 18", {18, 56, 8, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("56, mode 8, map 19", {19, 56, 8, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("10", {3, 10, 9, 0, 0}, {kPosition}, Outcome("ran", "no box", "request -1 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1", "PanelScreen frames 0 hall True")),
        Trigger("19", {3, 19, 9, 0, 0}, {kPosition}, Outcome("ran", "no box", "request -1 exit -1,-1 map -1 | vehicle 0 0 | sub -1 facility -1", "PanelScreen frames 0 hall True")),
    });
}

// The room's door (21) leaves the room: 50 with 21, 0 and the saved exit, with the loading box;
// the house doors (68 to 70) open the room screen's door panel (its entries: the room tests) and
// send nothing.
TEST_F(TileTriggerTest, TheRoomsDoorsLeaveOrOpenTheDoorPanel)
{
    RunTriggerCases({
        Trigger("21", {3, 21, 9, 0, 0}, {"50: 15 00 FF FF FF FF"}, Outcome("ran", "box (waiting)")),
        Trigger("68", {3, 68, 9, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("69", {3, 69, 9, 0, 0}, {}, Outcome("ran", "no box")),
    });
}

// A trough tile (86, 87) away from a farm, where no trough row was placed, collects nothing and
// sends nothing.
TEST_F(TileTriggerTest, ATroughTileWithoutATroughRowCollectsNothing)
{
    RunTriggerCases({
        Trigger("86", {3, 86, 9, 0, 0}, {}, Outcome("ran", "no box")),
        Trigger("87", {3, 87, 9, 0, 0}, {}, Outcome("ran", "no box")),
    });
}

// The farm entrance (24) with no farm held asks for the player's own farm (61 with the player's
// id) behind the loading box; the entry point of map id 25 leaves the farm's pictures and goes on
// as every entry point does (the position, then -1 with 8 indoors).
TEST_F(TileTriggerTest, TheFarmEntranceAsksForTheOwnFarmAndTheFarmSideEntryGoesOn)
{
    RunTriggerCases({
        Trigger("24, no farm held", {3, 24, 9, 0, 0}, {"61: 00 00 00 07"}, Outcome("ran", "box (waiting)")),
        Trigger("the entry point of map id 25", {25, -1, 9, 0, 0}, {kPosition, "-1: 08"}, Outcome("ran", "box (waiting)")),
    });
}

// Codes without an effect return false and send nothing; so do points off the map and a map
// whose grid is not loaded. Every check clears the auto-selection block.
TEST_F(TileTriggerTest, CodesWithoutEffectAndPointsOffTheMapDoNothing)
{
    std::vector<TriggerCase> cases;
    for (int code : {22, 23, 26, 30, 40, 51, 60, 61, 65, 66, 67, 79, 80, 81, 82, 88, 90, 91, 92, 95, 100, 127})
        cases.push_back(Trigger("code " + std::to_string(code), {3, code, 9, 0, 0}, {}, Outcome("none", "no box")));
    const struct
    {
        const char* name;
        int x, y;
    } outside[] = {{"left of the map", -1, 79}, {"past the right edge", 240, 79}, {"below the map", 101, 192}, {"far above", 101, -30}};
    for (const auto& point : outside)
        cases.push_back({point.name, "Outside", {point.x, point.y}, {}, "none"});
    cases.push_back({"the door's own point", "Outside", {101, 79}, {kPosition, "50: 00 FF FF FF FF FF"}, "ran"});
    for (int code : {0, -60, 83})
        cases.push_back({"no grid, code " + std::to_string(code), "NoGrid", {code}, {}, "none"});
    RunTriggerCases(cases);
}

// Places: the point must match the column, the row and the 1-based map number; the first
// matching point of the places in order wins; without places nothing opens.
TEST_F(TileTriggerTest, APlaceOpensOnItsCellOfItsOneBasedMapNumber)
{
    RunTriggerCases({
        {"map id 2, number 3", "Place", {2, 3, 4, 3}, {}, "ran | box 'Mill'"},
        {"map id 2, number 2 (the 0-based id)", "Place", {2, 2, 4, 3}, {}, "ran | no box"},
        {"another column", "Place", {2, 3, 5, 3}, {}, "ran | no box"},
        {"another row", "Place", {2, 3, 4, 2}, {}, "ran | no box"},
        {"first matching point in order", "PlaceOrder", {}, {}, "ran | box 'Well'"},
        {"no places", "NoPlaces", {}, {}, "ran | no box"},
    });
}

// The place's confirm: a request id sends -49 even with a link; without one, a link that is no
// web address is refused (nothing sent, the box stays); no id and no link, or an empty one, send
// the text message (the host's plug-in takes it: the settings' success message shows). Back only
// closes the box.
TEST_F(TileTriggerTest, APlaceWithARequestIdSendsMinus49EvenWithALink)
{
    RunTriggerCases({
        {"id 5, no link", "PlaceConfirm", {5, 0}, {"-49: 05"}, "PlaceConfirmAction | box (waiting)"},
        {"id 5, web link", "PlaceConfirm", {5, 2}, {"-49: 05"}, "PlaceConfirmAction | box (waiting)"},
        {"id 0, empty link", "PlaceConfirm", {0, 1}, {"-49: 00"}, "PlaceConfirmAction | box (waiting)"},
        {"no id, a link that is no web address", "PlaceConfirm", {-1, 3}, {}, "PlaceConfirmAction | box ''"},
        {"no id, empty link", "PlaceConfirm", {-1, 1}, {}, "PlaceConfirmAction | box (sent)"},
        {"no id, no link", "PlaceConfirm", {-1, 0}, {}, "PlaceConfirmAction | box (sent)"},
        {"back", "PlaceBack", {}, {}, "PlaceCloseAction | no box"},
    });
}

// 9, 12 and 17 show the notice; its confirm shows the loading text and, on map id 10, sends 50
// with 9 and -1, elsewhere -1 with 9.
TEST_F(TileTriggerTest, TheLeaveNoticeSends50OnMap10AndMinus1Elsewhere)
{
    const std::string notice = TriggerText(CallStatic(ProbeClass("TileTriggerProbe"), "NoticeText", {}));
    const std::string shown = "ran | box '" + notice + "' | LeaveToMapNineAction | box (waiting)";
    RunTriggerCases({
        {"9 on map 10", "LeaveNotice", {10, 9}, {"50: 09 FF FF FF FF FF"}, shown},
        {"12 on map 10", "LeaveNotice", {10, 12}, {"50: 09 FF FF FF FF FF"}, shown},
        {"17 on map 3", "LeaveNotice", {3, 17}, {"-1: 09"}, shown},
        {"9 on map 0", "LeaveNotice", {0, 9}, {"-1: 09"}, shown},
    });
}

// 54, a fishing cell: the fishing screen asks the server whether the player may fish here (86,
// empty) and waits; the map screen stays current until the answer.
TEST_F(TileTriggerTest, FiftyFourAsksWhetherThePlayerMayFish)
{
    RunTriggerCases({
        Trigger("54", {3, 54, 9, 0, 0}, {"86:"}, Outcome("ran", "box (waiting)")),
    });
}
