// The farm screen on the statics of World, FarmScreen and the farm animals in the player's engine
// (probe FarmScreenProbe): the cells' stages and indexes, taps on cells and on the next plot, the
// floating change numbers, the frame cycle (work steps, animal sounds and bubbles, the periodic
// farm request, the cursor and the owner's name), the farm map built from the data builder's map
// 25, the troughs, the commands and the visitor's takes, and bad input. Every request is recorded
// as "command: body in hex". Screen 320 x 240 at display scale 1; the player's id is 7.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace farmscreen
{
class FarmScreenTest : public ScreensFrameTest
{
protected:
    void TearDown() override
    {
        CallStatic(ProbeClass("FarmScreenProbe"), "Leave", {});
        ScreensFrameTest::TearDown();
    }
};

std::string FarmCall(const char* method, std::vector<int> values = {})
{
    std::vector<void*> arguments;
    for (int& v : values)
        arguments.push_back(&v);
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("FarmScreenProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return MonoText(result);
}

struct FarmCase
{
    const char* name;
    std::vector<int> arguments;
    std::string expected;
};

void RunFarmCases(const char* method, std::initializer_list<FarmCase> cases)
{
    for (const FarmCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FarmCall(method, c.arguments), c.expected);
    }
}

const std::string kOwnerMissing = "MessageBox.Show 'This farm's owner is not on your list'";
}
using farmscreen::FarmScreenTest;
using farmscreen::FarmCall;
using farmscreen::RunFarmCases;

// ---- Cells ----------------------------------------------------------------------------------

// Stage = minutes / (grow hours x 60 / 5), at most 5; 6 for negative minutes, the owner's harvest
// (take mark 100) and a ripe time run out; the ground code follows dryness; an empty cell is
// untilled. Arguments: seed, minutes, take mark, dry, grow hours, ripe hours.
TEST_F(FarmScreenTest, ACellsStageFollowsItsMinutesAndWithersPastItsRipeTime)
{
    RunFarmCases("CellStage", {
        {"just planted", {3, 0, 0, 0, 5, 0}, "stage 0 planted"},
        {"130 of 60-minute stages", {3, 130, 0, 0, 5, 0}, "stage 2 planted"},
        {"dry", {3, 130, 0, 1, 5, 0}, "stage 2 dry"},
        {"computed above 5 stays ripe", {3, 900, 0, 0, 5, 0}, "stage 5 planted"},
        {"negative minutes", {3, -1, 0, 0, 5, 0}, "stage 6 planted"},
        {"harvested by the owner", {3, 130, 100, 0, 5, 0}, "stage 6 planted"},
        {"a visitor's take leaves it growing", {3, 130, 20, 0, 5, 0}, "stage 2 planted"},
        {"ripe time just reached", {3, 360, 0, 0, 5, 1}, "stage 5 planted"},
        {"ripe time exceeded", {3, 361, 0, 0, 5, 1}, "stage 6 planted"},
        {"a crop without grow time is ripe", {3, 10, 0, 0, 0, 0}, "stage 5 planted"},
        {"empty", {-1, 0, 0, 0, 5, 0}, "empty untilled"},
    });
}

// Plots at (2, 1) and (6, 1), 14 cells bought: the index walks each plot's columns top to
// bottom; the first unbought cell answers the cell count (14) but is no cell; tiles beside the
// plots answer -1. "index/cell".
TEST_F(FarmScreenTest, CellIndexesWalkThePlotsColumnByColumn)
{
    EXPECT_EQ(FarmCall("CellIndexes"), "0/0 5/5 11/11 12/12 14/-1 23/-1 -1/-1");
}

// A press on the next plot's first tile (index = the cell count) offers the plot (69 with the
// owner) and holds nothing; on a bought cell the cursor moves there; on a later unbought tile
// only the press is held.
TEST_F(FarmScreenTest, APressOnTheNextPlotsFirstTileOffersThePlot)
{
    RunFarmCases("PressCell", {
        {"next plot's first tile", {5, 5}, "69: 00 00 00 07 ; MessageBox.Show 'Asking about the next plot...' ; cursor 0,0 held False"},
        {"a bought cell", {5, 2}, "nothing sent ; no box ; cursor 2,3 held True"},
        {"a later unbought tile", {5, 7}, "nothing sent ; no box ; cursor 0,0 held True"},
    });
}

