// The game's data synchronisation: the data reply handler (DataRecordHandler) reading the
// server's data replies, the game data cache (GameDataCache: the catalogue against the stored
// versions, the sets, the completion, the stored formats, the on-demand icons, pictures and
// large templates, the eviction, damaged data) and the item data tables (DataTables). The probe
// (DataProbe) records the requests on a transport of its own and starts from empty preferences.
#include "tests/Game/GameLevelTest.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
typedef std::vector<uint8_t> DcWire;

MonoClass* DcP() { return ProbeClass("DataProbe"); }

MonoArray* DcBytes(const DcWire& bytes) { return NewSByteArray(std::vector<int8_t>(bytes.begin(), bytes.end())); }

std::string DcText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string DcStr(const char* method) { return DcText(CallStatic(DcP(), method, {})); }
std::string DcStr(const char* method, int argument) { return DcText(CallStatic(DcP(), method, {&argument})); }
std::string DcStr(const char* method, const std::string& argument) { return DcText(CallStatic(DcP(), method, {NewString(argument)})); }
std::string DcStr(const char* method, const DcWire& bytes) { return DcText(CallStatic(DcP(), method, {DcBytes(bytes)})); }
int DcInt(const char* method) { return UnboxInt(CallStatic(DcP(), method, {})); }
int DcInt(const char* method, int argument) { return UnboxInt(CallStatic(DcP(), method, {&argument})); }
void DcCall(const char* method) { CallStatic(DcP(), method, {}); }
void DcCall(const char* method, int argument) { CallStatic(DcP(), method, {&argument}); }
void DcCall(const char* method, const DcWire& bytes) { CallStatic(DcP(), method, {DcBytes(bytes)}); }
void DcStore(const std::string& name, const DcWire& bytes) { CallStatic(DcP(), "Store", {NewString(name), DcBytes(bytes)}); }

// The part of the body the handler left unread.
int DcHandle(int command, const DcWire& body) { return UnboxInt(CallStatic(DcP(), "Handle", {&command, DcBytes(body)})); }

const char* const kTemplates = "GameData.Templates";
const char* const kFrames = "GameData.Frames";
const char* const kTexts = "GameData.Texts";
const char* const kKinds = "GameData.Kinds";
const char* const kPlacements = "GameData.Placements";
const char* const kImages = "GameData.Images";
const char* const kVersions = "GameData.Versions";

size_t DcErrors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

bool DcLogged(const LogCapture& log, const std::string& part)
{
    for (const CapturedLog& entry : log.Entries())
        if (entry.message.find(part) != std::string::npos)
            return true;
    return false;
}

DcWire DcPng(int width, int height)
{
    EncodedImages::PNGDescription description;
    description.width = width;
    description.height = height;
    description.colorType = 2;
    description.rows = EncodedImages::PatternRows8(width, height, 3);
    return EncodedImages::WritePNG(description);
}

struct DcRecord
{
    int id;
    int version;
};

// A catalogue: the first group of records, the five versions (frame, template, text, kind,
// placement), the second group, the int.
DcWire DcCatalogue(const std::vector<DcRecord>& first, const std::vector<int>& versions, const std::vector<DcRecord>& second = {})
{
    Body body;
    body.Byte(static_cast<int>(first.size()));
    for (const DcRecord& r : first)
        body.Short(r.id).Short(r.version);
    for (int v : versions)
        body.Short(v);
    body.Byte(static_cast<int>(second.size()));
    for (const DcRecord& r : second)
        body.Short(r.id).Short(r.version);
    body.Int(0);
    return body;
}

DcWire DcImageReply(int id, int version, const DcWire& data)
{
    return Body().Short(id).Short(version).Short(static_cast<int>(data.size())).Bytes(data);
}

DcWire DcOneFrame(int id) { return Body().Short(1).Short(id).Short(3).Byte(200).Byte(4).Byte(-5).Byte(6); }
DcWire DcOneKind(int id) { return Body().Short(1).Short(id).String("group:a").String("t").Short(9).Short(8).Byte(-1).Byte(2).Short(32767).Short(4).Byte(1).Byte(1).Byte(5).Byte(6); }
DcWire DcOnePlacement() { return Body().Short(1).Short(3).Short(12).Byte(7).Byte(-2).Byte(40); }
DcWire DcCount(int n) { return Body().Short(n); }

