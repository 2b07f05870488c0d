// The live map on the statics of World and the shared MapCamera in the player's engine (probe
// MapLiveProbe): map loading and the sky, objects and selection, the frame step, painting on a
// recording surface, the prerender into real textures, the camera and bad input. Screen 320 x
// 240 at display scale 1.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GameMapPictures.h"

#include <cstdio>

#include <string>
#include <vector>

namespace maplive
{
using MapLiveTest = ScreensFrameTest;

MonoClass* LiveProbe() { return ProbeClass("MapLiveProbe"); }

std::string Call(const char* method, std::vector<void*> arguments = {})
{
    std::string raised;
    MonoObject* result = CallStatic(LiveProbe(), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return MonoText(result);
}

MonoArray* Bytes(std::initializer_list<int> values) { return NewSByteArray(std::vector<int8_t>(values.begin(), values.end())); }

struct TextCase
{
    const char* name;
    std::vector<int> arguments; // ints passed in order
    std::string expected;
};

void RunIntCases(const char* method, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> values = c.arguments;
        std::vector<void*> arguments;
        for (int& v : values)
            arguments.push_back(&v);
        EXPECT_EQ(Call(method, arguments), c.expected);
    }
}
}
using maplive::MapLiveTest;
using maplive::Bytes;
using maplive::RunIntCases;

// ---- Loading --------------------------------------------------------------------------------

// Map 20 reads record 11; map 11 reads 11, 67 and 68 in player groups 0, 1 and 2.
TEST_F(MapLiveTest, MapRecordNamesFollowTheMapAndThePlayerGroup)
{
    EXPECT_EQ(maplive::Call("RecordNames"), "11 11 67 68 5");
}

// The variant is decided by the clock hook at every load: 05:59 night, 06:00 day, 17:59 day,
// 18:00 night, midnight and 23:00 night.
TEST_F(MapLiveTest, NightModeFollowsTheClockHourAtEveryLoad)
{
    EXPECT_EQ(maplive::Call("NightByHour", {Bytes({5, 6, 17, 18, 0, 23})}), "100111");
}

TEST_F(MapLiveTest, MapHeightsFollowTheMapTable)
{
    EXPECT_EQ(maplive::Call("Heights", {Bytes({9, 21, 10, 19, 20, 57, 58, 59, 62, 63, 64, 11, 13, 17, 18, 25, 60, 61, 65, 0, 26, 12})}),
              "7 7 11 11 11 11 11 11 11 11 11 8 8 6 10 7 5 5 5 8 8 8");
}

// Two loads in one variant read the strips once and keep the sheet; a load in the other variant
// reads both again, and a sheet whose records are missing leaves the old sheet.
TEST_F(MapLiveTest, TheSameVariantReloadsNeitherStripsNorSheet)
{
    RunIntCases("ReloadCounts", {
                                    {"second load at noon", {12}, "strips 1 sheet 0; kept 1"},
                                    {"second load at 20:00", {20}, "strips 2 sheet 1; kept 1"},
                                });
}

// -63 ends the running effects and records its kind; stars come only by night with a star
// chance of 1 or 2 and no map effect.
TEST_F(MapLiveTest, MapEffectMinusOneEndsTheEffectsAndLetsStarsAppear)
{
    RunIntCases("MapEffect", {
                                 {"chance 1", {3, 1}, "running 1 ending 1 effect -1; stars during none after some"},
                                 {"chance 2", {3, 2}, "running 1 ending 1 effect -1; stars during none after some"},
                                 {"chance 0", {3, 0}, "running 1 ending 1 effect -1; stars during none after none"},
                             });
}

// ---- Objects, selection and the frame step -----------------------------------------------

// 71 map pixels on both axes is in range, 72 on either is not; a selection moved to 72 is dropped
// on the next frame with frame counter % 4 == 2, not before.
TEST_F(MapLiveTest, SelectionRangeIsBelowThreeCells)
{
    RunIntCases("Range", {
                             {"71, 71", {71, 71}, "1 1 0"},
                             {"-71, -71", {-71, -71}, "1 1 0"},
                             {"72, 0", {72, 0}, "0"},
                             {"0, 72", {0, 72}, "0"},
                             {"-72, 0", {-72, 0}, "0"},
                         });
}

// A busy character first in the list stops the scan: nothing is selected in that round.
TEST_F(MapLiveTest, ABusyCharacterFirstInTheListStopsTheScan)
{
    bool busy = true;
    EXPECT_EQ(maplive::Call("BusyFirst", {&busy}), "none");
    busy = false;
    EXPECT_EQ(maplive::Call("BusyFirst", {&busy}), "character screen");
}