// ---- Floating change numbers ----------------------------------------------------------------

// Arguments: map, old, new, for a cell (else an animal at 50, 60). A cell's number floats from
// (tile x 24 + 12, tile y 24 - 12), an animal's from 30 above it.
TEST_F(FarmScreenTest, ChangeNumbersShowRisesWithAPlusAndNothingOnMap25)
{
    RunFarmCases("Delta", {
        {"equal values", {24, 5, 5, 1}, "nothing"},
        {"map 25", {25, 5, 9, 1}, "nothing"},
        {"a rise", {24, 5, 9, 1}, "+4 at 84,36"},
        {"a fall", {24, 9, 5, 1}, "-4 at 84,36"},
        {"an animal's mood falls", {53, 80, 70, 0}, "-10 at 50,30"},
    });
}

// ---- Frame cycle ----------------------------------------------------------------------------

// A work step lasts 21 frame updates, then the cell changes: watering plants it and sends 65
// with 100, tilling an empty cell sends nothing.
TEST_F(FarmScreenTest, AWorkStepLasts21FramesBeforeItFinishes)
{
    RunFarmCases("WorkStepFrames", {
        {"water", {1}, "21 frames; 65: 00 00 00 07 00 00 64; ground planted"},
        {"till", {0}, "21 frames; nothing sent; ground tilled"},
    });
}

// Tilling, watering and harvesting swing the pose every 0.2 s; care items and animal work do
// not. The tool is shown beside the player in every kind.
TEST_F(FarmScreenTest, OnlyTillingWateringAndHarvestingSwingThePose)
{
    RunFarmCases("PoseSwings", {
        {"till", {0}, "9 pose changes, tool shown"},
        {"water", {1}, "9 pose changes, tool shown"},
        {"harvest", {2}, "9 pose changes, tool shown"},
        {"care item", {3}, "0 pose changes, tool shown"},
        {"animal", {4}, "0 pose changes, tool shown"},
    });
}

// The first sound after 350 frames, then every 500 with fewer than 4 animals and every 350 with
// 4; none with the sound off. Need bubbles every 251 frames whatever the sound. Arguments:
// animals, volume, frames.
TEST_F(FarmScreenTest, AnimalSoundsFollowTheHerdSizeAndBubblesEvery251Frames)
{
    RunFarmCases("Chatter", {
        {"three animals", {3, 10, 900}, "sounds 350,850; bubbles 251,502,753"},
        {"four animals", {4, 10, 800}, "sounds 350,700; bubbles 251,502,753"},
        {"sound off", {3, 0, 600}, "sounds ; bubbles 251,502"},
    });
}

// The bubble's parts in order: hungry, thirsty, sick, sad (mood under 20).
TEST_F(FarmScreenTest, TheNeedBubbleNamesEveryNeedInOrder)
{
    RunFarmCases("NeedText", {
        {"hungry", {1, 0, 0, 100}, "I'm hungry"},
        {"everything", {1, 1, 1, 19}, "I'm hungry, I'm thirsty, I feel sick, I'm sad"},
        {"mood 20 is not sad", {0, 0, 0, 20}, "none"},
        {"sick and sad", {0, 0, 1, 0}, "I feel sick, I'm sad"},
    });
}

// On maps 24 and 53 the farm is asked for again (61 with the owner) once more than 300 s have
// passed; never on map 25.
TEST_F(FarmScreenTest, TheFarmIsAskedForAgainAfterMoreThan300Seconds)
{
    RunFarmCases("PeriodicRequest", {
        {"301 s on the farm", {24, 301}, "61: 00 00 00 09 (stamp renewed)"},
        {"300 s on the farm", {24, 300}, "nothing sent"},
        {"a visit", {53, 400}, "61: 00 00 00 09 (stamp renewed)"},
        {"map 25", {25, 1000}, "nothing sent"},
    });
}

