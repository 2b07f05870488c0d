// Parse failures and the error list: syntax errors, the parser stack's limit, errors recorded
// by actions, and the list's order and de-duplication.
#include "tests/External/quelvar/ParseFixture.h"

#include <gtest/gtest.h>

using namespace Quelvar;

namespace
{
    std::string NestedCategories(int depth)
    {
        std::string text = "Shader \"Deep\" {\n";
        for (int i = 0; i < depth; ++i)
            text += "Category { ";
        text += "SubShader { Pass { Cull Front } }";
        for (int i = 0; i < depth; ++i)
            text += " }";
        return text + "\n}";
    }
}

TEST(ShaderParserErrors, SyntaxErrorsCarryTheirLineAndStopTheParse)
{
    struct Case { const char* name; const char* text; std::vector<std::string> messages; };
    const Case cases[] = {
        {"empty text", "", {"1: Parse error: syntax error"}},
        {"a word no rule takes", "Shader \"T\" {\n\n  Bogus\n}", {"3: Parse error: syntax error"}},
        {"a subshader without a pass", "Shader \"T\" {\n SubShader { }\n}", {"2: Parse error: syntax error"}},
        {"a state command after the last pass", "Shader \"T\" { SubShader { Pass { } Cull Off } }", {"1: Parse error: syntax error"}},
        {"a Program after the texture stages", "Shader \"T\" { SubShader { Pass { SetTexture [_A] Program \"vp\" { } } } }",
         {"1: Parse error: syntax error"}},
        {"an unclosed string", "Shader \"T\" { SubShader { Pass { Name \"open } } }", {"1: Parse error: syntax error"}},
        {"a byte outside ASCII", "Shader \"T\" { \xC3\xA9 }", {"1: Parse error: syntax error"}},
        {"no recovery after the first error", "Shader \"T\" {\n Bogus\n Bogus\n}", {"2: Parse error: syntax error"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseText(c.text);
        EXPECT_EQ(parsed->shader, nullptr);
        EXPECT_EQ(parsed->Messages(), c.messages);
    }
}

TEST(ShaderParserErrors, StackGrowsFromTwoHundredEntriesAndStopsAtItsLimit)
{
    // Each category level holds five stack entries: 100 levels need the stack grown past 200.
    const auto deep = ParseText(NestedCategories(100));
    ASSERT_NE(deep->shader, nullptr) << ::testing::PrintToString(deep->Messages());
    EXPECT_EQ(deep->FirstPass()->state.cullMode, 1);

    // 1996 levels and the shader around them fill the 10000 entries; one more level passes the
    // limit: a message, no shader, and no stack overflow.
    EXPECT_NE(ParseText(NestedCategories(1996))->shader, nullptr);
    const auto tooDeep = ParseText(NestedCategories(1997));
    EXPECT_EQ(tooDeep->shader, nullptr);
    EXPECT_EQ(tooDeep->Messages(), std::vector<std::string>{"2: Parse error: memory exhausted"});

    // The parser's state is whole again after the failure.
    EXPECT_NE(ParseText(NestedCategories(3))->shader, nullptr);
}

TEST(ShaderParserErrors, ActionErrorsAreRecordedAndTheParseGoesOn)
{
    const auto parsed = ParseText("Shader \"T\" {\n"
                                  " SubShader {\n"
                                  "  BindChannels { Bind \"normal\", Vertex Bind \"texcoord0\", TexCoord Bind \"color\", color }\n"
                                  "  Pass {\n"
                                  "   Program \"xx\" { SubProgram { \"a\" } }\n"
                                  "   Program \"vp\" { SubProgram { \"first\" } }\n"
                                  "   Program \"vp\" { SubProgram { \"second\" } }\n"
                                  "  }\n"
                                  " }\n"
                                  "}");
    ASSERT_NE(parsed->shader, nullptr);
    EXPECT_TRUE(parsed->errors.HasErrors());
    EXPECT_EQ(parsed->Messages(), (std::vector<std::string>{
                                      "0: Invalid channel binding (-1 to 4)",
                                      "0: Invalid channel binding (1 to 1)",
                                      "5: Parse error: Shader program had errors",
                                      "7: Parse error: Shader program of type 'vp' already exists",
                                  }));
    const ParserPass* pass = parsed->FirstPass();
    ASSERT_NE(pass, nullptr);
    // The refused bindings were not added; the valid one was.
    EXPECT_EQ(pass->state.channels.sources[1], kSourceNone);
    EXPECT_EQ(pass->state.channels.sources[4], kSourceNone);
    EXPECT_EQ(pass->state.channels.sources[2], kSourceColor);
    // The later program replaced the earlier one.
    ASSERT_NE(pass->programs[1], nullptr);
    ASSERT_EQ(pass->programs[1]->subPrograms.size(), 1u);
    EXPECT_EQ(pass->programs[1]->subPrograms[0]->programText, "second");
}

TEST(ShaderParserErrors, ListIsOrderedByLineThenTextWithoutRepeats)
{
    ShaderErrors errors;
    errors.AddShaderError("b", 3, false);
    errors.AddShaderError("a", 3, true);
    errors.AddShaderError("z", -1, true);
    errors.AddShaderError("b", 3, true); // same line and text: not added, whatever its kind
    errors.AddShaderError("b", 1, false);
    std::vector<std::string> listed;
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
        listed.push_back(std::to_string(error.line) + error.message + (error.warning ? "w" : "e"));
    EXPECT_EQ(listed, (std::vector<std::string>{"-1zw", "1be", "3aw", "3be"}));
    EXPECT_TRUE(errors.HasErrors());

    ShaderErrors warnings;
    warnings.AddShaderError("only a warning", 0, true);
    EXPECT_FALSE(warnings.HasErrors());
    warnings.Clear();
    EXPECT_TRUE(warnings.IsEmpty());

    // The same binding refused twice in one block is one record; the same directive on two lines
    // is two (a directive's own line end is not counted).
    const auto parsed = ParseText("Shader \"T\" { SubShader {\n"
                                  "BindChannels { Bind \"normal\", Vertex Bind \"normal\", Vertex }\n"
                                  "#error twice\n#error twice\n\n#error twice\n"
                                  "Pass { } } }");
    ASSERT_NE(parsed->shader, nullptr);
    EXPECT_EQ(parsed->Messages(), (std::vector<std::string>{"0: Invalid channel binding (1 to 1)", "3: twice", "4: twice"}));
}

TEST(ShaderParserErrors, ProgramOutsideAPassHasNoEffect)
{
    const auto parsed = ParseText("Shader \"T\" { SubShader { Program \"vp\" { SubProgram { \"lost\" } }\n"
                                  " Pass { } Program \"fp\" { SubProgram { \"after\" } } Pass { } } }");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    for (size_t i = 0; i < 2; ++i)
    {
        const ParserPass* pass = parsed->Pass(0, i);
        ASSERT_NE(pass, nullptr);
        for (const auto& program : pass->programs)
            EXPECT_EQ(program, nullptr);
    }
}