TEST_F(MapLiveTest, SelectNextObjectWrapsAndDoesNothingWithoutASelection)
{
    RunIntCases("SelectNext", {
                                  {"one object reselects it", {1}, "n0 blocked 0"},
                                  {"three objects move on", {3}, "n1 blocked 0"},
                                  {"none selected does nothing", {0}, "none blocked 1"},
                              });
}

// The selected object has left the list: the search starts after index 0.
TEST_F(MapLiveTest, SelectNextObjectAfterTheSelectionLeftTheListStartsAfterIndexZero)
{
    EXPECT_EQ(maplive::Call("SelectNextAfterRemoval"), "n1");
}

TEST_F(MapLiveTest, SortObjectsFollowsTheExchangeSort)
{
    const struct
    {
        const char* name;
        std::initializer_list<int> ys;
        const char* expected;
    } cases[] = {
        {"y5 A, y5 B, y3 C", {5, 5, 3}, "CBA"},
        {"y3, y1, y2", {3, 1, 2}, "BCA"},
        {"sorted stays", {1, 2, 3}, "ABC"},
        {"one", {7}, "A"},
        {"reversed", {4, 3, 2, 1}, "DCBA"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maplive::Call("Sort", {Bytes(c.ys)}), c.expected);
    }
}

TEST_F(MapLiveTest, ClearAllListsLeavesTheThreeEffectListsNull)
{
    EXPECT_EQ(maplive::Call("ClearLists"), "counts 0 null 111");
}