// The cursor marker only after a tap in marking mode, and never on map 25. Arguments: map, last
// marked cell.
TEST_F(FarmScreenTest, TheCursorIsDrawnOnlyAfterAMarkingTapAndNeverOnMap25)
{
    RunFarmCases("CursorAndName", {
        {"marking tap on the farm", {24, 0}, "cursor"},
        {"no marking tap", {24, -1}, "nothing"},
        {"map 25", {25, 0}, "nothing"},
    });
}

// ---- The farm map ---------------------------------------------------------------------------

// Map 25 of the data builder widened by the bought columns: wider by their sum, the player moved
// extraA tiles right; the four plots' 48 tiles are cell tiles, the bought cells are placed and
// the next plot's first tile has the sign. Arguments: extraA, extraB, cells.
TEST_F(FarmScreenTest, ExtraColumnsWidenTheFarmMapAndMoveThePlayer)
{
    RunFarmCases("EnterOwnFarm", {
        {"no extra columns", {0, 0, 12}, "map 24 wider by 0, player 0 right, 48 cell tiles, 12 cells placed, 1 sign, current True, owner Farmer"},
        {"two and one", {2, 1, 5}, "map 24 wider by 3, player 48 right, 48 cell tiles, 5 cells placed, 1 sign, current True, owner Farmer"},
        {"only extraB", {0, 4, 24}, "map 24 wider by 4, player 0 right, 48 cell tiles, 24 cells placed, 1 sign, current True, owner Farmer"},
    });
}

// A farm reply on the farm map places the cells again: the previous ones and the previous sign go,
// the sign stands on the new first unbought tile (plot corner (3, 2) of map 25: cell 5 at (4, 3),
// cell 6 at (4, 4)).
TEST_F(FarmScreenTest, AFarmReplyOnTheFarmMapReplacesTheCellsAndMovesTheSign)
{
    EXPECT_EQ(FarmCall("ReplyAgain"), "map 24: sign at 4,3, 5 cells; map 24: sign at 4,4, 6 cells;");
}

// One trough per animal kind of the group with a produce icon, in a row right of the anchor,
// each on tile code 87.
TEST_F(FarmScreenTest, OneTroughPerAnimalKindInARowRightOfTheAnchor)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("FarmScreenProbe"), "Troughs", {NewSByteArray({51, 51, 60, 61, 52, 52})}, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(MonoText(result), "+0 kind 51 code 87; +24 kind 52 code 87;");
}

