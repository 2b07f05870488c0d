/*
 * Checks a small farm server that is set up from text lines and answers binary requests.
 * ParseFarmLine builds up a FarmOptions, FarmServer takes it as its starting state, and Answer
 * changes that state, logs the request and returns the reply frames, or none when it refuses.
 * FarmRules wraps one shared server as a rule for each command. State carries over from one
 * request to the next, so the order of the requests in a test decides the balances, stock and
 * cells that later ones meet.
 */
#include "tools/gamepeer/GamePeerFarm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gamepeer
{
namespace
{
// Lines add to one FarmOptions in turn, and a cell or animal belongs to the farm line before it,
// so their order matters. A refused line fails the test but the rest are still parsed.
FarmOptions FarmFromLines(const std::vector<std::string>& lines)
{
    FarmOptions options;
    for (const std::string& line : lines)
    {
        std::string why;
        EXPECT_TRUE(ParseFarmLine(line, options, why)) << line << ": " << why;
    }
    return options;
}

// A farm of player 7 with one plot's first two cells (one planted with seed 3 for 30 minutes,
// one empty), a chicken of kind 51 with 2 produce, crops 3 and 4, and the farm of player 9.
std::vector<std::string> BaseFarmLines()
{
    // The numbers are picked for the sums in the tests below. Crop 3 ripens after 1 hour, yields 6
    // and costs 20 in currency 1; crop 4 ripens after 2 hours, yields 3 and sells at 7. Kind 51
    // sells at 40 and costs 100. The cell of farm 9 starts at 200 minutes, already past the 120
    // that crop 4 needs.
    return {"player 7",        "balance 1 500",  "balance 2 40",   "levels 2 3",
            "seed 3 2",        "dropped 120 1",  "produce 4 5",    "item 130 1",
            "goods 300 2",     "farm 7 1 2",     "cell 3 30 90 0 1 0 1", "cell -1",
            "animal 51 600 70 0 2 0 1 0",        "crop 3 1 6 10 20 2",   "crop 4 2 3 7 15 1",
            "kind 51 40 100 5", "price 130 12 3", "plot 200 10",  "farm 9",
            "cell 4 200 100 0 0 0 0"};
}

std::string FarmFrameText(const Frame& frame)
{
    return std::to_string(frame.command) + ":" + (frame.body.empty() ? "" : " " + Hex(frame.body));
}

// A refused request gives an empty list, which is what the tests compare against.
std::vector<std::string> AskFarm(FarmServer& server, int8_t command, const Body& body)
{
    std::vector<std::string> texts;
    for (const Frame& frame : server.Answer({command, body.Take()}))
        texts.push_back(FarmFrameText(frame));
    return texts;
}
}

TEST(GamePeerFarmTest, TheStockAndTheFarmGoOutInTheGamesReadingOrder)
{
    // Of the two balances in the lines only the first, 500, is part of the stock reply; the 40 of
    // the second is not.
    const FarmOptions options = FarmFromLines(BaseFarmLines());
    // Seeds and dropped ids share the first list with 8-bit ids; items and goods have 16-bit ids.
    EXPECT_EQ(Hex(FarmStockBody(options)), Hex(Body()
                                                    .Byte(2).Byte(3).Short(2).Byte(120).Short(1)
                                                    .Byte(1).Byte(4).Short(5)
                                                    .Int(500).Byte(2).Byte(3)
                                                    .Byte(1).Short(130).Short(1)
                                                    .Byte(1).Short(300).Short(2)));
    // An empty cell and a sold animal carry their first byte only.
    FarmLand land = options.farms[0];
    // A default animal has kind -1, the mark of a sold one. land is a copy, so options keeps its
    // single animal.
    land.animals.push_back(FarmAnimalState());
    EXPECT_EQ(Hex(FarmBody(land)), Hex(Body()
                                           .Int(7).Byte(2)
                                           .Byte(3).Short(30).Byte(90).Byte(0).Byte(1).Byte(0).Byte(1)
                                           .Byte(-1)
                                           .Byte(2).Byte(51).Int(600).Byte(70).Byte(0).Byte(2).Byte(0).Byte(1).Byte(0)
                                           .Byte(-1)
                                           .Byte(1).Byte(2)));
    // Owner -1 and two zero bytes, without the two extra column counts that end a real farm's
    // reply.
    EXPECT_EQ(Hex(UnknownFarmBody()), Hex(Body().Int(-1).Byte(0).Byte(0)));
}

TEST(GamePeerFarmTest, EachRequestChangesTheFarmAndIsAnsweredAsTheGameReadsIt)
{
    struct Case
    {
        const char* name;
        int8_t command;
        Body request;
        // Empty when the server refuses the request.
        std::vector<std::string> answers;
        // Requests are logged whether served or refused.
        std::string logged;
    };
    // The cases share one server, so their order is part of the test. The first balance runs 500 -
    // 3 * 20 = 440, then 440 + 6 * 7 = 482 for the produce, 482 - 100 = 382 for the animal and 382
    // + 40 = 422 when it is sold. The second goes from 40 to 30 for the plot, and 20 of item 130
    // would cost 20 * 3 = 60, more than the 40 there. Item 100 is accepted though no stock line
    // lists it, while item 130 is used up after one use.
    const std::vector<Case> cases = {
        {"stock", 60, Body(), {"60: " + Hex(FarmStockBody(FarmFromLines(BaseFarmLines())))}, "60"},
        {"an unknown owner's farm", 61, Body().Int(8), {"61: " + Hex(UnknownFarmBody())}, "61 owner 8"},
        {"planting an owned seed in an empty cell", 64, Body().Int(7).Byte(1).Byte(3), {"64: " + Hex(Body().Int(7).Byte(1).Byte(3))}, "64 owner 7 cell 1 seed 3"},
        {"planting into a planted cell is refused", 64, Body().Int(7).Byte(0).Byte(3), {}, "64 owner 7 cell 0 seed 3"},
        {"planting on another's farm is refused", 64, Body().Int(9).Byte(0).Byte(3), {}, "64 owner 9 cell 0 seed 3"},
        {"a cell index outside the farm", 64, Body().Int(7).Byte(5).Byte(3), {}, "64 owner 7 cell 5 seed 3"},
        {"the last seed is gone", 64, Body().Int(7).Byte(1).Byte(3), {}, "64 owner 7 cell 1 seed 3"},
        {"buying 3 seeds in the first currency", 62, Body().Short(3).Byte(3).Byte(1), {"62: " + Hex(Body().Short(3).Byte(3).Int(440).Byte(1))}, "62 id 3 amount 3 currency 1"},
        {"buying more than the balance pays for", 62, Body().Short(130).Byte(20).Byte(2), {}, "62 id 130 amount 20 currency 2"},
        {"buying an amount of 0", 62, Body().Short(3).Byte(0).Byte(1), {}, "62 id 3 amount 0 currency 1"},
        {"watering a cell", 65, Body().Int(7).Byte(0).Short(100), {"65: " + Hex(Body().Byte(0).Short(100))}, "65 owner 7 target 0 item 100"},
        {"using the only item", 65, Body().Int(7).Byte(0).Short(130), {"65: " + Hex(Body().Byte(0).Short(130))}, "65 owner 7 target 0 item 130"},
        {"using an item no longer owned", 65, Body().Int(7).Byte(0).Short(130), {}, "65 owner 7 target 0 item 130"},
        {"harvesting an unripe cell yields 0", 66, Body().Int(7).Byte(0), {"66: " + Hex(Body().Byte(0).Short(0))}, "66 owner 7 cell 0"},
        {"a visitor takes from a ripe cell", 66, Body().Int(9).Byte(0), {"66: " + Hex(Body().Byte(0).Short(1))}, "66 owner 9 cell 0"},
        {"a second take yields 0", 66, Body().Int(9).Byte(0), {"66: " + Hex(Body().Byte(0).Short(0))}, "66 owner 9 cell 0"},
        {"selling the produce of crop 4 (5 from the stock, 1 taken)", 63, Body().Short(4), {"63: " + Hex(Body().Int(42).Int(482).Short(4))}, "63 id 4"},
        {"selling what is not in stock", 63, Body().Short(4), {}, "63 id 4"},
        {"collecting the animal's produce", 74, Body().Int(7).Byte(0), {"74: " + Hex(Body().Byte(0).Short(2))}, "74 owner 7 animal 0"},
        {"an animal that is not there", 74, Body().Int(7).Byte(4), {}, "74 owner 7 animal 4"},
        {"the plot question", 69, Body().Int(7), {"69: " + Hex(Body().String("A new plot costs 200 or 10."))}, "69 owner 7"},
        {"a plot bought in the second currency", 70, Body().Int(7).Byte(2), {"70: " + Hex(Body().Int(7).Int(30).Byte(2).String("The plot is yours."))}, "70 owner 7 currency 2"},
        {"an animal bought", 71, Body().Byte(51).Byte(1), {"71: " + Hex(Body().Byte(51).Int(382).Byte(1))}, "71 kind 51 currency 1"},
        {"an animal kind without a record", 71, Body().Byte(60).Byte(1), {}, "71 kind 60 currency 1"},
        {"selling an animal asks first", 72, Body().Int(7).Byte(1), {"72: " + Hex(Body().Byte(1).String("Sell this animal?"))}, "72 owner 7 animal 1"},
        {"the confirmation sells it", 73, Body().Int(7).Byte(1), {"73: " + Hex(Body().Int(7).Byte(1).Int(422))}, "73 owner 7 code 1"},
        {"a sold animal cannot be sold again", 73, Body().Int(7).Byte(1), {}, "73 owner 7 code 1"},
        {"a body that ends early", 61, Body().Short(7), {}, "61 owner 0 (the body ends early; not served)"},
    };
    FarmServer server(FarmFromLines(BaseFarmLines()));
    std::vector<std::string> expectedLog;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskFarm(server, c.command, c.request), c.answers);
        expectedLog.push_back(c.logged);
    }
    EXPECT_EQ(server.Requests(), expectedLog);
    const FarmOptions state = server.State();
    ASSERT_EQ(state.farms[0].cells.size(), 14u);   // the bought plot's 12 cells were added
    EXPECT_EQ(state.farms[0].cells[1].seed, 3);
    EXPECT_FALSE(state.farms[0].cells[0].dry);
    // The visitor got 1 of the crop's 3 and then 0, and the mark stands at 20 after both.
    EXPECT_EQ(state.farms[1].cells[0].taken, 20);
    ASSERT_EQ(state.farms[0].animals.size(), 2u);
    // Keeping the place leaves the indexes of the other animals valid in later requests.
    EXPECT_EQ(state.farms[0].animals[1].kind, -1);   // sold, its place kept
}

