// The grammar's actions: the records a parse makes, state inheritance, and sub-program filtering.
#include "tests/External/quelvar/ParseFixture.h"

#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

#include <gtest/gtest.h>

using namespace Quelvar;

namespace
{
    // An index past the end gives null, the same as a null program, so callers can assert on the
    // result before reading it. The pointer belongs to the parse result and is only good while
    // that result is alive.
    const ParserSubProgram* SubProgramText(const ParserProgram* program, size_t index)
    {
        return program != nullptr && index < program->subPrograms.size() ? program->subPrograms[index].get() : nullptr;
    }

    // Flattens one program slot to its texts, in the order the sub-programs were kept. In these
    // tests slot 1 holds "vp" and slot 2 holds "fp". A null pass, an empty slot and a program
    // without sub-programs all give an empty list, so an expected {} does not tell them apart. The
    // slot is not range-checked.
    std::vector<std::string> ProgramTexts(const ParserPass* pass, int slot)
    {
        std::vector<std::string> texts;
        if (pass != nullptr && pass->programs[slot] != nullptr)
        {
            for (const auto& subProgram : pass->programs[slot]->subPrograms)
                texts.push_back(subProgram->programText);
        }
        return texts;
    }
}

// A command written between passes changes the state that the following passes of the same
// subshader start from. A command inside a pass changes only that pass. The passes without
// commands of their own are there to show what was inherited.
TEST(ShaderParser, StateIsInheritedByLaterPassesOnly)
{
    const auto parsed = ParseText("Shader \"T\" {\n"
                                  " SubShader {\n"
                                  "  Pass { }\n"
                                  "  Cull Front\n"
                                  "  Pass { ZTest Greater }\n"
                                  "  Pass { Cull Off }\n"
                                  "  Pass { }\n"
                                  " }\n"
                                  " SubShader { Pass { } }\n"
                                  "}");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    ASSERT_EQ(parsed->shader->subShaders.size(), 2u);
    struct Expected { size_t subShader, pass; int cull, zTest; };
    // Columns are subshader, pass, cull and zTest, and 2 and 4 are the defaults. Pass 0 comes
    // before Cull Front and keeps them. Pass 1 inherits cull 1 and sets zTest 5. Pass 2 overrides
    // cull with 0 and is back at zTest 4, as pass 1's ZTest did not leak. Pass 3 has cull 1 again,
    // so pass 2's Cull Off did not leak either. The second subshader starts from the defaults.
    const Expected expected[] = {{0, 0, 2, 4}, {0, 1, 1, 5}, {0, 2, 0, 4}, {0, 3, 1, 4}, {1, 0, 2, 4}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(testing::Message() << "subshader " << e.subShader << " pass " << e.pass);
        const ParserPass* pass = parsed->Pass(e.subShader, e.pass);
        // A fatal assertion leaves the whole test, not just this round of the loop, so the state
        // is not read through a null pass.
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->state.cullMode, e.cull);
        EXPECT_EQ(pass->state.zTest, e.zTest);
    }
}

// Categories leave no level of their own in the result. The two subshaders inside the category and
// the one after it end up in one flat list, numbered 0 to 2 in source order.
TEST(ShaderParser, CategoryStateReachesEverySubShaderInside)
{
    const auto parsed = ParseText("Shader \"T\" { Category { ZWrite Off Fog { Mode Off }\n"
                                  " SubShader { Pass { } } SubShader { Pass { ZWrite On } } }\n"
                                  " SubShader { Pass { } } }");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    ASSERT_EQ(parsed->shader->subShaders.size(), 3u);
    EXPECT_FALSE(parsed->Pass(0, 0)->state.zWrite);
    EXPECT_EQ(parsed->Pass(0, 0)->state.fogMode, 0);
    // The pass's own ZWrite On is applied on top of the category's ZWrite Off, so the inner
    // command wins here. Tags work the other way round, as the next test shows.
    EXPECT_TRUE(parsed->Pass(1, 0)->state.zWrite);
    EXPECT_TRUE(parsed->Pass(2, 0)->state.zWrite);
    // The category's Fog { Mode Off } gives 0, while -1 means that no fog mode was set. Subshader
    // 2 must show -1, because the category's state ends at its closing brace.
    EXPECT_EQ(parsed->Pass(2, 0)->state.fogMode, -1);
}