// The guide's farm lesson points at the first plot's column and the first trough of each group;
// a group without a trough points at the plot. Arguments: trough of group 1, of group 2.
TEST_F(FarmScreenTest, TheGuidesFarmLessonPointsAtThePlotAndTheTroughs)
{
    const struct { std::vector<int> arguments; const char* expected; } cases[] = {
        {{1, 1}, "84 112 184"},
        {{1, 0}, "84 112 84"},
        {{0, 0}, "84 84 84"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FarmCall("GuidePoints", c.arguments), c.expected);
}

// ---- Bad input ------------------------------------------------------------------------------

// An owner missing from the own list (also owner -1, a farm the server has not) shows the
// message; only the expansion values, the owner id and the caught flag change. A listed owner's
// farm is entered on map 53, the own farm's map shown for another player, and the owner's name
// drawn over the farm is its short display form. Arguments: owner, listed, long name.
TEST_F(FarmScreenTest, AVisitedOwnerMissingFromTheOwnListIsNotEntered)
{
    RunFarmCases("EnterVisited", {
        {"owner -1", {-1, 0, 0}, farmscreen::kOwnerMissing + "; owner -1 extra 2,3 caught 0 cells kept True map 0 name -"},
        {"unlisted owner", {9, 0, 0}, farmscreen::kOwnerMissing + "; owner 9 extra 2,3 caught 0 cells kept True map 0 name -"},
        {"listed owner", {9, 1, 0}, "no box; owner 9 extra 2,3 caught 0 cells kept False map 53 name Nell"},
        {"listed owner with a long name", {9, 1, 1}, "no box; owner 9 extra 2,3 caught 0 cells kept False map 53 name Neighb.."},
    });
}

// A failure while widening (a map of width 0) stays inside the farm screen; the map is left.
TEST_F(FarmScreenTest, AFailureWhileWideningLeavesTheMapAsItWas)
{
    EXPECT_EQ(FarmCall("WideningFails"), "width 0");
}

// ---- Commands -------------------------------------------------------------------------------

// Marking: planting marks empty, ripe and withered cells and refuses growing ones; care marking
// marks growing and ripe cells and refuses empty and withered ones. Arguments: care marking,
// seed, minutes (5-hour crop, ripe for one more hour: 360 ripe, 400 withered).
TEST_F(FarmScreenTest, MarkingRefusesTheCellsItsKindCannotWork)
{
    const std::string growing = "MessageBox.Show 'Something is still growing here'";
    const std::string notCare = "MessageBox.Show 'Only growing cells can be cared for'";
    RunFarmCases("MarkTap", {
        {"planting, empty", {0, -1, 0}, "no box ; marked True listed 1 last 0"},
        {"planting, ripe", {0, 3, 360}, "no box ; marked True listed 1 last 0"},
        {"planting, withered", {0, 3, 400}, "no box ; marked True listed 1 last 0"},
        {"planting, growing", {0, 3, 100}, growing + " ; marked False listed 0 last 0"},
        {"care, growing", {1, 3, 100}, "no box ; marked True listed 1 last 0"},
        {"care, ripe", {1, 3, 360}, "no box ; marked True listed 1 last 0"},
        {"care, empty", {1, -1, 0}, notCare + " ; marked False listed 0 last 0"},
        {"care, withered", {1, 3, 400}, notCare + " ; marked False listed 0 last 0"},
    });
}

// The cursor cell chosen: an untilled empty cell is tilled at once (work kind 0, the clearing
// sound, nothing sent); a tilled one offers the seeds; a ripe one is harvested (66); a growing
// one offers watering, clearing (and no care items without any). Arguments: seed, minutes,
// tilled.
TEST_F(FarmScreenTest, ChoosingTheCursorCellDependsOnWhatTheCellHolds)
{
    RunFarmCases("ActOnCell", {
        {"untilled and empty", {-1, 0, 0}, "nothing sent ; no box ; popup none ; work 0"},
        {"tilled and empty", {-1, 0, 1}, "nothing sent ; no box ; popup SeedStockRow ; work -1"},
        {"ripe", {3, 300, 0}, "66: 00 00 00 07 00 ; no box ; popup none ; work -1"},
        {"growing", {3, 100, 0}, "nothing sent ; no box ; popup CellWaterRow,CellClearRow ; work -1"},
    });
}

// The care tour stops at each animal in need (second need first, then the first need, the
// sickness of a group-1 walker, a mood under 80), skips the content ones and ends with its
// message. Four values per animal: need A, need B, sick, mood.
TEST_F(FarmScreenTest, TheCareTourStopsAtEachAnimalInNeedAndThenEnds)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("FarmScreenProbe"), "Tour",
                                    {NewSByteArray({1, 1, 0, 100, 0, 0, 0, 100, 0, 0, 1, 100, 0, 0, 0, 50})}, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(MonoText(result), "Give water@0 Cheer up@3 ; MessageBox.Show 'Every animal is cared for' ; active False");
}

// A care item's row in the cell menu names the item by its place in the whole item list, so
// with a feed owned before it the care item itself is used (65 with the cell and item 120).
TEST_F(FarmScreenTest, ACellMenuCareItemIsTheOneItsRowShows)
{
    EXPECT_EQ(FarmCall("CareItemChoice"),
              "CellWaterRow 'Water', CellClearRow 'Clear', CareItemRow 'item120 (2)' ; nothing sent => 65: 00 00 00 07 00 00 78 ; work 3 item 120");
}

