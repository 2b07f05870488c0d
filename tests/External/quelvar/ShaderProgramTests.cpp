// Programs: sub-program selection by keyword score and its cache, dropped sub-programs, shadow
// variants and channel masks.
#include "External/quelvar/State/ShaderProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// A GPU program that compiles nothing. Setting m_NotSupported directly lets a test choose whether
// AddSubProgram meets a built program or a failed one.
struct BuiltProgram : GpuProgramGL
{
    explicit BuiltProgram(bool failed = false) { m_NotSupported = failed; }
    void Reserved2() override {}
};

// A device of a real renderer, counting destroyed sub-programs.
class ProgramDevice : public GfxDeviceNull
{
public:
    // The renderer is set because the null renderer keeps programs that did not build, and the
    // tests for dropping them would then fail.
    explicit ProgramDevice(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    void DestroySubProgram(Quelvar::SubProgram* subProgram) override
    {
        ++destroyed;
        GfxDeviceNull::DestroySubProgram(subProgram);
    }
    int destroyed = 0;
};

// The device is installed globally for each test and removed in TearDown, before the member is
// destroyed. Tests must release their programs themselves before that, since sub-programs are
// destroyed through the device.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override { SetGfxDevice(nullptr); }
    ProgramDevice m_Device{kGfxRendererOpenGLES20};
};

// Builds a keyword mask from bit indexes 0 to 63, and an empty list gives 0. The shift is done in
// 64 bits so that indexes such as 40 and 63 reach the high word.
uint64_t Bits(std::initializer_list<int> indexes)
{
    uint64_t mask = 0;
    for (int i : indexes)
        mask |= uint64_t(1) << i;
    return mask;
}

// A keyword that is both wanted and present raises a sub-program's score, and one it wants that is
// not enabled costs 16. The highest score wins.
TEST_F(ProgramTest, SelectionScoresKeywords)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> masks;
        uint64_t current;
        int chosen;
    };
    // With mask {3, 5} and only 3 enabled, the one match does not make up for the miss, so the
    // score falls below the 0 of the empty mask and index 1 is chosen. On a tie the first one
    // added stays, so the order of adding is part of the result.
    const Case cases[] = {
        {"matching keyword beats none", {Bits({}), Bits({3})}, Bits({3}), 1},
        {"missing keyword costs 16", {Bits({3}), Bits({})}, Bits({}), 1},
        {"equal scores keep the earlier", {Bits({3}), Bits({4})}, Bits({3, 4}), 0},
        {"later must be strictly higher", {Bits({}), Bits({})}, Bits({1}), 0},
        {"two matches beat one", {Bits({3}), Bits({3, 40})}, Bits({3, 40}), 1},
        {"one match and one miss lose to nothing", {Bits({3, 5}), Bits({})}, Bits({3}), 1},
        {"high word", {Bits({}), Bits({63})}, Bits({63}), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::Program* program = new Quelvar::Program(int(c.masks.size()));
        std::vector<Quelvar::SubProgram*> subs;
        for (uint64_t mask : c.masks)
        {
            subs.push_back(new Quelvar::SubProgram(new BuiltProgram()));
            // The mask is passed as two halves, low word first. Keyword 63 exists only in the
            // second.
            program->AddSubProgram(subs.back(), uint32_t(mask), uint32_t(mask >> 32));
        }
        EXPECT_EQ(program->SelectSubProgram(c.current), subs[size_t(c.chosen)]);
        EXPECT_TRUE(program->IsUsable());
        program->Release();
    }
    // Seven cases with two sub-programs each make 14. Release destroys them, so the pointers in
    // subs must not be used after it.
    EXPECT_EQ(m_Device.destroyed, 14);
}