Body& DcLabelFields(Body& body, const std::string& name, int b, int layer, int picture)
{
    body.String(name).Byte(b).Byte(layer).Byte(1).Byte(2).Short(picture);
    for (int i = 0; i < 15; ++i)
        body.Short(i).Byte(i).Byte(-i);
    return body;
}

// In the player's engine (images are textures, which need its graphics device).
class GameDataCacheTest : public GameLevelTest
{
protected:
    void SetUp() override
    {
        SetUpLevel("gamesurface", "SurfaceCaseBehaviour", "SurfaceCases");
        if (!HasFatalFailure())
            DcCall("Reset");
    }
};

// A whole first sync: one image record and every set, answered.
void DcFirstSync(const DcWire& png)
{
    DcHandle(-11, DcCatalogue({{1, 1}}, {1, 2, 3, 4, 5}));
    DcHandle(-14, DcImageReply(1, 1, png));
    DcHandle(-15, DcOneFrame(2));
    DcHandle(-16, DcCount(0));
    DcHandle(-37, DcCount(0));
    DcHandle(-40, DcOneKind(6));
    DcHandle(-41, DcOnePlacement());
}
}

// ---- The data reply handler ----

// -14: the base id only when two bytes remain after the data; one extra byte is left unread.
TEST_F(GameDataCacheTest, AnImageRecordReadsItsBaseIdOnlyWhenTwoBytesRemain)
{
    const struct
    {
        const char* name;
        DcWire body;
        std::string working;
        int unread;
    } cases[] = {
        {"ending right after its data", DcImageReply(5, 2, {1, 2, 3}), "5 v2 base -1 data 3", 0},
        {"one extra byte", Body().Short(5).Short(2).Short(3).Bytes({1, 2, 3}).Byte(9), "5 v2 base -1 data 3", 1},
        {"a base id", Body().Short(5).Short(2).Short(3).Bytes({1, 2, 3}).Short(4), "5 v2 base 4 data 3", 0},
        {"length 0", DcImageReply(5, 2, {}), "5 v2 base -1 data 0", 0},
        {"data past the end reads 0", Body().Short(5).Short(2).Short(3).Byte(1), "5 v2 base -1 data 3", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DcCall("Reset");
        DcHandle(-11, DcCatalogue({{5, 1}}, {0, 0, 0, 0, 0}));
        ASSERT_EQ(DcInt("Pending"), 6);
        LogCapture log;
        EXPECT_EQ(DcHandle(-14, c.body), c.unread);
        EXPECT_EQ(DcStr("Working"), c.working);
        EXPECT_EQ(DcInt("Pending"), 5);
        EXPECT_EQ(DcErrors(log), 0u);
    }
}

TEST_F(GameDataCacheTest, TheHandlersOtherCases)
{
    // -11 with a = b = 0: an empty list, the five sets requested.
    DcHandle(-11, DcCatalogue({}, {0, 0, 0, 0, 0}));
    EXPECT_EQ(DcStr("Working"), "");
    EXPECT_EQ(DcStr("Sent"), "-15 -16 -37 -40 -41");
    EXPECT_EQ(DcInt("Pending"), 5);
    {
        // -15 with an empty body: the cache gets an empty array, which holds no set (a logged
        // failure), and counts the reply.
        LogCapture log;
        DcHandle(-15, {});
        EXPECT_EQ(DcInt("Pending"), 4);
        EXPECT_EQ(DcErrors(log), 1u);
        EXPECT_EQ(DcStr("Stored", kFrames), "none");
    }
    {
        // Command 5 is ignored, without a log line.
        LogCapture log;
        EXPECT_EQ(DcHandle(5, Body().Short(1).Short(2)), 4);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(DcInt("Pending"), 4);
    }
    // Both groups of the catalogue, first group first.
    DcCall("Reset");
    DcHandle(-11, DcCatalogue({{4, 1}, {2, 1}}, {0, 0, 0, 0, 0}, {{9, 3}}));
    EXPECT_EQ(DcStr("Working"), "4 v1 base -1 data null 2 v1 base -1 data null 9 v3 base -1 data null");
}

// ---- The catalogue against the stored state ----

// With no stored image list every record is requested, in catalogue order, each counted.
TEST_F(GameDataCacheTest, WithoutAStoredImageListEveryRecordIsRequestedInOrder)
{
    DcHandle(-11, DcCatalogue({{7, 1}, {3, 1}}, {1, 1, 1, 1, 1}, {{9, 1}}));
    EXPECT_EQ(DcStr("Sent"), "-14(00 07) -14(00 03) -14(00 09) -15 -16 -37 -40 -41");
    EXPECT_EQ(DcInt("Pending"), 8);
}

// The first run requests everything and completes with the last reply; a second run whose
// versions and image records all match sends nothing, completes at once and stores the versions
// and the image list again; a changed image version requests only that record.
TEST_F(GameDataCacheTest, ACurrentCatalogueSendsNothingAndCompletesAtOnce)
{
    const DcWire png = DcPng(4, 2);
    {
        LogCapture log;
        DcFirstSync(png);
        EXPECT_EQ(DcStr("Sent"), "-14(00 01) -15 -16 -37 -40 -41");
        EXPECT_EQ(DcInt("Pending"), 0);
        EXPECT_EQ(DcStr("Image", 1), "1 v1 base -1 data null image 4x2");
        EXPECT_EQ(DcStr("Working"), "null");
        EXPECT_TRUE(DcLogged(log, "Game data complete"));
        EXPECT_TRUE(DcLogged(log, "GameScreen.LoadOverviewGrid"));
        EXPECT_EQ(DcErrors(log), 0u);
    }
    const std::string versions = "00 00 00 02 00 00 00 04 00 00 00 01 00 00 00 03 00 00 00 05";
    EXPECT_EQ(DcStr("Stored", kVersions), versions);
    const std::string list = DcStr("Stored", kImages);

    // The next run: the stored records removed and put back as they were, so that their being
    // written again shows.
    DcCall("Restart");
    DcStore(kVersions, {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0x77});
    DcWire longer;
    {
        // The stored list with one byte more, which its reader leaves.
        std::string hex = list + " 77";
        for (size_t i = 0; i + 1 < hex.size(); i += 3)
            longer.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        DcStore(kImages, longer);
    }
    {
        LogCapture log;
        DcHandle(-11, DcCatalogue({{1, 1}}, {1, 2, 3, 4, 5}));
        EXPECT_EQ(DcStr("Sent"), "");
        EXPECT_EQ(DcInt("Pending"), 0);
        EXPECT_EQ(DcStr("Image", 1), "1 v1 base -1 data null image 4x2");
        EXPECT_EQ(DcStr("Sets"), "frames 1/3 templates 0/1 texts 0 kinds 1 placements 1");
        EXPECT_TRUE(DcLogged(log, "GameScreen.LoadOverviewGrid"));
        EXPECT_EQ(DcErrors(log), 0u);
    }
    EXPECT_EQ(DcStr("Stored", kVersions), versions);
    EXPECT_EQ(DcStr("Stored", kImages), list);

    DcCall("Restart");
    DcHandle(-11, DcCatalogue({{1, 2}}, {1, 2, 3, 4, 5}));
    EXPECT_EQ(DcStr("Sent"), "-14(00 01)");
    EXPECT_EQ(DcInt("Pending"), 1);
    // A new record is appended and requested; one set of another version is requested.
    DcCall("Restart");
    DcHandle(-11, DcCatalogue({{1, 1}, {8, 1}}, {1, 2, 9, 4, 5}));
    EXPECT_EQ(DcStr("Sent"), "-14(00 08) -37");
    EXPECT_EQ(DcStr("Working"), "1 v1 base -1 data " + std::to_string(png.size()) + " 8 v1 base -1 data null");
}

// Completion: variants patch their base's bytes in place in list order (a base after its
// variant decodes the patched bytes), every record is decoded and indexed and its data dropped,
// the player's items are sorted by layer and the overview loads. A variant longer than its base
// and a base missing from the list are an error line each; the other records still finish.
TEST_F(GameDataCacheTest, CompletionPatchesVariantsInPlaceDecodesAndIndexes)
{
    const DcWire png = DcPng(4, 2);
    DcWire damaged = png;
    for (int i = 0; i < 8; ++i)
        damaged[i] = 0;
    Body templates;
    templates.Short(3);
    DcLabelFields(templates.Short(10).Int(1).Short(2).Short(-1), "a", 0, 3, 1);
    DcLabelFields(templates.Short(11).Int(1).Short(2).Short(-1), "b", 0, 1, 1);
    DcLabelFields(templates.Short(12).Int(1).Short(2).Short(-1), "c", 0, 2, 1);
    CallStatic(DcP(), "ApplyTemplates", {DcBytes(templates)});
    CallStatic(DcP(), "SetPlayerItems", {DcBytes({10, 11, 12})});

    auto add = [](int id, int baseId, const DcWire& data) { CallStatic(DcP(), "AddWorking", {&id, &baseId, DcBytes(data)}); };
    DcCall("ClearKept");
    add(2, 1, DcWire(png.begin(), png.begin() + 8));
    add(1, -1, damaged);
    add(3, 1, DcWire(png.size() + 1, 0));
    add(4, 99, {1, 2});
    add(5, -1, png);
    LogCapture log;
    DcCall("CompleteNow");
    EXPECT_EQ(DcStr("Kept", 1), "89 50 4E 47 0D 0A 1A 0A");
    EXPECT_EQ(DcStr("Image", 1), "1 v0 base -1 data null image 4x2");
    EXPECT_EQ(DcStr("Image", 2), "2 v0 base 1 data null image 4x2");
    EXPECT_EQ(DcStr("Image", 3), "3 v0 base 1 data null");
    EXPECT_EQ(DcStr("Image", 4), "4 v0 base 99 data null");
    EXPECT_EQ(DcStr("Image", 5), "5 v0 base -1 data null image 4x2");
    EXPECT_EQ(DcStr("Working"), "null");
    EXPECT_EQ(DcErrors(log), 2u);
    // Sorted by layer; then the appearance screen that the completion shows (no look chosen
    // yet) gives the new look its two fixed items, 4 and 0, which have no template here.
    EXPECT_EQ(DcStr("PlayerItems"), "11 12 10 4 0");
    EXPECT_TRUE(DcLogged(log, "GameScreen.LoadOverviewGrid"));
}

// ---- Formats ----

TEST_F(GameDataCacheTest, TheStoredFormatsRoundTrip)
{
    const DcWire list = Body().Short(2).Short(1).Short(-1).Int(2).Bytes({0xAA, 0xBB}).Short(7).Short(2).Short(1).Int(0).Short(-3);
    EXPECT_EQ(DcStr("RoundTripImageList", list), "2 records; 00 02 00 01 FF FF 00 00 00 02 AA BB 00 07 00 02 00 01 00 00 00 00 FF FD");
    int v[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(DcText(CallStatic(DcP(), "WriteVersions", {&v[0], &v[1], &v[2], &v[3], &v[4]})),
              "00 00 00 02 00 00 00 04 00 00 00 01 00 00 00 03 00 00 00 05");
}

TEST_F(GameDataCacheTest, TheSetsParseIntoTheirRecords)
{
    DcHandle(-11, DcCatalogue({}, {0, 0, 0, 0, 0}));
    DcHandle(-15, DcOneFrame(2));
    EXPECT_EQ(DcStr("Frame", 2), "2 image 3 at 200,4 size -5x6");
    EXPECT_EQ(DcStr("Frame", 0), "null");
    Body templates;
    templates.Short(3);
    DcLabelFields(templates.Short(5).Int(70000).Short(-2).Short(-1), "hat", 7, 4, 33);
    templates.Short(6).Int(1).Short(2).Short(5).Short(77);
    templates.Short(8).Int(3).Short(4).Short(-2).String("plain").Byte(9).Short(44);
    DcHandle(-16, templates);
    EXPECT_EQ(DcStr("Template", 6), "VariantTemplate 6 kind 5 'hat' B 7 layer 4 picture 33 values 1,2");
    EXPECT_EQ(DcStr("Template", 5), "MapLabel 5 kind -1 'hat' B 7 layer 4 picture 33 values 70000,-2");
    EXPECT_EQ(DcStr("Template", 8), "PlainTemplate 8 kind -2 'plain' B 9 layer 0 picture 44 values 3,4");
    EXPECT_EQ(DcStr("Stored", kTemplates).substr(0, 5), "00 03");
    DcHandle(-37, Body().Short(1).Short(4).String("ti").String("te").Int(-7).Byte(3).Short(2));
    EXPECT_EQ(DcStr("Text", 0), "{id=4 title='ti' text='te' value=[-7, 0] flag=3 number=2 count=0}");
    DcHandle(-40, Body().Short(2).Short(6).String("g:a").String("t").Short(9).Short(8).Byte(-1).Byte(2).Short(32767).Short(4).Byte(1).Byte(1).Byte(5).Byte(6)
                    .Short(7).String("n").String("u").Short(1).Short(2).Byte(3).Byte(4).Short(5).Short(6).Byte(0).Byte(0));
    EXPECT_EQ(DcStr("Kind", 0), "{id=6 name='g:a' text='t' frameId=9 value=8 offsetX=-1 offsetY=2 duration=-1 extra=4 listed=1 slots=[{X=5 Y=6 Value=0 Kind=-1}]}");
    EXPECT_EQ(DcStr("Kind", 1), "{id=7 name='n' text='u' frameId=1 value=2 offsetX=3 offsetY=4 duration=5000 extra=6 listed=0 slots=[]}");
    DcHandle(-41, DcOnePlacement());
    EXPECT_EQ(DcStr("Placement", 0), "{visible=true number=3 kindId=12 extra=7 x=-2 y=40}");
    EXPECT_EQ(DcInt("Pending"), 0);
}

TEST_F(GameDataCacheTest, SmallLookups)
{
    const struct
    {
        int n;
        int milestone;
    } milestones[] = {{0, 0}, {15, 0}, {50, 1}, {10, 1}, {40, 1}, {60, 0}};
    for (const auto& c : milestones)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(DcInt("IsMilestone", c.n), c.milestone);
    }
    EXPECT_EQ(DcInt("DurationMillis", 32767), -1);
    EXPECT_EQ(DcInt("DurationMillis", 5), 5000);
    EXPECT_EQ(DcInt("DurationMillis", 0), 0);
}

// GetRecord below 2000 reads the template table; 2000 and above the large-template cache,
// which requests a missing one once and holds a placeholder (id -1) until -97 fills it.
TEST_F(GameDataCacheTest, LargeTemplatesAreRequestedOnce)
{
    CallStatic(DcP(), "ApplyTemplates", {DcBytes(Body().Short(1).Short(1999).Int(1).Short(2).Short(-2).String("x").Byte(1).Short(3))});
    EXPECT_EQ(DcStr("Template", 1999), "PlainTemplate 1999 kind -2 'x' B 1 layer 0 picture 3 values 1,2");
    EXPECT_EQ(DcStr("Template", 1998), "null");
    EXPECT_EQ(DcStr("Sent"), "");
    EXPECT_EQ(DcStr("Template", 2000), "MapLabel -1 kind -1 '' B 0 layer 0 picture 0 values 0,0");
    EXPECT_EQ(DcStr("Sent"), "-97(07 D0)");
    EXPECT_EQ(DcStr("Template", 2000), "MapLabel -1 kind -1 '' B 0 layer 0 picture 0 values 0,0");
    EXPECT_EQ(DcStr("Sent"), "");
    DcHandle(-97, Body().Short(2000).Int(5).Short(6).Short(-2).String("big").Byte(2).Short(40));
    EXPECT_EQ(DcStr("Template", 2000), "PlainTemplate 2000 kind -2 'big' B 2 layer 0 picture 40 values 5,6");
    EXPECT_EQ(DcStr("Sent"), "");
}

// A missing icon is a placeholder with one -80; the reply fills it with stamp 0; a use stamps
// it with the time. Pictures likewise with -98. An icon reference draws nothing until then.
TEST_F(GameDataCacheTest, IconsAndPicturesAreRequestedOnceAndFilledByTheirReplies)
{
    const DcWire png = DcPng(4, 2);
    EXPECT_EQ(DcStr("GetOrRequestIcon", 300), "stamp -1 no image");
    EXPECT_EQ(DcStr("Sent"), "-80(01 2C)");
    EXPECT_EQ(DcStr("GetOrRequestIcon", 300), "stamp -1 no image");
    DcCall("DrawIconRef", 300);
    EXPECT_EQ(DcStr("Sent"), "");
    DcHandle(-80, Body().Short(300).Short(static_cast<int>(png.size())).Bytes(png));
    EXPECT_EQ(DcStr("IconEntry", 300), "stamp 0 image 4x2");
    EXPECT_NE(DcStr("GetOrRequestIcon", 300).find("image 4x2"), std::string::npos);
    DcCall("DrawIconRef", 301);
    EXPECT_EQ(DcStr("Sent"), "-80(01 2D)");

    EXPECT_EQ(DcStr("GetOrRequestPicture", -2), "stamp -1 no image");
    EXPECT_EQ(DcStr("Sent"), "-98(FF FE)");
    DcStr("GetOrRequestPicture", -2);
    EXPECT_EQ(DcStr("Sent"), "");
    DcHandle(-98, Body().Short(-2).Short(static_cast<int>(png.size())).Bytes(png));
    EXPECT_EQ(DcStr("PictureEntry", -2), "stamp 0 image 4x2");
}

// Eviction: only over 50 entries, one idle entry a call, icons before pictures; placeholders stay.
TEST_F(GameDataCacheTest, EvictionDropsOneIdleEntryOverTheBound)
{
    auto fill = [](bool icons, int n) { CallStatic(DcP(), "FillIdle", {&icons, &n}); };
    fill(true, 50);
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "50 0");
    fill(false, 51);
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "50 50");

    DcCall("Reset");
    fill(true, 51);
    fill(false, 51);
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "50 51");
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "50 50");
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "50 50");

    DcCall("Reset");
    for (int id = 0; id < 60; ++id)
        DcStr("GetOrRequestIcon", id);
    DcCall("EvictIdle");
    EXPECT_EQ(DcStr("CacheSizes"), "60 0");
}