// The care tour's centre command serves the animal's need with the first owned item that fits
// (the items are scanned in their order, and only the first match is used): water (template
// 120) and feed (121) through the item's use on the animal, medicine (the group's category, kind
// 5, only one with a count left) through the use by id, which cures at once and moves the tour
// on, a toy (kind 6) through request 65. A need the server has yet to clear keeps the tour on the
// animal. Without a fitting item the tour ends with its message.
TEST_F(FarmScreenTest, TheCareTourCommandUsesTheFirstFittingItemOnly)
{
    const std::string kNoWater = "MessageBox.Show 'You have no water for this animal'";
    const std::string kNoMedicine = "MessageBox.Show 'You have no medicine for this animal'";
    const std::string kNoToy = "MessageBox.Show 'You have nothing to cheer this animal up'";
    const std::string kCaredFor = "MessageBox.Show 'Every animal is cared for'";
    RunFarmCases("TourChoice", {
        {"water", {0, 1}, "Give water => 65: 00 00 00 07 00 00 78 ; no box ; sick False ; active True ; centre Give water@0"},
        {"no water", {0, 0}, "Give water => nothing sent ; " + kNoWater + " ; sick False ; active False ; centre -"},
        {"feed", {1, 1}, "Feed => 65: 00 00 00 07 00 00 79 ; no box ; sick False ; active True ; centre Feed@0"},
        {"medicine: two fit, the first is used", {2, 2}, "Cure => 65: 00 00 00 07 00 00 82 ; " + kCaredFor + " ; sick False ; active False ; centre -"},
        {"medicine: only a used-up one", {2, 0}, "Cure => nothing sent ; " + kNoMedicine + " ; sick True ; active False ; centre -"},
        {"a toy: two fit, the first is used", {3, 2}, "Cheer up => 65: 00 00 00 07 00 00 96 ; no box ; sick False ; active True ; centre Cheer up@0"},
        {"no toy", {3, 0}, "Cheer up => nothing sent ; " + kNoToy + " ; sick False ; active False ; centre -"},
    });
}

// Both care needs of a growing cell during a work step queue two care actions; each later step
// end runs the next (65 with each care item).
TEST_F(FarmScreenTest, TwoCareNeedsOnOneCellQueueTwoActions)
{
    EXPECT_EQ(FarmCall("TwoCareNeeds"),
              "2 queued, nothing sent; 1 left after one step; 65: 00 00 00 07 00 00 78 | 65: 00 00 00 07 00 00 79; work kind 3");
}

// A visitor's take marks the cell (20) and alerts the guard: unguarded it sends 66 at once;
// guarded nothing until the visit ends (66, then 50 home), and never when caught; a cell
// already taken refuses. Arguments: guards, take mark, ending (0 none, 1 leave, 2 caught).
TEST_F(FarmScreenTest, AVisitorsTakeWaitsForTheEndOfAGuardedVisit)
{
    const std::string home = "50: 19 00 FF FF FF FF";
    RunFarmCases("VisitorTake", {
        {"unguarded", {0, 0, 0}, "66: 00 00 00 09 00 ; no box ; mark 20 ; alerted 1"},
        {"guarded, then leaving", {1, 0, 1}, "nothing sent ; no box ; mark 20 ; alerted 1 => 66: 00 00 00 09 00 | " + home},
        {"guarded, then caught", {1, 0, 2}, "nothing sent ; no box ; mark 20 ; alerted 1 => " + home},
        {"already taken", {0, 20, 0}, "nothing sent ; MessageBox.Show 'Someone has already taken from this cell' ; mark 20 ; alerted 1"},
    });
}

// Throwing feed adds up to three pieces, never more than are owned and not yet lying; with none
// left it says so. The new pieces fly from the player's hand and land. Arguments: owned, lying.
TEST_F(FarmScreenTest, ThrownFeedIsAtMostThreeOfTheOwnedPiecesNotLyingOut)
{
    RunFarmCases("Throw", {
        {"plenty", {5, 0}, "3 lying ; no box ; landed True"},
        {"two left", {4, 2}, "4 lying ; no box ; landed True"},
        {"none left", {2, 2}, "2 lying ; MessageBox.Show 'Not enough feed' ; landed True"},
    });
}

// The animal menu's feed count is the owned count less the pieces lying on the ground of the
// animal's group (group 1 the first list, group 4 the second). Arguments: group, owned, lying
// in each list.
TEST_F(FarmScreenTest, TheFeedCountLeavesOutThePiecesLyingOut)
{
    RunFarmCases("FeedMenu", {
        {"group 1", {1, 5, 2, 1}, "item130 (3) | Sell"},
        {"group 4", {4, 5, 2, 1}, "item130 (4) | Sell"},
        {"none lying", {1, 2, 0, 0}, "item130 (2) | Sell"},
    });
}
