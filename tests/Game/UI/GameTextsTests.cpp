// The game's text catalogue in the embedded runtime (GameTests.TextCatalogueProbe): the kind and
// length of every entry in the layer in use and in the base layer, the texts the layer in use
// shares and those it leaves empty, which layer supplies each entry, the static initialiser's
// entries before any build, a rebuild's new arrays and the static entries it leaves, and the
// asset prefix by resource set.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kEntryCount = 324;

MonoClass* Catalogue() { return ProbeClass("TextCatalogueProbe"); }

std::string Text(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}

enum Layers { kNothing = 0, kBase = 1, kInUse = 2 };

void Build(Layers layers)
{
    int value = layers;
    std::string raised;
    CallStatic(Catalogue(), "Build", {&value}, &raised);
    ASSERT_EQ(raised, "");
}

// Every entry flattened ("missing", "text:…", "list n:…", "lists nxm:…").
std::vector<std::string> Entries(Layers layers)
{
    Build(layers);
    std::vector<std::string> flat;
    for (int n = 0; n < kEntryCount; ++n)
        flat.push_back(Text(CallStatic(Catalogue(), "Flat", {&n})));
    return flat;
}

// Item of an entry: {entry, -1, -1} a text, {entry, i, -1} a list item, {entry, i, j} an inner item.
struct ItemRef
{
    int entry, i, j;
};

std::string Item(const ItemRef& item)
{
    ItemRef copy = item;
    return Text(CallStatic(Catalogue(), "Item", {&copy.entry, &copy.i, &copy.j}));
}

std::string Name(const ItemRef& item)
{
    std::string name = std::to_string(item.entry);
    if (item.i >= 0)
        name += "[" + std::to_string(item.i) + "]";
    if (item.j >= 0)
        name += "[" + std::to_string(item.j) + "]";
    return name;
}

// The part of a flattened entry before its texts.
std::string Shape(const std::string& flat)
{
    return flat.substr(0, flat.find(':'));
}

bool Contains(std::initializer_list<int> entries, int n)
{
    return std::set<int>(entries).count(n) != 0;
}
}