// ---- Damaged data ----

// A reply that fails to parse leaves the previous set in memory and in storage, with the reply
// counted; counts past the sets' counters, bad template ids and kinds are refused the same way.
TEST_F(GameDataCacheTest, ARefusedReplyLeavesThePreviousSet)
{
    DcHandle(-11, DcCatalogue({}, {0, 0, 0, 0, 0}));
    DcHandle(-15, DcOneFrame(2));
    DcHandle(-40, DcOneKind(6));
    DcHandle(-41, DcOnePlacement());
    CallStatic(DcP(), "ApplyTemplates", {DcBytes(Body().Short(1).Short(3).Int(1).Short(2).Short(-2).String("x").Byte(1).Short(3))});
    const std::string frames = DcStr("Stored", kFrames), kinds = DcStr("Stored", kKinds), placements = DcStr("Stored", kPlacements),
                      templates = DcStr("Stored", kTemplates);
    const std::string sets = DcStr("Sets");
    ASSERT_EQ(sets, "frames 1/3 templates 1/4 texts 0 kinds 1 placements 1");

    Body manyKinds;
    manyKinds.Short(128);
    Body manyPlacements;
    manyPlacements.Short(256);
    for (int i = 0; i < 256; ++i)
        manyPlacements.Short(i).Short(1).Byte(0).Byte(1).Byte(2);
    const struct
    {
        const char* name;
        int command;
        DcWire body;
    } cases[] = {
        {"a frame set ending inside a frame", -15, Body().Short(2).Short(1).Short(3).Byte(1).Byte(1).Byte(1).Byte(1).Short(4)},
        {"a negative frame id", -15, Body().Short(1).Short(-4).Short(3).Byte(1).Byte(1).Byte(1).Byte(1)},
        {"128 kinds", -40, manyKinds},
        {"256 placements", -41, manyPlacements},
        {"a negative template id", -16, Body().Short(1).Short(-3).Int(1).Short(2).Short(-2).String("x").Byte(1).Short(3)},
        {"an unknown template kind", -16, Body().Short(1).Short(3).Int(1).Short(2).Short(-3).Short(0)},
        {"a template set ending inside a label", -16, Body().Short(1).Short(3).Int(1).Short(2).Short(-1).String("x")},
    };
    int pending = DcInt("Pending");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DcHandle(c.command, c.body);
        EXPECT_EQ(DcInt("Pending"), --pending);
        EXPECT_EQ(DcErrors(log), 1u);
        EXPECT_EQ(DcStr("Sets"), sets);
        EXPECT_EQ(DcStr("Stored", kFrames), frames);
        EXPECT_EQ(DcStr("Stored", kKinds), kinds);
        EXPECT_EQ(DcStr("Stored", kPlacements), placements);
        EXPECT_EQ(DcStr("Stored", kTemplates), templates);
    }
    // The largest counts the sets allow are taken.
    manyPlacements = Body().Short(255);
    for (int i = 0; i < 255; ++i)
        manyPlacements.Short(i).Short(1).Byte(0).Byte(1).Byte(2);
    DcHandle(-41, manyPlacements);
    EXPECT_EQ(DcStr("Sets"), "frames 1/3 templates 1/4 texts 0 kinds 1 placements 255");
    // A variant whose parent is outside the table is an error line; the others link.
    LogCapture log;
    Body linked;
    linked.Short(3);
    linked.Short(1).Int(0).Short(0).Short(40).Short(9);
    DcLabelFields(linked.Short(0).Int(0).Short(0).Short(-1), "p", 1, 2, 3);
    linked.Short(2).Int(0).Short(0).Short(0).Short(8);
    DcHandle(-16, linked);
    EXPECT_EQ(DcErrors(log), 1u);
    EXPECT_EQ(DcStr("Template", 2), "VariantTemplate 2 kind 0 'p' B 1 layer 2 picture 3 values 0,0");
    EXPECT_EQ(DcStr("Template", 1), "VariantTemplate 1 kind 40 '' B 0 layer 0 picture 0 values 0,0");
}