// Unlike other state, a tag already set by the subshader is not replaced by the pass. The pass
// asks for Transparent but keeps Geometry, and gains only LightMode, which the subshader did not
// set.
TEST(ShaderParser, OuterTagsWinOverInnerOnes)
{
    const auto parsed = ParseText("Shader \"T\" { SubShader { Tags { Queue = Geometry } LOD 200\n"
                                  " Pass { Tags { queue = Transparent \"LightMode\" = \"Vertex\" } } } }");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    const ParserSubShader& subShader = *parsed->shader->subShaders[0];
    EXPECT_EQ(subShader.lod, 200);
    EXPECT_EQ(subShader.tags, (ParserTagMap{{GetTagID("Queue"), GetTagID("Geometry")}}));
    const ParserPass* pass = parsed->FirstPass();
    // Exactly two entries are expected. The pass wrote "queue" in lower case, so a third entry
    // here would mean that tag names had become case-sensitive.
    EXPECT_EQ(pass->state.tags, (ParserTagMap{{GetTagID("Queue"), GetTagID("Geometry")}, {GetTagID("LightMode"), GetTagID("Vertex")}}));
}

// One factor pair, or one blend operation, sets colour and alpha alike. After a comma, the second
// pair or operation goes to alpha alone.
TEST(ShaderParser, BlendFormsSetColourAndAlphaFactors)
{
    struct Case { const char* command; int src, dst, srcAlpha, dstAlpha, op, opAlpha; };
    // The numbers are the colour pair, the alpha pair, then the colour and alpha operations.
    // "Blend One One, Zero SrcAlpha" gives colour 1, 1 and alpha 0, 5. In the third row Blend Off
    // puts both pairs back to 1, 0, the values also seen when only BlendOp is given, so the later
    // command in a pass wins.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", 5, 10, 5, 10, 0, 0},
        {"Blend One One, Zero SrcAlpha", 1, 1, 0, 5, 0, 0},
        {"Blend DstColor Zero Blend Off", 1, 0, 1, 0, 0, 0},
        {"BlendOp Max", 1, 0, 1, 0, 4, 4},
        {"BlendOp Add, RevSub", 1, 0, 1, 0, 0, 2},
        {"Blend SrcColor OneMinusDstColor BlendOp Min, Sub", 3, 4, 3, 4, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        const auto parsed = ParseText(ShaderWithPass(c.command));
        ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
        const ParserShaderState& s = parsed->FirstPass()->state;
        // Comparing two whole lists prints all six values when one differs, which shows whether a
        // factor landed in the wrong place.
        EXPECT_EQ((std::vector<int>{s.srcBlend, s.dstBlend, s.srcBlendAlpha, s.dstBlendAlpha, s.blendOp, s.blendOpAlpha}),
                  (std::vector<int>{c.src, c.dst, c.srcAlpha, c.dstAlpha, c.op, c.opAlpha}));
    }
}