TEST(GameTextsTest, EveryEntryHasItsKindAndLengthInEachLayer)
{
    EnsureGameTestRuntime();
    // Where the shapes of the two layers differ from the layer in use: 301 and 315 are built with
    // 4 items by the base layer, and 159 is unset by it (79, 82, 319 are the static initialiser's).
    const std::map<int, std::string> lists = {
        {298, "list 3"}, {299, "list 4"}, {300, "list 3"}, {301, "list 3"}, {302, "list 4"}, {303, "list 2"},
        {304, "list 2"}, {305, "list 4"}, {306, "list 3"}, {307, "list 8"}, {308, "list 5"}, {309, "list 4"},
        {310, "list 3"}, {311, "list 2"}, {312, "list 6"}, {313, "list 3"}, {314, "list 2"}, {315, "list 3"},
        {316, "list 4"}, {317, "list 8"}, {318, "list 3"}, {319, "list 3"}, {320, "list 7"},
        {321, "lists 3x2"}, {322, "lists 5x3"}, {323, "lists 2x2"},
    };
    const struct
    {
        Layers layers;
        std::map<int, std::string> differences;
    } cases[] = {
        {kInUse, {}},
        {kBase, {{301, "list 4"}, {315, "list 4"}, {159, "missing"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layers == kInUse ? "layer in use" : "base layer");
        const std::vector<std::string> flat = Entries(c.layers);
        ASSERT_EQ(flat.size(), static_cast<size_t>(kEntryCount));
        for (int n = 0; n < kEntryCount; ++n)
        {
            std::string expected = n < 298 ? "text" : lists.at(n);
            if (c.differences.count(n))
                expected = c.differences.at(n);
            EXPECT_EQ(Shape(flat[n]), expected) << "entry " << n << ": " << flat[n];
        }
    }
}

// Groups of items that hold one text in the layer in use; no two single texts outside one group
// hold the same text.
TEST(GameTextsTest, TheLayerInUseSharesExactlyItsTextsAndEmptiesItsEmptyOnes)
{
    EnsureGameTestRuntime();
    Build(kInUse);
    const std::vector<std::vector<ItemRef>> groups = {
        {{3, -1, -1}, {22, -1, -1}},
        {{10, -1, -1}, {279, -1, -1}},
        {{13, -1, -1}, {171, -1, -1}},
        {{20, -1, -1}, {74, -1, -1}, {112, -1, -1}},
        {{27, -1, -1}, {108, -1, -1}},
        {{52, -1, -1}, {163, -1, -1}, {321, 0, 1}, {321, 1, 1}, {321, 2, 1}},
        {{113, -1, -1}, {187, -1, -1}},
        {{146, -1, -1}, {313, 2, -1}},
        {{166, -1, -1}, {184, -1, -1}},
        {{200, -1, -1}, {238, -1, -1}, {287, -1, -1}},
        {{283, -1, -1}, {312, 0, -1}},
        {{286, -1, -1}, {322, 4, 1}},
        {{299, 0, -1}, {301, 0, -1}, {318, 0, -1}},
        {{299, 2, -1}, {300, 0, -1}},
        {{299, 3, -1}, {300, 1, -1}},
        {{301, 1, -1}, {318, 1, -1}},
        {{301, 2, -1}, {318, 2, -1}},
        {{305, 3, -1}, {308, 3, -1}},
        {{309, 3, -1}, {309, 0, -1}},
        {{322, 0, 0}, {322, 1, 0}},
        {{322, 0, 1}, {322, 1, 1}},
        {{323, 0, 1}, {323, 1, 1}},
        // The empty texts: present, not missing.
        {{249, -1, -1}, {274, -1, -1}, {322, 2, 0}, {322, 2, 1}},
    };
    for (const auto& group : groups)
    {
        SCOPED_TRACE(Name(group[0]));
        const std::string first = Item(group[0]);
        EXPECT_NE(first, "<missing>");
        for (const ItemRef& item : group)
            EXPECT_EQ(Item(item), first) << Name(item);
    }
    EXPECT_EQ(Item({249, -1, -1}), "");

    std::map<std::string, std::set<int>> holders;
    for (int n = 0; n < 298; ++n)
        holders[Item({n, -1, -1})].insert(n);
    std::set<std::set<int>> expectedShared;
    for (const auto& group : groups)
    {
        std::set<int> singles;
        for (const ItemRef& item : group)
            if (item.i < 0)
                singles.insert(item.entry);
        if (singles.size() > 1)
            expectedShared.insert(singles);
    }
    for (const auto& [text, entries] : holders)
    {
        if (entries.size() > 1)
        {
            EXPECT_TRUE(expectedShared.count(entries)) << "entries sharing \"" << text << "\" from " << *entries.begin();
        }
    }
}

// The layer in use against the base layer alone: equal exactly where the overlay leaves an entry
// alone (52, 272-276, 281, 285, 286, the static initialiser's 79, 82, 319) or gives the static
// initialiser's texts again (75-78, 80, 81, 83-86, 96, 97); different everywhere else (73 and 74
// too: the base layer replaces their first values, the overlay again).
TEST(GameTextsTest, EachEntryComesFromItsLayer)
{
    EnsureGameTestRuntime();
    const std::vector<std::string> base = Entries(kBase);
    const std::vector<std::string> inUse = Entries(kInUse);
    const std::vector<std::string> initialiser = Entries(kNothing);
    for (int n = 0; n < kEntryCount; ++n)
    {
        SCOPED_TRACE("entry " + std::to_string(n));
        const bool baseOnly = Contains({52, 272, 273, 274, 275, 276, 281, 285, 286}, n);
        const bool fromInitialiser = Contains({75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 96, 97, 319}, n);
        EXPECT_EQ(inUse[n] == base[n], baseOnly || fromInitialiser) << inUse[n] << " / " << base[n];
        // Before any build only the static initialiser's 17 entries hold values.
        EXPECT_EQ(initialiser[n] != "missing", fromInitialiser || n == 73 || n == 74) << initialiser[n];
        if (fromInitialiser)
        {
            EXPECT_EQ(inUse[n], initialiser[n]);
        }
    }
    EXPECT_EQ(base[159], "missing");
    EXPECT_NE(inUse[159], "missing");
}

// LoadTextTables' rebuild: every list is a new array and an array read before keeps its texts;
// the entries only the static initialiser assigns keep what they held.
TEST(GameTextsTest, ARebuildMakesNewArraysAndLeavesTheStaticEntries)
{
    EnsureGameTestRuntime();
    std::string raised;
    const std::vector<std::string> lines = StringArray(CallStatic(Catalogue(), "Rebuild", {}, &raised));
    ASSERT_EQ(raised, "");
    std::vector<std::string> expected;
    for (int n = 298; n < kEntryCount; ++n)
        if (n != 319)
            expected.push_back(std::to_string(n) + " new kept");
    expected.insert(expected.end(), {"79 kept", "82 kept", "319 kept"});
    EXPECT_EQ(lines, expected);
}

TEST(GameTextsTest, TheAssetPrefixIsEntry319ItemResourceSet)
{
    EnsureGameTestRuntime();
    Build(kInUse);
    for (int set = 0; set < 3; ++set)
    {
        SCOPED_TRACE(set);
        const std::string item = Item({319, set, -1});
        for (bool overlay : {false, true})
        {
            int resourceSet = set;
            uint8_t twin = overlay ? 1 : 0;
            EXPECT_EQ(Text(CallStatic(Catalogue(), "Prefix", {&resourceSet, &twin})), item);
        }
    }
    EXPECT_NE(Item({319, 1, -1}), Item({319, 2, -1}));
}

// The texts the foundation shows by role are entries of the layer in use.
TEST(GameTextsTest, TheFoundationsRoleTextsAreCatalogueEntries)
{
    EnsureGameTestRuntime();
    const std::vector<std::string> roles = StringArray(CallStatic(Catalogue(), "Roles", {}));
    const std::vector<std::string> expected = {Item({37, -1, -1}), Item({22, -1, -1}), Item({0, -1, -1}), Item({95, -1, -1})};
    EXPECT_EQ(roles, expected);
    for (const std::string& role : roles)
        EXPECT_NE(role, "<missing>");
    // Read before the controller built the catalogue, a role builds it.
    EXPECT_EQ(Text(CallStatic(Catalogue(), "RoleBeforeBuild", {})), Item({37, -1, -1}) + "|filled");
}

// The appearance panel's texts (the two tab captions, the prefixes of the player's two lines)
// are worded in the layer in use: none reads as the catalogue's numbered stand-in, and the two
// captions tell the tabs apart.
TEST(GameTextsTest, TheAppearancePanelsTextsAreWorded)
{
    EnsureGameTestRuntime();
    Build(kInUse);
    const ItemRef panelTexts[] = {{311, 0, -1}, {311, 1, -1}, {89, -1, -1}, {71, -1, -1}};
    for (const ItemRef& item : panelTexts)
    {
        const std::string text = Item(item);
        SCOPED_TRACE(Name(item) + " '" + text + "'");
        EXPECT_NE(text, "<missing>");
        EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << "not blank";
        EXPECT_NE(text.rfind("Text " + std::to_string(item.entry), 0), 0u) << "a numbered stand-in";
    }
    EXPECT_NE(Item({311, 0, -1}), Item({311, 1, -1}));
}

// The catalogue entries the map shows as tile labels (a passage, the ground off the walkable
// map) are words a person reads, not a mark another widget borrowed.
TEST(GameTextsTest, TheMapsTileLabelEntriesAreWords)
{
    EnsureGameTestRuntime();
    Build(kInUse);
    for (int entry : {73, 74})
    {
        const std::string text = Item({entry, -1, -1});
        SCOPED_TRACE("entry " + std::to_string(entry) + " '" + text + "'");
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }));
        EXPECT_EQ(text.rfind("Text ", 0), std::string::npos) << "a numbered stand-in";
    }
}