TEST_F(ProgramTest, SelectionIsCachedPerKeywordSet)
{
    Quelvar::Program* program = new Quelvar::Program(2);
    Quelvar::SubProgram* plain = new Quelvar::SubProgram(new BuiltProgram());
    Quelvar::SubProgram* keyed = new Quelvar::SubProgram(new BuiltProgram());
    program->AddSubProgram(plain, 0, 0);
    program->AddSubProgram(keyed, uint32_t(Bits({2})), 0);
    EXPECT_EQ(program->SelectSubProgram(Bits({2})), keyed);
    // Asking again with the same set must give the same answer, and asking with another set
    // afterwards must not return the remembered one.
    EXPECT_EQ(program->SelectSubProgram(Bits({2})), keyed);
    EXPECT_EQ(program->SelectSubProgram(0), plain);
    // The current set of the keyword table is what the plain overload reads.
    EnableShaderKeyword(2);
    EXPECT_EQ(program->SelectSubProgram(), keyed);
    // The keyword table is global, so the keyword is switched off again for the tests that follow,
    // as well as for the check below.
    DisableShaderKeyword(2);
    EXPECT_EQ(program->SelectSubProgram(), plain);
    program->Release();
}

// A null sub-program is ignored without a trace. One that failed to build, or has no GPU program,
// is destroyed as soon as it is added and marks the program as having errors.
TEST_F(ProgramTest, FailedSubProgramsAreDroppedAndMarkErrors)
{
    Quelvar::Program* program = new Quelvar::Program(2);
    program->AddSubProgram(nullptr, 0, 0);
    EXPECT_FALSE(program->HasSubPrograms());
    program->AddSubProgram(new Quelvar::SubProgram(new BuiltProgram(true)), 0, 0);
    program->AddSubProgram(new Quelvar::SubProgram(), 0, 0); // no GPU program at all
    EXPECT_EQ(m_Device.destroyed, 2);
    // This stays true although both sub-programs are gone, so it does not promise that one can be
    // selected. IsUsable is false and selection gives null.
    EXPECT_TRUE(program->HasSubPrograms());
    EXPECT_TRUE(program->HadErrors());
    EXPECT_FALSE(program->IsUsable());
    EXPECT_EQ(program->SelectSubProgram(0), nullptr);
    EXPECT_EQ(program->GetChannelMask(), 0u);
    program->Release();
}

TEST(Program, TheNullDeviceKeepsProgramsThatDidNotBuild)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    Quelvar::Program* program = new Quelvar::Program(1);
    program->AddSubProgram(new Quelvar::SubProgram(new BuiltProgram(true)), 0, 0);
    EXPECT_FALSE(program->HadErrors());
    EXPECT_EQ(program->GetSubProgramCount(), 1);
    program->Release();
    // The device is a local variable, so the global pointer is cleared before it goes out of
    // scope, and only after Release has used it.
    SetGfxDevice(nullptr);
}

// The channel mask joins the sources that all sub-programs read: vertex gives 1, and adding normal
// gives 1 | 2 = 3. Targets do not enter into it. One sub-program with SHADOWS_DEPTH in its mask is
// enough for shadow variants.
TEST_F(ProgramTest, ShadowVariantsAndChannelMask)
{
    const int depth = GetShaderKeywordIndex("SHADOWS_DEPTH");
    const int other = GetShaderKeywordIndex("PROGRAM_TEST_OTHER");
    Quelvar::Program* program = new Quelvar::Program(2);
    Quelvar::SubProgram* first = new Quelvar::SubProgram(new BuiltProgram());
    first->GetChannels().Bind(Quelvar::kSourceVertex, 1);
    Quelvar::SubProgram* second = new Quelvar::SubProgram(new BuiltProgram());
    second->GetChannels().Bind(Quelvar::kSourceNormal, 3);
    program->AddSubProgram(first, uint32_t(Bits({other})), 0);
    EXPECT_EQ(program->GetChannelMask(), 1u);
    EXPECT_FALSE(program->HasShadowVariants());
    program->AddSubProgram(second, uint32_t(Bits({depth})), uint32_t(Bits({depth}) >> 32));
    EXPECT_EQ(program->GetChannelMask(), 3u);
    EXPECT_TRUE(program->HasShadowVariants());
    program->Release();
}
}