// With asset set 1 and the ring menu current the characters stand still; effects and the marker
// still animate.
TEST_F(MapLiveTest, CharactersStandStillUnderTheRingMenuOnOtherAssetSets)
{
    const struct
    {
        const char* name;
        int assetSet;
        bool ring;
        const char* expected;
    } cases[] = {
        {"asset set 1, ring menu", 1, true, "objects 0 sorted 0 effects 1 bob 1"},
        {"asset set 0, ring menu", 0, true, "objects 2 sorted 1 effects 1 bob 1"},
        {"asset set 1, no ring menu", 1, false, "objects 2 sorted 1 effects 1 bob 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int assetSet = c.assetSet;
        bool ring = c.ring;
        EXPECT_EQ(maplive::Call("Frozen", {&assetSet, &ring}), c.expected);
    }
}

// ---- Painting -----------------------------------------------------------------------------

// A plain map: one fill of 0x000001 over the view, no strips, stars, tiles or margins.
TEST_F(MapLiveTest, APlainMapFillsColourOneOnly)
{
    RunIntCases("PlainMap", {
                                {"camera 0, 0", {0, 0}, "color 000001; rect 0 0 320 240"},
                                {"camera -50, 10", {-50, 10}, "color 000001; rect -50 10 320 240"},
                            });
}

// Camera x 400 at scale 1: p = 100 and the strips start at i = 3 (x = 388); a star at x + p equal
// to the camera x is not drawn, one at camera x + 1 is.
TEST_F(MapLiveTest, StripsStartAtTheParallaxColumnAndStarsInsideTheView)
{
    int camera = 400;
    EXPECT_EQ(maplive::Call("Backdrop", {&camera, Bytes({0, 1})}), "p 100; sky 388 -82; strip 388 14; stars rect 401 -50 1 1;");
    camera = 0;
    EXPECT_EQ(maplive::Call("Backdrop", {&camera, Bytes({0, 1})}), "p 0; sky 0 -82; strip 0 14; stars rect 1 -50 1 1;");
}

// The scale-2 painter fills the band under the usable screen black, as high as the soft bar
// (not the command bar), before the map.
TEST_F(MapLiveTest, TheBandUnderTheScreenIsFilledBlackAsHighAsTheSoftBar)
{
    int bar = 53;
    EXPECT_EQ(maplive::Call("BlackBand", {&bar}), "color 000000; rect 0 240 320 53; command bar 72");
}

// By day the four clouds are drawn where they drift, in the world map's first cloud picture,
// after the stars and before the effects; at night there are none, a plain map draws none, and
// none are drawn before the painters have installed the cloud pictures.
TEST_F(MapLiveTest, DayCloudsAreDrawnInTheFirstCloudPictureOverTheSky)
{
    RunIntCases("Clouds", {
                              {"by day", {0, 1, 1}, "clouds 4 drawn 4 at same other 0 order 1"},
                              {"at night", {1, 1, 1}, "clouds 0 drawn 0 at none other 0 order 1"},
                              {"a plain map", {0, 0, 1}, "clouds 4 drawn 0 at none other 0 order 1"},
                              {"no cloud pictures", {0, 1, 0}, "clouds 4 drawn 0 at none other 0 order 1"},
                          });
}

// A custom map fills with its own sky colour and draws the sky strips, never the foreground
// strip (screen 320: strips i = 0 ... 4).
TEST_F(MapLiveTest, ACustomMapUsesItsSkyColourAndNoForegroundStrip)
{
    EXPECT_EQ(maplive::Call("CustomBackdrop"), "sky 5 strips 0 fill 255 0 0");
}

// On equal y effects are drawn first, then decorations, then objects; otherwise by y.
TEST_F(MapLiveTest, PaintObjectsMergesTheThreeListsByY)
{
    EXPECT_EQ(maplive::Call("Merge", {Bytes({5, 5}), Bytes({5}), Bytes({5})}), "E0 D0 O0 O1");
    EXPECT_EQ(maplive::Call("Merge", {Bytes({1, 9}), Bytes({5}), Bytes({3, 7})}), "O0 E0 D0 E1 O1");
    EXPECT_EQ(maplive::Call("Merge", {Bytes({}), Bytes({2, 4}), Bytes({})}), "D0 D1");
}

// Entries at and past the sentinels' depth (y 10000 and more, as a server may send them) are
// drawn once each after the others of their list, in the list's order, with the same merge as
// inside the map; before, the merge stepped an ended list's index on for about 2^31 passes.
TEST_F(MapLiveTest, PaintObjectsDrawsEntriesAtAndPastTheSentinelsOnce)
{
    // Big-endian 16-bit ys: 10000 = 27 10, 20000 = 4E 20, 9999 = 27 0F, 32767 = 7F FF.
    const struct
    {
        const char* name;
        std::initializer_list<int> objects, decorations, effects;
        const char* expected;
    } cases[] = {
        {"one object at 20000", {0x4E, 0x20}, {}, {}, "O0"},
        {"an object at 10000 with a decoration and an effect", {0x27, 0x10}, {0, 5}, {0, 7}, "D0 E0 O0"},
        {"objects at 20000 and 32767 after one at 9999", {0x27, 0x0F, 0x4E, 0x20, 0x7F, 0xFF}, {0, 1}, {}, "D0 O0 O1 O2"},
        {"an effect and a decoration at 20000", {0, 3}, {0x4E, 0x20}, {0x4E, 0x20}, "O0 E0 D0"},
        {"a decoration at 10000 before an object at 20000", {0x4E, 0x20}, {0x27, 0x10}, {}, "D0 O0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maplive::Call("MergeWide", {Bytes(c.objects), Bytes(c.decorations), Bytes(c.effects)}), c.expected);
    }
}

// The marker stands height (10 for kind 7) above the foot point, lifted by bob / 2; none
// without a selection or on another asset set.
TEST_F(MapLiveTest, TheSelectionMarkerBobsOverTheSelectedObject)
{
    RunIntCases("Marker", {
                              {"kind 1, height 30", {1, 30, 0}, "marker 50 28"},
                              {"kind 7", {7, 30, 0}, "marker 50 48"},
                              {"nothing selected", {-1, 30, 0}, ""},
                              {"asset set 1", {1, 30, 1}, ""},
                          });
}

TEST_F(MapLiveTest, ThePrerenderSplitsTheMapIntoThreeParts)
{
    RunIntCases("PrerenderSplit", {
                                      {"40 columns", {40}, "13 13 14 h 48 row 0"},
                                      {"11 columns", {11}, "3 4 4 h 48 row 0"},
                                      {"3 columns", {3}, "1 1 1 h 48 row 0"},
                                  });
}

// One row on each frame with counter % 20 == 10; the sprite path until the last row, then the
// three images; the textures hold each cell's graphic (r the sheet's top frame, b the bottom
// one, - an empty cell).
TEST_F(MapLiveTest, ThePrerenderCopiesOneRowEveryTwentyFramesAndThenDrawsThreeImages)
{
    EXPECT_EQ(maplive::Call("Prerender"), "rows 10:1 30:-1; before 10 sheet draws; after 0 sheet draws, part0 0 0, part1 48 0, part2 96 0; "
                                 "pixels r b r b - r b b b r r -");
}

// The depth sort, the prerender's rows once their graphics are cached and the frame step allocate
// no managed memory.
TEST_F(MapLiveTest, SortingPrerenderRowsAndTheFrameStepAllocateNothing)
{
    EXPECT_EQ(maplive::Call("Allocations"), "sort 0 rows 0 frames 0");
}

// ---- Camera -------------------------------------------------------------------------------

// Target 100 px right, carry 0: velocity 200, 12 px, carry 8; never past the target.
TEST_F(MapLiveTest, TheCameraScrollsAnEighthAFrameAndNeverOvershoots)
{
    EXPECT_EQ(maplive::Call("Scroll"), "velocity 200 x 12 carry 8; passed 0 backwards 0 end 100");
}

// A map narrower than the screen is centred at -(screen width - map width) / 2 wherever the
// player is.
TEST_F(MapLiveTest, ANarrowMapIsCentred)
{
    RunIntCases("Narrow", {
                              {"5 cells, player left", {5, 10}, "x -100 target -100"},
                              {"5 cells, player right", {5, 110}, "x -100 target -100"},
                              {"10 cells", {10, 100}, "x -40 target -40"},
                          });
}

// A map shorter than the screen: map 11 (key 11, a plain map) is centred, a map with strips
// (key 5) stands on the screen's bottom (its target, the follow of the player at y 100, lies
// beyond the limit); a taller map follows the player.
TEST_F(MapLiveTest, AShortMapWithKeyElevenIsCentredOthersStandOnTheBottom)
{
    RunIntCases("Short", {
                             {"5 rows, key 11", {5, 11}, "y -60 target -60 max -120"},
                             {"5 rows, key 5", {5, 5}, "y -120 target -28 max -120"},
                             {"20 rows, key 11", {20, 11}, "y -28 target -28 max 240"},
                         });
}

TEST_F(MapLiveTest, ResetWithoutAPlayerChangesNothing)
{
    EXPECT_EQ(maplive::Call("ResetWithoutPlayer"), "33 44 55 66 2080 240 1.5 7 9 1");
}

// No follow while a flick glides; the follow runs on the frame both speeds become 0.
TEST_F(MapLiveTest, TheCameraFollowsAgainOnlyAfterTheFlick)
{
    EXPECT_EQ(maplive::Call("FlingThenFollow"), "followed while gliding 0; target on the frame it stopped 572 flinging 0 manual 0");
}

TEST_F(MapLiveTest, CenterOnClampsToTheMap)
{
    RunIntCases("CenterOn", {
                                {"near the right edge", {950, 100}, "target 640 0 fling end 0"},
                                {"inside", {400, 200}, "target 240 80 fling end 0"},
                                {"near the bottom", {400, 470}, "target 240 240 fling end 0"},
                            });
}

// ---- Bad input ----------------------------------------------------------------------------

// The world enters a map by its id: the grid of the map LoadMap counts one higher, with its
// prerender started. (This level holds no map pictures: their errors are not counted.)
TEST_F(MapLiveTest, EnterMapLoadsTheMapOfThatId)
{
    LogCapture log;
    EXPECT_EQ(maplive::Call("EnterMap"), "map 25 same grid prerender 0");
    EXPECT_FALSE(log.Contains("[stand-in]"));
}

// A missing record: OpenMapRecord answers null and the map keeps its graphics and height.
TEST_F(MapLiveTest, AMissingMapRecordKeepsThePreviousGraphics)
{
    LogCapture log;
    int n = 99;
    EXPECT_EQ(maplive::Call("MissingRecord", {&n}), "null graphics kept height 3");
}

// A failing object paint is logged; PaintObjects returns and the next frame paints again.
TEST_F(MapLiveTest, AFailingPaintIsLoggedAndTheFrameGoesOn)
{
    LogCapture log;
    EXPECT_EQ(maplive::Call("FailingPaint"), "threw no; painted bad good");
    EXPECT_TRUE(log.Contains("paint of bad failed"));
}

// The tile sheet from its two records; a record that is no picture is logged and the old sheet
// stays.
TEST_F(MapLiveTest, ABrokenTileSheetRecordIsLoggedAndTheOldSheetStays)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", DataBuilder::GameTileColour(9, 0));
    const std::string size = std::to_string(24 * DataBuilder::kGameTileSheetColumns) + " x " + std::to_string(24 * DataBuilder::kGameTileSheetRows);
    LogCapture log;
    EXPECT_EQ(maplive::Call("SheetFromRecords"), "day " + size + " frame 24 graphic 9 " + colour + "; night kept 1 variant 1");
    EXPECT_TRUE(log.Contains("TileSheet1 is not a picture of at least one frame"));
}

// Textures too large for the engine: the prerender does not start, the failure is logged.
TEST_F(MapLiveTest, APrerenderThatCannotStartIsLogged)
{
    LogCapture log;
    int width = 1300;
    EXPECT_EQ(maplive::Call("PrerenderSplit", {&width}), "none");
    EXPECT_TRUE(log.Contains("The map prerender could not start"));
}