// Every entry the game's code reads (a GameTexts.TextN, ListN or ListsN outside the catalogue's
// own files, and the role texts) is worded in the layer in use: no text of it reads as the
// catalogue's numbered stand-in ("Text N", "Text N.M", "Text N.M.K") or the static
// initialiser's first value.
TEST(GameTextsTest, EveryEntryTheGameReadsIsWorded)
{
    EnsureGameTestRuntime();
    namespace fs = std::filesystem;
    const fs::path game = fs::path(MIREL_SOURCE_DIR) / "Game";
    ASSERT_TRUE(fs::is_directory(game)) << game;
    std::set<int> read;
    const std::regex reference(R"(GameTexts\.(?:Text|List|Lists)(\d+))"), role(R"(Filled\(ref (?:Text|List|Lists)(\d+)\))");
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(game))
    {
        if (!file.is_regular_file() || file.path().extension() != ".cs")
            continue;
        const std::string name = file.path().filename().string();
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        const bool catalogue = name == "GameTexts.cs" || name == "GameTextsOverlay.cs";
        for (std::sregex_iterator it(source.begin(), source.end(), catalogue ? role : reference), end; it != end; ++it)
            read.insert(std::stoi((*it)[1]));
    }
    ASSERT_GT(read.size(), 10u) << "the scan found the game's readers";
    Build(kInUse);
    const std::regex numbered(R"((Old )?[Tt]ext \d+(\.\d+)*|First text \d+)");
    for (int entry : read)
    {
        SCOPED_TRACE("entry " + std::to_string(entry));
        int n = entry;
        const std::string flat = Text(CallStatic(Catalogue(), "Flat", {&n}));
        ASSERT_NE(flat, "missing");
        // The texts of the flattened entry: after its "kind:" prefix, split at | and /.
        std::string texts = flat.substr(flat.find(':') + 1);
        std::vector<std::string> items;
        std::string item;
        for (char c : texts + "|")
            if (c == '|' || c == '/')
            {
                items.push_back(item);
                item.clear();
            }
            else
                item += c;
        // The asset prefixes and the names of stored assets are no words a person reads.
        if (entry == 319 || (entry >= 75 && entry <= 86))
            continue;
        for (const std::string& t : items)
            EXPECT_FALSE(std::regex_match(t, numbered)) << "'" << t << "' in " << flat;
    }
}