// Filtering happens during the parse, for the renderer passed to ParseText, so the same text is
// parsed again for each case. A sub-program without a name suits every renderer, and one name may
// list several, as "opengl gles " does.
TEST(ShaderParser, SubProgramsForOtherRenderersAreDropped)
{
    const std::string text = ShaderWithPass("Program \"vp\" {\n"
                                            " SubProgram \"gles \" { \"for gles\" }\n"
                                            " SubProgram \"d3d9 \" { Keywords { \"SPOT\" } \"for d3d9\" }\n"
                                            " SubProgram \"glesdesktop \" { \"for desktop\" }\n"
                                            " SubProgram { \"for all\" }\n"
                                            "}\n"
                                            "Program \"fp\" { SubProgram \"opengl gles \" { \"fragment\" } }");
    struct Case { const char* name; int renderer; std::vector<std::string> vertex; std::vector<std::string> fragment; };
    // Expected texts stand in source order. The d3d9 row has no fragment text because "opengl gles
    // " does not cover that renderer. The ES 2.0 row must not pick up "glesdesktop ", although
    // that name starts with the same letters.
    const Case cases[] = {
        {"OpenGL ES 2.0 keeps \"gles \"", kGfxRendererOpenGLES20, {"for gles", "for all"}, {"fragment"}},
        {"d3d9", 1, {"for d3d9", "for all"}, {}},
        {"desktop GLES", kGfxRendererOpenGLES20Alt, {"for desktop", "for all"}, {}},
        {"OpenGL", 0, {"for all"}, {"fragment"}},
        {"type 5 keeps only the unnamed", 5, {"for all"}, {}},
        {"OpenGL ES 1.1 keeps everything", kGfxRendererOpenGLES, {"for gles", "for d3d9", "for desktop", "for all"}, {"fragment"}},
        {"the null device keeps everything", kGfxRendererNull, {"for gles", "for d3d9", "for desktop", "for all"}, {"fragment"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseText(text, c.renderer);
        ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
        EXPECT_EQ(ProgramTexts(parsed->FirstPass(), 1), c.vertex);
        EXPECT_EQ(ProgramTexts(parsed->FirstPass(), 2), c.fragment);
        // Dropping a sub-program is normal filtering and must not be recorded as an error or a
        // warning.
        EXPECT_TRUE(parsed->errors.IsEmpty());
    }
    // The space at the end of a name counts: "gles" without it is taken as another renderer's,
    // even on ES 2.0. A null name, like a sub-program without one, is never another renderer's.
    EXPECT_TRUE(IsSubProgramForOtherRenderer(kGfxRendererOpenGLES20, "gles"));
    EXPECT_FALSE(IsSubProgramForOtherRenderer(kGfxRendererOpenGLES20, nullptr));
}

// The statements of a sub-program body fill separate lists of one record. Several have optional
// numbers, and the checks below fix both the written form and the value used when a number is left
// out.
TEST(ShaderParser, SubProgramBodyDeclaresParametersAndKeywords)
{
    const auto parsed = ParseText(ShaderWithPass(
        "Program \"vp\" { SubProgram \"gles \" {\n"
        " Keywords { \"LIGHTMAP_ON\" \"SHADOWS_OFF\" }\n"
        " Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Bind \"tangent\" ATTR3\n"
        " Float 2 [_Shininess] Vector 3 [_Color] Vector 4 [_Scale] 3 Matrix 0 [_Object] Matrix 8 [_Rows] 3\n"
        " SetTexture 0 [_MainTex] 2D 1 SetTexture 3 [_Cube] Cube SetTexture [_Other] 3D\n"
        " SetBuffer 2 [_Buffer]\n"
        " \"program text\"\n"
        "} }"));
    ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
    const ParserSubProgram* sub = SubProgramText(parsed->FirstPass()->programs[1].get(), 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->programText, "program text");
    // Keyword indexes are looked up by name, so the test does not depend on the order in which
    // keywords were registered. The 64-bit one matters, since shifting a plain int by 32 or more
    // is undefined.
    EXPECT_EQ(sub->keywordMask, (uint64_t(1) << GetShaderKeywordIndex("LIGHTMAP_ON")) | (uint64_t(1) << GetShaderKeywordIndex("SHADOWS_OFF")));
    EXPECT_EQ(sub->channels.sources[1], kSourceVertex);
    EXPECT_EQ(sub->channels.sources[5], kSourceTexCoord0);
    EXPECT_EQ(sub->channels.sources[16], kSourceTangent);
    // The mask has one bit for each bound target, not for each source: Vertex sets bit 1,
    // TexCoord0 bit 5 and ATTR3 bit 16.
    EXPECT_EQ(sub->channels.channelMask, (1u << 1) | (1u << 5) | (1u << 16));

    // Each entry reads name@index x dimension. Float gives dimension 1, Vector gives 4 unless a
    // number follows the name, so "Vector 4 [_Scale] 3" is index 4 with dimension 3.
    std::vector<std::string> vectors;
    for (const ParserVectorParam& p : sub->vectorParams)
        vectors.push_back(p.name + "@" + std::to_string(p.index) + "x" + std::to_string(p.dimension));
    EXPECT_EQ(vectors, (std::vector<std::string>{"_Shininess@2x1", "_Color@3x4", "_Scale@4x3"}));
    // The last number is the row count, which is 4 when the text gives none, as for _Object.
    std::vector<std::string> matrices;
    for (const ParserMatrixParam& p : sub->matrixParams)
        matrices.push_back(p.name + "@" + std::to_string(p.index) + "x" + std::to_string(p.rowCount));
    EXPECT_EQ(matrices, (std::vector<std::string>{"_Object@0x4", "_Rows@8x3"}));
    // Each entry reads name@index/dimension/sampler. _MainTex names sampler 1 itself. _Cube names
    // none and uses its own index, 3. _Other has no index either and gets 2, the number of
    // textures declared before it, for both.
    std::vector<std::string> textures;
    for (const ParserTextureParam& p : sub->textureParams)
        textures.push_back(p.name + "@" + std::to_string(p.index) + "/" + std::to_string(p.dimension) + "/" + std::to_string(p.samplerIndex));
    EXPECT_EQ(textures, (std::vector<std::string>{"_MainTex@0/2/1", "_Cube@3/4/3", "_Other@2/3/2"}));
    ASSERT_EQ(sub->bufferParams.size(), 1u);
    EXPECT_EQ(sub->bufferParams[0].name, "_Buffer");
    EXPECT_EQ(sub->bufferParams[0].index, 2);
}

// ConstBuffer opens a buffer, and the parameters after it go into that buffer instead of the
// sub-program's own lists. Order therefore matters: _Own comes before it and stays with the
// sub-program, while _InBuffer and _M do not.
TEST(ShaderParser, ConstantBuffersTakeTheFollowingParameters)
{
    const auto parsed = ParseText(ShaderWithPass(
        "Program \"fp\" { SubProgram { Vector 0 [_Own] ConstBuffer \"$Globals\" 32 Vector 1 [_InBuffer] Matrix 2 [_M] BindCB \"$Globals\" 0 \"t\" } }"));
    ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
    const ParserSubProgram* sub = SubProgramText(parsed->FirstPass()->programs[2].get(), 0);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->vectorParams.size(), 1u);
    EXPECT_EQ(sub->vectorParams[0].name, "_Own");
    ASSERT_EQ(sub->constantBuffers.size(), 1u);
    EXPECT_EQ(sub->constantBuffers[0].name, "$Globals");
    EXPECT_EQ(sub->constantBuffers[0].size, 32);
    ASSERT_EQ(sub->constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub->constantBuffers[0].vectorParams[0].name, "_InBuffer");
    EXPECT_EQ(sub->constantBuffers[0].matrixParams.size(), 1u);
    // BindCB adds a binding record that refers to the buffer by name. It does not declare a second
    // buffer, which is why the buffer count above stays at one.
    ASSERT_EQ(sub->constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub->constantBufferBindings[0].name, "$Globals");
}

// The entries cover how the default value and the attributes shape a property, including cases
// where the declared type is not the one stored.
TEST(ShaderParser, PropertiesBlockEntries)
{
    const auto parsed = ParseText("Shader \"T\" { Properties {\n"
                                  " _Color (\"Main Color\", Color) = (1, 0.5, 0, 1)\n"
                                  " [HIDEININSPECTOR] _Vec (\"A vector\", Float) = (1, 2, 3)\n"
                                  " [Other] _Direction (\"Direction\", Vector) = (0, 1, 0, 0)\n"
                                  " [Other] [hideInInspector] _Shininess (\"Shininess\", Float) = 0.25\n"
                                  " _Cutoff (\"Cutoff\", Range (0.1, 0.9)) = 0.5\n"
                                  " _MainTex (\"Base\", 2D) = \"white\" { TexGen CubeReflect Matrix [_TexMat] 3D LightmapMode }\n"
                                  " _Cube (\"Reflection\", Cube) = \"\" {}\n"
                                  "} SubShader { Pass { } } }");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    const std::vector<ParserProperty>& p = parsed->shader->properties;
    // The loop below runs over the parsed list but indexes the seven expected rows, so a longer
    // list must end the test here.
    ASSERT_EQ(p.size(), 7u);
    struct Expected { const char* name; const char* description; int type; int flags; float defaults[4]; };
    // _Vec is declared Float, but its default in brackets makes it a vector, and the missing
    // fourth number becomes 1. A range stores the default first and then its limits: 0.5, 0.1,
    // 0.9. Flag 1 comes from HideInInspector in any letter case, and [Other] neither sets nor
    // clears it.
    const Expected expected[] = {
        {"_Color", "Main Color", kPropColor, 0, {1, 0.5f, 0, 1}},
        {"_Vec", "A vector", kPropVector, 1, {1, 2, 3, 1}},
        {"_Direction", "Direction", kPropVector, 0, {0, 1, 0, 0}},
        {"_Shininess", "Shininess", kPropFloat, 1, {0.25f, 0, 0, 0}},
        {"_Cutoff", "Cutoff", kPropRange, 0, {0.5f, 0.1f, 0.9f, 0}},
        {"_MainTex", "Base", kPropTexture, 0, {0, 0, 0, 0}},
        {"_Cube", "Reflection", kPropTexture, 0, {0, 0, 0, 0}},
    };
    for (size_t i = 0; i < p.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p[i].name, expected[i].name);
        EXPECT_EQ(p[i].description, expected[i].description);
        EXPECT_EQ(p[i].type, expected[i].type);
        EXPECT_EQ(p[i].flags, expected[i].flags);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(p[i].defaults[k], expected[i].defaults[k]);
    }
    // The dimension is the one before ')'; the one in the braces does not count.
    EXPECT_EQ(p[5].texDimension, 2);
    EXPECT_EQ(p[5].texGenMode, 4);
    EXPECT_EQ(p[5].texMatrixName, "_TexMat");
    EXPECT_EQ(p[5].defaultTextureName, "white");
    EXPECT_EQ(p[6].texDimension, 4);
}

