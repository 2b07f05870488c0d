// The scanner's words, states and directives, seen through what the parser makes of them.
#include "tests/External/quelvar/ParseFixture.h"

#include <gtest/gtest.h>

using namespace Quelvar;

namespace
{
    // One row of the state table. passBody is wrapped into a whole shader and parsed, then field
    // picks one number out of the first pass's state to compare with expected. Reading through a
    // function lets one loop check members of different types.
    struct StateCase
    {
        const char* name;
        // Text placed inside the Pass block. It may hold several states or line feeds, as the rows
        // about comments and repeated Fog blocks do.
        const char* passBody;
        int (*field)(const ParserShaderState&);
        int expected;
    };

    // Captureless readers, one for each state member under test. Each gives an int, so a bool such
    // as lighting becomes 1 or 0 and a name is judged by its length.
    int ZTestOf(const ParserShaderState& s) { return s.zTest; }
    int AlphaTestOf(const ParserShaderState& s) { return s.alphaTest; }
    int ColorMaskOf(const ParserShaderState& s) { return s.colorMask; }
    int CullOf(const ParserShaderState& s) { return s.cullMode; }
    int SrcBlendOf(const ParserShaderState& s) { return s.srcBlend; }
    int DstBlendOf(const ParserShaderState& s) { return s.dstBlend; }
    int ColorMaterialOf(const ParserShaderState& s) { return s.colorMaterial; }
    int FogModeOf(const ParserShaderState& s) { return s.fogMode; }
    int LightingOf(const ParserShaderState& s) { return s.lighting ? 1 : 0; }
    int NameLengthOf(const ParserShaderState& s) { return static_cast<int>(s.name.size()); }

    // Gives null both when there is no first pass and when that pass has no stages, so callers
    // check one pointer. The result points into parsed and is valid only while the parsed shader
    // lives and its stages are unchanged.
    const ParserTextureStage* FirstStage(const ParsedShader& parsed)
    {
        const ParserPass* pass = parsed.FirstPass();
        return pass != nullptr && !pass->stages.empty() ? &pass->stages[0] : nullptr;
    }
}

TEST(ShaderScanner, WordsOfEachStateGiveTheirCodes)
{
    const StateCase cases[] = {
        {"ZTest LEqual", "ZTest LEqual", ZTestOf, 4},
        {"ZTest True is LEqual", "ZTest True", ZTestOf, 4},
        {"ZTest Off", "ZTest Off", ZTestOf, 0},
        {"ZTest False", "ZTest False", ZTestOf, 0},
        {"comparison words in any case", "ztest GREATER", ZTestOf, 5},
        {"ZTest Always", "ZTest Always", ZTestOf, 8},
        {"AlphaTest NotEqual", "AlphaTest NotEqual 0.5", AlphaTestOf, 6},
        {"ColorMask RGB", "ColorMask RGB", ColorMaskOf, 14},
        {"ColorMask A", "ColorMask A", ColorMaskOf, 1},
        {"ColorMask 0", "ColorMask 0", ColorMaskOf, 0},
        {"ColorMask in lower case", "ColorMask rgba", ColorMaskOf, 15},
        {"ColorMask Off", "ColorMask Off", ColorMaskOf, 0},
        {"Cull Front", "Cull Front", CullOf, 1},
        {"Cull Back", "CULL back", CullOf, 2},
        {"Cull Off", "Cull Off", CullOf, 0},
        {"constant-colour factors act as One", "Blend One OneMinusConstantAlpha", SrcBlendOf, 1},
        {"constant-colour factors act as Zero", "Blend One OneMinusConstantAlpha", DstBlendOf, 0},
        {"SrcAlphaSaturate", "Blend SrcAlphaSaturate DstAlpha", SrcBlendOf, 9},
        {"ColorMaterial skips other text", "ColorMaterial Ambient\n Diffuse AmbientAndDiffuse", ColorMaterialOf, 2},
        {"ColorMaterial Emission", "ColorMaterial Emission", ColorMaterialOf, 1},
        {"fog Off is a fog mode", "Fog { Mode Off }", FogModeOf, 0},
        {"fog Exp2", "Fog { Mode Exp2 }", FogModeOf, 3},
        {"fog Global", "Fog { Mode Linear } Fog { Mode Global }", FogModeOf, -1},
        {"True is On", "Lighting True", LightingOf, 1},
        {"nested comments end at the outer close", "/* a /* b */ still */ ZTest Greater", ZTestOf, 5},
        {"a closing mark's slash opens again", "/* /* x */* y */ */ ZTest Greater", ZTestOf, 5},
        {"line comments", "// ZTest Greater\nZTest Less", ZTestOf, 2},
        {"a quoted name keeps its line feed", "Name \"a\nb\"", NameLengthOf, 3},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseText(ShaderWithPass(c.passBody));
        // ASSERT leaves the whole test, not just this row, so the rows after a failing one do not
        // run. It has to come first because the next check dereferences the pass.
        ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
        EXPECT_EQ(c.field(parsed->FirstPass()->state), c.expected);
        // The messages include warnings as well as errors, so a word that gives the right code but
        // adds a message still fails here.
        EXPECT_TRUE(parsed->errors.IsEmpty()) << ::testing::PrintToString(parsed->Messages());
    }
}