TEST(GamePeerFarmTest, EveryFarmAnswerGrowsThePlantedCellsAndTheOwnerHarvestsOnceRipe)
{
    // With this line each farm answer adds 15 minutes to a planted cell; without it, as in the
    // test above, cells keep their minutes.
    std::vector<std::string> lines = BaseFarmLines();
    lines.push_back("grow 15");
    FarmServer server(FarmFromLines(lines));
    FarmLand expected = FarmFromLines(BaseFarmLines()).farms[0];
    // Growth comes before the reply is built: the cell starts at 30 and the first answer already
    // says 45. The second reaches 60, exactly the hour crop 3 needs.
    for (int minutes : {45, 60})
    {
        expected.cells[0].minutes = static_cast<int16_t>(minutes);
        EXPECT_EQ(AskFarm(server, 61, Body().Int(7)), std::vector<std::string>{"61: " + Hex(FarmBody(expected))});
    }
    // The owner gets the full 6. The repeat is still answered, but with 0.
    EXPECT_EQ(AskFarm(server, 66, Body().Int(7).Byte(0)), std::vector<std::string>{"66: " + Hex(Body().Byte(0).Short(6))});
    EXPECT_EQ(AskFarm(server, 66, Body().Int(7).Byte(0)), std::vector<std::string>{"66: " + Hex(Body().Byte(0).Short(0))});
}