// Use, grab and normal passes share one list in source order, and each kind has its own record
// type.
TEST(ShaderParser, FallbackDependencyAndPassKinds)
{
    const auto parsed = ParseText("Shader \"Outer/Name\" {\n"
                                  " SubShader { UsePass \"Specular/BASE\" GrabPass { Name \"grab\" \"_GrabTexture\" Tags { A = B } }\n"
                                  "  Pass { Name \"base\" } }\n"
                                  " Fallback \"Diffuse\", 1\n"
                                  " Dependency \"BaseShader\" = \"Other/Shader\"\n"
                                  "}");
    ASSERT_NE(parsed->shader, nullptr) << ::testing::PrintToString(parsed->Messages());
    const ParserShader& shader = *parsed->shader;
    EXPECT_EQ(shader.name, "Outer/Name");
    // This name is kept outside the parse result, so it is checked before the second parse below.
    EXPECT_EQ(GetLastParsedShaderName(), "Outer/Name");
    EXPECT_EQ(shader.fallbackName, "Diffuse");
    EXPECT_FALSE(shader.fallbackOff);
    EXPECT_EQ(shader.dependencies, (std::vector<std::pair<std::string, std::string>>{{"BaseShader", "Other/Shader"}}));
    const auto& passes = shader.subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The kind is asserted before each static_cast, because the cast itself does not check that
    // the record has that type.
    ASSERT_EQ(passes[0]->GetKind(), kParserPassUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*passes[0]).useName, "Specular/BASE");
    ASSERT_EQ(passes[1]->GetKind(), kParserPassGrab);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*passes[1]);
    // Pass names are stored in upper case, for grab passes as well as normal ones, while the
    // texture name keeps its letters.
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_GrabTexture");
    EXPECT_EQ(grab.tags, (ParserTagMap{{GetTagID("A"), GetTagID("B")}}));
    ASSERT_EQ(passes[2]->GetKind(), kParserPassNormal);
    EXPECT_EQ(static_cast<const ParserPass&>(*passes[2]).state.name, "BASE");

    const auto off = ParseText("Shader \"T\" { SubShader { Pass { } } Fallback Off }");
    ASSERT_NE(off->shader, nullptr);
    // Fallback Off is recorded in a flag of its own, with the name left empty, so readers should
    // look at the flag.
    EXPECT_TRUE(off->shader->fallbackOff);
    EXPECT_EQ(off->shader->fallbackName, "");
}