// A source followed by exactly one blank and "alpha" has to be scanned as a single word. With two
// blanks or a tab the source ends first, "alpha" arrives as a separate identifier, and the grammar
// has no place for it.
TEST(ShaderScanner, CombineSourcesWithOneBlankAreAlphaSources)
{
    struct Case { const char* name; const char* stage; bool parses; uint32_t colorCombiner; };
    // The expected codes build on each other. Plain sources are previous 0, texture 1, constant 2
    // and primary 3; "alpha" adds 4 and "one -" adds 8, so "one - texture" is 9. The first
    // argument is the scale, 2 for double and 4 for quad. In the three-source forms the third
    // argument carries a source in its low bits: lerp(texture) is 0x80 + 1 = 0x81, and "* primary
    // alpha -" is 0xE0 + 7 = 0xE7.
    const Case cases[] = {
        {"Previous Alpha", "combine previous alpha", true, MakeCombinerCode(1, 4, 0, 0)},
        {"Texture Alpha", "combine Texture Alpha", true, MakeCombinerCode(1, 5, 0, 0)},
        {"Constant Alpha", "combine constant alpha", true, MakeCombinerCode(1, 6, 0, 0)},
        {"Primary Alpha", "combine primary alpha", true, MakeCombinerCode(1, 7, 0, 0)},
        {"two blanks: a source and an identifier", "combine previous  alpha", false, 0},
        {"a tab is not the blank", "combine previous\talpha", false, 0},
        {"one minus", "combine one - texture", true, MakeCombinerCode(1, 9, 0, 0)},
        {"multiply doubled", "combine texture * primary double", true, MakeCombinerCode(2, 1, 1, 3)},
        {"add signed", "combine texture +- previous quad", true, MakeCombinerCode(4, 1, 3, 0)},
        {"subtract", "combine texture - constant", true, MakeCombinerCode(1, 1, 4, 2)},
        {"dot3rgba", "combine texture dot3rgba primary", true, MakeCombinerCode(1, 1, 7, 3)},
        {"lerp by the texture", "combine previous lerp(texture) constant", true, MakeCombinerCode(1, 0, 0x81, 2)},
        {"multiply-add", "combine texture * constant + previous", true, MakeCombinerCode(1, 1, 0xA2, 0)},
        {"multiply-add-signed", "combine texture * constant + - previous", true, MakeCombinerCode(1, 1, 0xC2, 0)},
        {"multiply-subtract", "combine texture * primary alpha - previous", true, MakeCombinerCode(1, 1, 0xE7, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseText(ShaderWithPass(std::string("SetTexture [_MainTex] { ") + c.stage + " }"));
        if (!c.parses)
        {
            EXPECT_EQ(parsed->shader, nullptr);
            EXPECT_EQ(parsed->Messages(), std::vector<std::string>{"4: Parse error: syntax error"});
            continue;
        }
        const ParserTextureStage* stage = FirstStage(*parsed);
        ASSERT_NE(stage, nullptr) << ::testing::PrintToString(parsed->Messages());
        EXPECT_EQ(stage->colorCombiner, c.colorCombiner);
        // With no comma in the combine text, one combiner serves both channels and the same code
        // is expected twice.
        EXPECT_EQ(stage->alphaCombiner, c.colorCombiner);
    }
}

TEST(ShaderScanner, SeparateAlphaCombinerTakesTheAlphaChannel)
{
    // The same text stands on both sides of the comma, yet the codes differ. On the alpha side
    // each plain source turns into its alpha form by adding 4: texture goes from 1 to 5 and
    // primary from 3 to 7, while the operation stays 1.
    const auto parsed = ParseText(ShaderWithPass("SetTexture [_MainTex] { combine texture * primary, texture * primary }"));
    const ParserTextureStage* stage = FirstStage(*parsed);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->colorCombiner, MakeCombinerCode(1, 1, 1, 3));
    EXPECT_EQ(stage->alphaCombiner, MakeCombinerCode(1, 5, 1, 7));
}

TEST(ShaderScanner, NumbersHaveNoExponent)
{
    // Digits may be missing on either side of the point: "-.5" has none before it and "12." none
    // after it.
    const auto literal = ParseText(ShaderWithPass("Offset -.5, 12."));
    ASSERT_NE(literal->FirstPass(), nullptr);
    EXPECT_FLOAT_EQ(literal->FirstPass()->state.offsetFactor, -0.5f);
    EXPECT_FLOAT_EQ(literal->FirstPass()->state.offsetUnits, 12.0f);

    // The "e5" cannot be part of the number, so what follows the 1 is not the comma that Offset
    // needs, and the whole parse fails instead of reading 100000.
    const auto exponent = ParseText(ShaderWithPass("Offset 1e5, 2"));
    EXPECT_EQ(exponent->shader, nullptr);
    EXPECT_EQ(exponent->Messages(), std::vector<std::string>{"4: Parse error: syntax error"});
}

TEST(ShaderScanner, LineDirectiveSetsTheNextLine)
{
    const auto parsed = ParseText(ShaderWithPass("#line 40\nZTest Bogus"));
    EXPECT_EQ(parsed->shader, nullptr);
    EXPECT_EQ(parsed->Messages(), std::vector<std::string>{"40: Parse error: syntax error"});

    // Blanks between the digits are skipped.
    const auto spaced = ParseText("#line 1 2\nShader \"T\" { Bogus }");
    EXPECT_EQ(spaced->Messages(), std::vector<std::string>{"12: Parse error: syntax error"});

    // Each line feed inside a quoted text counts; CR LF, LF CR, CR and LF are one line each.
    const auto quoted = ParseText(ShaderWithPass("Name \"a\nb\"\nZTest Bogus"));
    EXPECT_EQ(quoted->Messages(), std::vector<std::string>{"6: Parse error: syntax error"});
    const auto lineEnds = ParseText("Shader \"T\" {\r\n\n\r\r\n Bogus }");
    EXPECT_EQ(lineEnds->Messages(), std::vector<std::string>{"4: Parse error: syntax error"});
}

TEST(ShaderScanner, WarningAndErrorDirectivesRecordTheirMessage)
{
    // The blanks between the directive and its message are dropped, while the blank at the end of
    // "broken " is kept. Neither directive stops the parse, so a shader still comes out even
    // though an error is recorded.
    const auto parsed = ParseText("Shader \"T\" {\n#warning  look here\n#error broken \n SubShader { Pass { } } }");
    ASSERT_NE(parsed->shader, nullptr);
    // The directive's line end is consumed with it and not counted.
    EXPECT_EQ(parsed->Messages(), (std::vector<std::string>{"2: broken ", "2: look here (warning)"}));
    // The #error text counts as a real error although the shader exists, so a non-null shader
    // alone does not show that the source had no errors.
    EXPECT_TRUE(parsed->errors.HasErrors());

    struct Case { const char* name; const char* text; const char* message; };
    // A directive needs some message text and then a line end. The first row has a line end but no
    // message, the second a message but no line end, and the third neither. The report is the same
    // for each, apart from the directive's name.
    const Case unterminated[] = {
        {"line end before the message", "Shader \"T\" { #warning \n }", "1: Parse error: #warning not terminated"},
        {"text ends after the message", "Shader \"T\" { #error no line end", "1: Parse error: #error not terminated"},
        {"text ends at the directive", "Shader \"T\" { #warning", "1: Parse error: #warning not terminated"},
    };
    for (const Case& c : unterminated)
    {
        SCOPED_TRACE(c.name);
        const auto failed = ParseText(c.text);
        EXPECT_EQ(failed->shader, nullptr);
        const std::vector<std::string> messages = failed->Messages();
        // Searches the list instead of comparing it whole, because other messages may stand beside
        // the expected one.
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end()) << ::testing::PrintToString(messages);
    }
}