TEST(GamePeerFarmTest, MalformedFarmLinesAreRefusedWithTheirReason)
{
    // Seeds and dropped ids share one 8-bit id space, split at 100: seed 101 and dropped 100 each
    // sit just past their own side of it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cell 3", "'cell' comes after a 'farm' line"},
        {"seed 101 1", "the id must be -128 to 100"},
        {"dropped 100 1", "the id must be 101 to 127"},
        {"balance 3 10", "the balance index must be 0 to 2"},
        {"player x", "'x' is not a number"},
        {"farm 7 1", "'farm' takes an owner and, optionally, both extra column counts"},
        {"crop 3 0 1 1 1 1", "the grow time must be 1 to 32767"},
        {"pasture 3", "unknown farm line 'pasture'"},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so that 'cell 3' finds no farm line before it.
        FarmOptions options;
        std::string why;
        EXPECT_FALSE(ParseFarmLine(c.first, options, why)) << c.first;
        EXPECT_EQ(why, c.second) << c.first;
    }
    FarmOptions options;
    std::string why;
    // An owner alone is enough for a farm. It has to succeed here, or the cell below would be
    // refused for lacking a farm instead of for its field count.
    ASSERT_TRUE(ParseFarmLine("farm 7", options, why));
    EXPECT_FALSE(ParseFarmLine("cell 3 1 2", options, why));
    EXPECT_EQ(why, "'cell' takes its first value alone or with all of its fields");
}

TEST(GamePeerFarmTest, TheRulesHandEveryFarmRequestToTheServer)
{
    // Shared with the rules, so what a rule's answer does can be read back from the same server
    // afterwards.
    auto server = std::make_shared<FarmServer>(FarmFromLines(BaseFarmLines()));
    const std::vector<Rule> rules = FarmRules(server);
    std::vector<int> commands;
    for (const Rule& rule : rules)
    {
        EXPECT_EQ(rule.trigger, Rule::Trigger::kOnCommand);
        // Fatal, because an empty answer function would throw when called below.
        ASSERT_TRUE(static_cast<bool>(rule.answer));
        commands.push_back(rule.command);
    }
    EXPECT_EQ(commands, (std::vector<int>{60, 61, 62, 63, 64, 65, 66, 69, 70, 71, 72, 73, 74}));
    // The second rule is the one for 61, by the order just compared.
    const std::vector<Frame> answer = rules[1].answer({kFarmCommand, Body().Int(9).Take()});
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(Hex(answer[0].body), Hex(FarmBody(FarmFromLines(BaseFarmLines()).farms[1])));
    EXPECT_EQ(server->Requests(), std::vector<std::string>{"61 owner 9"});
}
}