// A value in these blocks is either a literal, held in val with ref -1, or a property in square
// brackets, whose id goes in ref.
TEST(ShaderParser, MaterialFogAndBindingBlocks)
{
    const auto parsed = ParseText(ShaderWithPass(
        "Material { Diffuse (1, 0, 0, 1) Ambient [_Color] Shininess [_Shininess] }\n"
        "Fog { Mode Linear Range 1, [_FogEnd] Color (1, 1, 1) Density 0.5 }\n"
        "AlphaTest Greater [_Cutoff]\n"
        "BindChannels { Bind \"Vertex\", vertex Bind \"normal\", normal Bind \"color\", Color0 }\n"
        "Color (0.5, 0.5, 0.5, 0.5) SeparateSpecular On Lighting On AlphaToMask On"));
    ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
    const ParserShaderState& s = parsed->FirstPass()->state;
    EXPECT_FLOAT_EQ(s.matDiffuse.x.val, 1.0f);
    EXPECT_EQ(s.matDiffuse.ref, -1);
    EXPECT_EQ(s.matAmbient.ref, PropertyName::Init("_Color"));
    EXPECT_EQ(s.shininess.ref, PropertyName::Init("_Shininess"));
    EXPECT_EQ(s.fogMode, 1);
    EXPECT_FLOAT_EQ(s.fogStart.val, 1.0f);
    // Fog Range mixes both forms: the start is the literal 1 and the end is a property. The -1
    // matters because the default state refers to a fog property here, and a literal has to remove
    // that reference.
    EXPECT_EQ(s.fogStart.ref, -1);
    EXPECT_EQ(s.fogEnd.ref, PropertyName::Init("_FogEnd"));
    EXPECT_EQ(s.fogColor.ref, -1);
    // The fog colour is written with three numbers, and the fourth is filled with 1.
    EXPECT_FLOAT_EQ(s.fogColor.w.val, 1.0f);
    EXPECT_FLOAT_EQ(s.fogDensity.val, 0.5f);
    EXPECT_EQ(s.alphaTest, 5);
    EXPECT_EQ(s.alphaTestRef.ref, PropertyName::Init("_Cutoff"));
    EXPECT_EQ(s.channels.sources[1], kSourceVertex);
    EXPECT_EQ(s.channels.sources[3], kSourceNormal);
    EXPECT_EQ(s.channels.sources[2], kSourceColor);
    // This mask counts sources rather than targets: vertex, normal and colour set bits 0, 1 and 2,
    // which makes 7. Their targets are 1, 3 and 2.
    EXPECT_EQ(s.channels.sourceMask, 0x7u);
    EXPECT_FLOAT_EQ(s.color.w.val, 0.5f);
    EXPECT_TRUE(s.separateSpecular && s.lighting && s.alphaToMask);
    EXPECT_TRUE(parsed->errors.IsEmpty());
}