// A table is direct while each bound pair is one of the six default pairs, even if only some are
// bound. Bindings with a target outside the range leave it unchanged.
TEST(ChannelAssigns, DirectFlagFollowsTheDefaultPairs)
{
    struct Binding
    {
        int source, target;
    };
    struct Case
    {
        const char* name;
        std::vector<Binding> bindings;
        bool direct;
        uint32_t targetMask, sourceMask;
    };
    // The six default targets 1, 2, 3, 5, 6 and 7 make 0xEE, and sources 0 to 5 make 0x3F. Source
    // 3 on target 6 is not a default pair, so it ends the direct state. Source -1 still marks its
    // target as used but adds no source bit.
    const Case cases[] = {
        {"cleared", {}, true, 0u, 0u},
        {"every default pair", {{0, 1}, {1, 3}, {2, 2}, {3, 5}, {4, 6}, {5, 7}}, true, 0xEEu, 0x3Fu},
        {"texture coordinate to a later unit", {{0, 1}, {3, 6}}, false, 0x42u, 0x9u},
        {"generic attribute", {{1, 20}}, false, 1u << 20, 0x2u},
        {"no source", {{-1, 2}}, false, 0x4u, 0u},
        {"target out of range is ignored", {{0, 29}, {0, -1}}, true, 0u, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::ChannelAssigns channels;
        for (const Binding& b : c.bindings)
            channels.Bind(b.source, b.target);
        EXPECT_EQ(channels.IsDirectlyWired(), c.direct);
        EXPECT_EQ(channels.targetMask, c.targetMask);
        EXPECT_EQ(channels.sourceMask, c.sourceMask);
    }
    // Unbinding the one odd pair makes the table direct again.
    Quelvar::ChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(3, 6);
    channels.Unbind(6);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(channels.GetSourceForInput(6), -1);
    EXPECT_FALSE(channels.IsInputUsed(6));
    channels.Clear();
    EXPECT_TRUE(channels.IsEmpty());
}

// Names match in any letter case but must match whole. The first texture coordinate is "texcoord",
// so "texcoord0" is unknown, while "TexCoord1" is the second. Unknown, overlong and null names all
// give -1.
TEST(ChannelAssigns, SourceChannelNames)
{
    const std::pair<const char*, int> cases[] = {
        {"vertex", 0}, {"NORMAL", 1}, {"Color", 2}, {"texcoord", 3}, {"TexCoord1", 4}, {"tangent", 5},
        {"texcoord0", -1}, {"TexCoord2", -1}, {"", -1}, {"a name far longer than any channel", -1},
    };
    for (const auto& [name, source] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Quelvar::GetShaderChannelFromName(name), source);
    }
    EXPECT_EQ(Quelvar::GetShaderChannelFromName(nullptr), -1);
}

// With a single list, each fog index is answered with list 0. List 0 keeps its address when the
// count goes to four and back to one, so a reference to it stays valid, while index 3 changes from
// its own list to the shared one.
TEST(SubProgram, OneParameterListUntilFourAreAskedFor)
{
    Quelvar::SubProgram record;
    EXPECT_EQ(record.GetParameterListCount(), 1);
    for (int fog = 1; fog < 4; ++fog)
        EXPECT_EQ(&record.GetParams(fog), &record.GetParams(0));
    GpuProgramParameters* first = &record.GetParams(0);
    record.MakeParameterLists(4);
    EXPECT_EQ(record.GetParameterListCount(), 4);
    EXPECT_EQ(&record.GetParams(0), first); // list 0 stays
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(&record.GetParams(a), &record.GetParams(b));
    record.MakeParameterLists(1);
    EXPECT_EQ(&record.GetParams(3), first);
}