TEST(ShaderScanner, UnclosedBlockCommentIsReported)
{
    // The inner comment closes; the outer one never does.
    const auto parsed = ParseText("Shader \"T\" { SubShader { Pass { } } }\n/* outer /* inner */\n");
    EXPECT_TRUE(parsed->errors.HasErrors());
    EXPECT_EQ(parsed->Messages(), std::vector<std::string>{"3: Parse error: Block comment not closed (EOF in comment)"});
}

TEST(ShaderScanner, ZeroByteEndsTheInput)
{
    // The zero byte is added as a single char to a std::string, since a string literal holding it
    // would be cut there when converted. The text after it would be a syntax error if it were
    // scanned.
    const std::string complete = std::string("Shader \"T\" { SubShader { Pass { } } }") + '\0' + "} garbage {";
    const auto parsed = ParseText(complete);
    EXPECT_NE(parsed->shader, nullptr);
    EXPECT_TRUE(parsed->errors.IsEmpty());

    // Here the zero byte comes before the closing braces. The rest would complete the shader, so a
    // null result shows that it was not read.
    const std::string cut = std::string("Shader \"T\" { SubShader {") + '\0' + " Pass { } } }";
    EXPECT_EQ(ParseText(cut)->shader, nullptr);
}

TEST(ShaderScanner, TexturePropertyWithoutBracesStaysInTextureState)
{
    // The empty braces after the default value end the texture state, so the Color on the next
    // line is scanned as a property type again.
    const std::string withBraces = "Shader \"T\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {}\n"
                                   " _Color (\"Tint\", Color) = (1,1,1,1) } SubShader { Pass { } } }";
    const auto parsed = ParseText(withBraces);
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    EXPECT_EQ(parsed->shader->properties.size(), 2u);

    // Without the braces the texture state lasts to the next '}': Color scans as a name there.
    const std::string without = "Shader \"T\" { Properties { _MainTex (\"Base\", 2D) = \"white\"\n"
                                " _Color (\"Tint\", Color) = (1,1,1,1) } SubShader { Pass { } } }";
    const auto failed = ParseText(without);
    EXPECT_EQ(failed->shader, nullptr);
    EXPECT_EQ(failed->Messages(), std::vector<std::string>{"2: Parse error: syntax error"});

    // A texture property last in its block is closed by the block's own '}'.
    const std::string last = "Shader \"T\" { Properties { _Color (\"Tint\", Color) = (1,1,1,1)\n"
                             " _MainTex (\"Base\", 2D) = \"white\" } SubShader { Pass { } } }";
    EXPECT_NE(ParseText(last)->shader, nullptr);
}

// Keywords match in any mix of cases and need no blank before a brace, as "Pass{" shows. A longer
// word that merely begins with one, such as "Passes", must not be split into the keyword and a
// remainder.
TEST(ShaderScanner, KeywordsAreWholeWords)
{
    EXPECT_NE(ParseText("Shader \"T\" { SubShader { Pass{ } } }")->shader, nullptr);
    EXPECT_NE(ParseText("shader \"T\" { SUBSHADER { pAsS { } } }")->shader, nullptr);
    EXPECT_EQ(ParseText("Shader \"T\" { SubShader { Passes { } } }")->shader, nullptr);
}