// An empty pass shows the state that parsing starts from. The fog values refer to named
// properties, not to fixed numbers, until a Fog block replaces them.
TEST(ShaderParser, DefaultStateReferencesTheFogProperties)
{
    const auto parsed = ParseText(ShaderWithPass(""));
    ASSERT_NE(parsed->FirstPass(), nullptr);
    const ParserShaderState& s = parsed->FirstPass()->state;
    EXPECT_EQ(s.fogStart.ref, PropertyName::Init("mirel_FogStart"));
    EXPECT_EQ(s.fogEnd.ref, PropertyName::Init("mirel_FogEnd"));
    EXPECT_EQ(s.fogDensity.ref, PropertyName::Init("mirel_FogDensity"));
    EXPECT_EQ(s.fogColor.ref, PropertyName::Init("mirel_FogColor"));
    EXPECT_EQ(s.zTest, 4);
    EXPECT_EQ(s.cullMode, 2);
    EXPECT_TRUE(s.zWrite);
    EXPECT_EQ(s.colorMask, 15);
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_FLOAT_EQ(s.color.w.val, 1.0f);
}

// A texture stage may leave out its block. It is still added to the pass and gets default
// combiners, which differ between colour and alpha.
TEST(ShaderParser, TextureStagesWithoutBlocksAndMatrices)
{
    const auto parsed = ParseText(ShaderWithPass("SetTexture [_A] SetTexture [_B] { Matrix [_BMatrix] ConstantColor [_Tint] }"));
    ASSERT_NE(parsed->FirstPass(), nullptr) << ::testing::PrintToString(parsed->Messages());
    const auto& stages = parsed->FirstPass()->stages;
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].texture, PropertyName::Init("_A"));
    EXPECT_EQ(stages[0].colorCombiner, MakeCombinerCode(1, 1, 0, 0));
    EXPECT_EQ(stages[0].alphaCombiner, MakeCombinerCode(1, 5, 0, 4));
    // This flag tells a stage with a constant colour from one without, so the colour is only
    // meaningful when it is set.
    EXPECT_FALSE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[1].texture, PropertyName::Init("_B"));
    EXPECT_EQ(stages[1].textureMatrix, PropertyName::Init("_BMatrix"));
    EXPECT_TRUE(stages[1].hasConstantColor);
    EXPECT_EQ(stages[1].constantColor.ref, PropertyName::Init("_Tint"));
}
