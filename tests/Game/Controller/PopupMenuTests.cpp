// The shared popup menu on the host level's controller (probe PopupMenuProbe): the slide-in
// panel's motion, its row texts, a tap on it while it flings, an empty list, and the map
// screen's menus on it.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace PopupMenuCases
{
using PopupMenuTest = HostLevelTest;

std::string MenuCall(const char* method, std::vector<void*> arguments = {})
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("PopupMenuProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}
}

using namespace PopupMenuCases;

// A third of the way per frame, truncated toward 0: it settles at -2 and never reaches 0, at
// either scale; the panel's right edge follows it.
TEST_F(PopupMenuTest, ThePanelSlidesInAThirdOfTheWayPerFrameAndSettlesAtMinusTwo)
{
    int scale = 2;
    EXPECT_EQ(MenuCall("SlideIn", {&scale}), "-352 -235 -157 -105 -70 -47 -32 -22 -15 -10 -7 -5 -4 -3 -2 open True edge 350");
    scale = 1;
    EXPECT_EQ(MenuCall("SlideIn", {&scale}), "-170 -114 -76 -51 -34 -23 -16 -11 -8 -6 -4 -3 -2 open True edge 168");
}

// Closing from 0 slides toward -width and ends when the remaining third is 0.
TEST_F(PopupMenuTest, TheSlideOutEndsWhenTheRemainingThirdIsZero)
{
    int scale = 2, from = 0;
    EXPECT_EQ(MenuCall("SlideOut", {&scale, &from}), "ends at -350 after 14 open False edge 0");
    scale = 1;
    EXPECT_EQ(MenuCall("SlideOut", {&scale, &from}), "ends at -168 after 12 open False edge 0");
}

// 20 characters are never shortened however wide; 21 only when also wide (three quarters of the
// 170-pixel panel in font 2).
TEST_F(PopupMenuTest, OnlyRowTextsLongerThanTwentyAndWideAreShortened)
{
    int twenty = 20, twentyOne = 21;
    const std::string kept = MenuCall("Labels", {NewString("Wi"), &twenty});
    EXPECT_EQ(kept.substr(0, kept.find(" widths")), "WWWWWWWWWWWWWWWWWWWW|iiiiiiiiiiiiiiiiiiii");
    const std::string cut = MenuCall("Labels", {NewString("Wi"), &twentyOne});
    EXPECT_EQ(cut.substr(0, cut.find(" widths")), "WWWWWWWWWWWWWWWWWWWW...|iiiiiiiiiiiiiiiiiiiii");
    // The two cases really are one wide and one narrow label.
    int w = 0, i = 0;
    ASSERT_EQ(std::sscanf(cut.c_str() + cut.find(" widths") + 7, "%d %d", &w, &i), 2) << cut;
    EXPECT_GE(w, 3 * (170 / 4));
    EXPECT_LT(i, 3 * (170 / 4));
}

// A quick tap on a row chooses it once the panel has slid out; the same tap on a flinging list
// only stops the fling.
TEST_F(PopupMenuTest, APressThatStopsAFlingIsNotATap)
{
    int still = 0, flinging = 300;
    EXPECT_EQ(MenuCall("TapWhileFlinging", {&still}), "ran [2] open False");
    EXPECT_EQ(MenuCall("TapWhileFlinging", {&flinging}), "ran [] open True");
}

// A tap still waiting for its delay, or a choosing slide-out under way, when the panel is closed
// (by the message box or by a relayout) is dropped with it: the next panel opens and stays
// open, and no entry runs.
TEST_F(PopupMenuTest, APanelClosedWhileATapWaitsChoosesNothingInTheNextPanel)
{
    for (int way : {0, 1})
        for (int frames : {0, 7})
        {
            SCOPED_TRACE("way " + std::to_string(way) + " after " + std::to_string(frames) + " frames");
            EXPECT_EQ(MenuCall("CloseWhileATapWaits", {&way, &frames}), "ran [] open True");
        }
}

// An empty list changes nothing, by either presentation.
TEST_F(PopupMenuTest, ShowingAnEmptyListKeepsThePreviousState)
{
    const std::string state = "open True strip False count 3 tag 5 slide -114 first Entry 0";
    EXPECT_EQ(MenuCall("ShowEmpty"), state + " | " + state + " | " + state);
}

// The main menu: messages, the server's entries (their own action), "more" only when the
// secondary menu offers an entry, then the fixed rows; "more" opens the offered entries.
TEST_F(PopupMenuTest, TheMainMenuListsItsRowsAndMoreOpensTheOfferedEntries)
{
    const std::string fixedRows = " Character:id 3 Players:id 4 My list:id 1 Reload map:id 0 listener";
    int offered = 0;
    EXPECT_EQ(MenuCall("MainMenu", {&offered}), "panel Messages:id 1 listener News:MainMenuEntryAction" + fixedRows);
    offered = 1;
    EXPECT_EQ(MenuCall("MainMenu", {&offered}),
              "panel Messages:id 1 listener News:MainMenuEntryAction More:id 5" + fixedRows + " || panel Shown:SubMenuEntryAction");
}

// Choosing a server entry of the main menu runs its own action: -61 with its position (0).
TEST_F(PopupMenuTest, ChoosingAServerEntrySendsItsPosition)
{
    EXPECT_EQ(MenuCall("ChooseServerEntry"), "-61(00 00 00 00)");
}
