// The project's own shaders (Runtime/Shaders/Builtin) parse without a message, and the error
// shader makes the records every unsupported shader is drawn with.
#include "tests/External/quelvar/ParseFixture.h"

#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Utilities/File.h"

#include <gtest/gtest.h>

#include <set>

using namespace Quelvar;

namespace
{
    // Parses the project's shader sources, read from MIREL_BUILTIN_SHADERS_DIR at run time, and
    // checks the records that come out. ReadBuiltinShader loads a source by its bare file name and
    // ParseText turns it into a shader with its messages. One test sweeps the whole directory for
    // two renderers; the other two pin exact values of the error shader and of a clipped GUI
    // shader.
    std::string ReadBuiltinShader(const std::string& name)
    {
        std::string text;
        ReadFileToString(JoinPath(MIREL_BUILTIN_SHADERS_DIR, name), text);
        return text;
    }
}

TEST(BuiltinShaders, EveryShaderParsesWithoutMessages)
{
    std::set<std::string> paths;
    ASSERT_TRUE(ListDirectoryEntries(MIREL_BUILTIN_SHADERS_DIR, paths));
    // The listing gives paths, but the required names and ReadBuiltinShader work with bare file
    // names, so only the last component is kept.
    std::set<std::string> entries;
    for (const std::string& path : paths)
        entries.insert(GetLastPathComponent(path));
    // The ones the engine asks for by name.
    const char* const required[] = {
        "Internal-ErrorShader.shader", "Internal-GUITexture.shader", "Internal-GUITextureClip.shader",
        "Internal-GUITextureClipText.shader", "Internal-GUITextureBlit.shader", "Internal-Flare.shader",
        "Internal-Halo.shader", "Internal-BlitCopy.shader", "Font.shader",
    };
    // Not fatal, so one run reports every name that is missing.
    for (const char* name : required)
        EXPECT_EQ(entries.count(name), 1u) << name;

    for (const std::string& name : entries)
    {
        SCOPED_TRACE(name);
        const std::string text = ReadBuiltinShader(name);
        // ReadBuiltinShader does not pass on whether the read worked, so a source without text is
        // caught here. The fatal check ends the sweep at that file; the trace above names it.
        ASSERT_FALSE(text.empty());
        // The renderer is an input of the parse, so a source that is fine for one may still give
        // messages for the other.
        for (const int renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES})
        {
            const auto parsed = ParseText(text, renderer);
            ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
            EXPECT_TRUE(parsed->errors.IsEmpty()) << ::testing::PrintToString(parsed->Messages());
            EXPECT_FALSE(parsed->shader->subShaders.empty());
        }
    }
}

TEST(BuiltinShaders, ErrorShaderIsMagentaWithCullingOff)
{
    const std::string text = ReadBuiltinShader("Internal-ErrorShader.shader");
    // Pins the source's exact length in bytes: any edit that changes it, even different line
    // endings, shows up here.
    EXPECT_EQ(text.size(), 150u);
    const auto parsed = ParseText(text);
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    EXPECT_TRUE(parsed->errors.IsEmpty());
    const ParserShader& shader = *parsed->shader;
    EXPECT_EQ(shader.name, "Default");
    ASSERT_EQ(shader.subShaders.size(), 1u);
    // Tag names and values are both compared as ids from GetTagID. The extra parentheses keep the
    // preprocessor from splitting the braces at the comma.
    EXPECT_EQ(shader.subShaders[0]->tags, (ParserTagMap{{GetTagID("ForceSupported"), GetTagID("True")}}));
    ASSERT_EQ(shader.subShaders[0]->passes.size(), 1u);
    const ParserPass* pass = parsed->FirstPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->state.cullMode, 0);
    ASSERT_EQ(pass->stages.size(), 1u);
    const ParserTextureStage& stage = pass->stages[0];
    EXPECT_EQ(stage.texture, PropertyName::Init("_Dummy"));
    EXPECT_TRUE(stage.hasConstantColor);
    const SerializedVector& c = stage.constantColor;
    // Red and blue full, green none, alpha 1: opaque magenta. The four parts are compared as one
    // vector, so a failure prints them together.
    EXPECT_EQ((std::vector<float>{c.x.val, c.y.val, c.z.val, c.w.val}), (std::vector<float>{1, 0, 1, 1}));
    EXPECT_EQ(c.ref, -1);
    // The combiner takes the constant, colour and alpha.
    EXPECT_EQ(stage.colorCombiner, MakeCombinerCode(1, 2, 0, 0));
    EXPECT_EQ(stage.alphaCombiner, MakeCombinerCode(1, 2, 0, 0));
}

TEST(BuiltinShaders, GUIShadersBlendAndClip)
{
    const auto parsed = ParseText(ReadBuiltinShader("Internal-GUITextureClip.shader"));
    const ParserPass* pass = parsed->FirstPass();
    // Has to come before the name is read: without a pass there may be no shader to dereference.
    ASSERT_NE(pass, nullptr) << ::testing::PrintToString(parsed->Messages());
    EXPECT_EQ(parsed->shader->name, "Hidden/Internal-GUITextureClip");
    EXPECT_EQ((std::vector<int>{pass->state.srcBlend, pass->state.dstBlend}), (std::vector<int>{5, 10}));
    EXPECT_EQ(pass->state.zTest, 8);
    EXPECT_FALSE(pass->state.zWrite);
    EXPECT_EQ(pass->state.fogMode, 0);
    // Bits 1, 2 and 4 give 2 + 4 + 16 = 22. The comparison is for equality, so an additional
    // channel fails as well as a lost one.
    EXPECT_EQ(pass->state.channels.channelMask, (1u << 1) | (1u << 2) | (1u << 4));
    // Fatal, since the checks below index the second stage.
    ASSERT_EQ(pass->stages.size(), 2u);
    EXPECT_EQ(pass->stages[1].texture, PropertyName::Init("_GUIClipTexture"));
    // Colour from the previous stage, alpha times the clip texture's alpha.
    EXPECT_EQ(pass->stages[1].colorCombiner, MakeCombinerCode(1, 0, 0, 0));
    EXPECT_EQ(pass->stages[1].alphaCombiner, MakeCombinerCode(1, 4, 1, 5));
}