// A stored set that cannot be read is deleted and requested like an absent one; the sets after
// it still load and the sync still completes when its reply arrives.
TEST_F(GameDataCacheTest, AnUnreadableStoredSetIsDeletedAndRequested)
{
    DcFirstSync(DcPng(4, 2));
    DcStr("Sent");
    const struct
    {
        const char* name;
        const char* record;
        DcWire damage;
        const char* sent;
    } cases[] = {
        {"the frame set", kFrames, {0, 5, 0}, "-15"},
        {"the kind set", kKinds, {0, 1, 0, 6}, "-40"},
        {"the image list", kImages, {0, 1, 0, 1}, "-14(00 01)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string good = DcStr("Stored", c.record);
        DcStore(c.record, c.damage);
        DcCall("Restart");
        LogCapture log;
        DcHandle(-11, DcCatalogue({{1, 1}}, {1, 2, 3, 4, 5}));
        EXPECT_EQ(DcStr("Sent"), c.sent);
        EXPECT_EQ(DcInt("Pending"), 1);
        EXPECT_EQ(DcStr("Stored", c.record), "none");
        EXPECT_EQ(DcErrors(log), 1u);
        EXPECT_EQ(DcStr("Sets").substr(DcStr("Sets").find("texts")), std::string(c.record) == kKinds ? "texts 0 kinds 0 placements 1" : "texts 0 kinds 1 placements 1");
        // The reply completes the sync and stores the set again.
        if (std::string(c.record) == kFrames)
            DcHandle(-15, DcOneFrame(2));
        else if (std::string(c.record) == kKinds)
            DcHandle(-40, DcOneKind(6));
        else
            DcHandle(-14, DcImageReply(1, 1, DcPng(4, 2)));
        EXPECT_EQ(DcInt("Pending"), 0);
        EXPECT_TRUE(DcLogged(log, "Game data complete"));
        EXPECT_EQ(DcStr("Stored", c.record), good);
    }
}

// ---- The item data tables ----

namespace
{
DcWire DcItemCatalogue(const std::vector<int>& versions, int frameVersion, int catalogueVersion)
{
    Body body;
    body.Byte(static_cast<int>(versions.size()));
    for (int v : versions)
        body.Short(0).Short(v);
    return body.Int(frameVersion).Int(catalogueVersion);
}

// The catalogue table's seven sections: one item, one keyed entry, their late elements, one
// table record, one icon reference of each kind.
DcWire DcCatalogueTable()
{
    Body body;
    body.Short(1).Byte(3).String("cap").Byte(1).Byte(2).Short(3).Short(4).Short(5).Short(6).Short(7);
    for (int i = 0; i < 8; ++i)
        body.Short(10 + i);
    body.Short(1).Byte(4).Short(40);
    body.Short(55);
    body.Short(41);
    body.Short(1).Byte(9).String("rec").String("two").Int(100000).Short(2).Short(3).Short(4).Short(5).Short(6).Short(7).Byte(8);
    for (int i = 0; i < 36; ++i)
        body.Byte(i);
    body.Byte(-8).Short(11).Short(12).Short(13);
    body.Byte(1).Short(20).Short(21).Byte(22).Byte(23).String("on").Short(24).Short(25);
    body.Byte(1).Short(30).Short(31).String("off").Short(32).Short(33);
    return body;
}

DcWire DcFrames() { return Body().Short(1).Short(0).Short(1).Byte(2).Byte(3).Byte(4).Byte(5); }
}

TEST_F(GameDataCacheTest, TheItemTablesFollowTheirCatalogue)
{
    const DcWire png = DcPng(4, 2);
    auto image = [](int number, int version, const DcWire& bytes) { CallStatic(DcP(), "ItemImage", {&number, &version, DcBytes(bytes)}); };
    // The first run: every image, the frame table and the catalogue table.
    DcCall("ItemCatalogue", DcItemCatalogue({1, 1, 2}, 7, 8));
    EXPECT_EQ(DcStr("Sent"), "54(00 00) 54(00 01) 54(00 02) 55 56");
    EXPECT_EQ(DcInt("LoadedVersion"), 5);
    image(0, 1, png);
    image(1, 1, png);
    image(2, 2, png);
    DcCall("FrameTable", DcFrames());
    EXPECT_EQ(DcStr("Sent"), "");
    DcCall("CatalogueTable", DcCatalogueTable());
    EXPECT_EQ(DcStr("Sent"), "60");
    EXPECT_EQ(DcInt("LoadedVersion"), 0);
    DcCall("SaveItemVersions");
    EXPECT_EQ(DcStr("Metadata"), "03 00 00 00 07 00 00 00 08 00 01 00 01 00 02");

    // An identical catalogue sends only 60.
    DcCall("Restart");
    DcCall("ItemCatalogue", DcItemCatalogue({1, 1, 2}, 7, 8));
    EXPECT_EQ(DcStr("Sent"), "60");
    EXPECT_EQ(DcInt("LoadedVersion"), 0);
    EXPECT_EQ(DcInt("FindCIsNull", 9), 0);
    EXPECT_EQ(DcInt("FindCIsNull", 10), 1);

    // One more image than stored requests only it; its reply extends the metadata.
    DcCall("Restart");
    DcCall("ItemCatalogue", DcItemCatalogue({1, 1, 2, 4}, 7, 8));
    EXPECT_EQ(DcStr("Sent"), "54(00 03)");
    EXPECT_EQ(DcInt("LoadedVersion"), 1);
    image(3, 4, png);
    EXPECT_EQ(DcStr("Sent"), "60");
    EXPECT_EQ(DcStr("Metadata"), "04 00 00 00 07 00 00 00 08 00 01 00 01 00 02 00 04");

    // A changed image and a changed catalogue table version.
    DcCall("Restart");
    DcCall("ItemCatalogue", DcItemCatalogue({1, 3, 2, 4}, 7, 9));
    EXPECT_EQ(DcStr("Sent"), "54(00 01) 56");
    EXPECT_EQ(DcInt("LoadedVersion"), 2);
}

TEST_F(GameDataCacheTest, TheCatalogueTableParsesItsSevenSectionsInOrder)
{
    DcCall("CatalogueTable", DcCatalogueTable());
    EXPECT_EQ(DcStr("ItemTables"),
              "items [{name='cap' nameKey='CAP' id=3 flags=[1, 2] valueA=3 valueB=4 extra=[5, 55] valueC=6 valueD=7 frames=[10, 11, 12, 13, 14, 15, 16, 17]}]"
              " keyed [{id=4 title='' text='' value=[40, 41] flag=0 number=0 count=0}]"
              " records [{Id=9 name='rec' secondText='two' Pair=[100000, 2] TimeLimit=3 number=4 StageSprites=[5, 6, 7] FrameCount=8"
              " FrameTable=[[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], [12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23],"
              " [24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35]] AnchorKind=-8 extraA=11 extraB=12 extraC=13}]"
              " icons [{text='on' value=20 iconId=21 flag=true first=22 second=23 extra1=24 extra2=25},"
              " {text='off' value=30 iconId=31 flag=false first=0 second=0 extra1=32 extra2=33}]");
    // A table that ends early changes nothing.
    DcWire cut = DcCatalogueTable();
    cut.resize(cut.size() - 3);
    LogCapture log;
    std::string raised;
    CallStatic(DcP(), "CatalogueTable", {DcBytes(cut)}, &raised);
    EXPECT_FALSE(raised.empty());
    EXPECT_NE(DcStr("ItemTables").find("'off'"), std::string::npos);
}
