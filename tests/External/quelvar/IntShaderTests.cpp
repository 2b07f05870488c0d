// Runtime shaders compiled from shader text: render paths, queues, light modes, fallbacks,
// UsePass, dependencies and the removal of what cannot run.
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/Library/Pass.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
// The null device refuses texture combiners; this one makes one per pass, so passes can run.
class CombinerDevice : public GfxDeviceNull
{
public:
    // Counts the call and hands out the address of the counter as the handle. It only has to be
    // non-null and is the same for each pass, so it must not be read as a real combiner object.
    TextureCombinersHandle* CreateTextureCombiners(int, const Quelvar::TextureStage*, const Quelvar::PropertySheet*) override
    {
        ++created;
        return reinterpret_cast<TextureCombinersHandle*>(&created);
    }
    // Clears the caller's handle through the reference, so after this call the owner no longer
    // holds a handle it could release again.
    bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        ++deleted;
        combiners = nullptr;
        return true;
    }
    int created = 0;
    int deleted = 0;
};

// Shaders by name, as the name registry would find them.
class MapResolver : public Quelvar::IntShader::Resolver
{
public:
    // The name is recorded before the search, so failed lookups show up in the list too. The
    // pointer returned is borrowed: the map keeps ownership, and an unknown name gives null.
    Quelvar::IntShader* FindShaderForDependency(const std::string& name) override
    {
        lookups.push_back(name);
        auto it = shaders.find(name);
        return it != shaders.end() ? it->second.get() : nullptr;
    }
    std::map<std::string, std::unique_ptr<Quelvar::IntShader>> shaders;
    std::vector<std::string> lookups;
};

// Each test runs with its own device and a private copy of the graphics caps, because both are
// reached through globals that would otherwise carry changes into the next test.
class IntShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first change, so that TearDown can put back both the flag set here and
        // whatever a test switches off, such as hasBlendMinMax.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.reservedFlag0 = true; // fixed-function passes
        SetGfxDevice(&m_Device);
        Quelvar::InitShaderGlobals();
    }
    void TearDown() override
    {
        // The device is a member of the fixture and dies with it, so the global pointer has to be
        // cleared first.
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // Gives a shader that is ready to query, or null when compilation yields none; PostParseSetup
    // runs only in the first case. The parse records are local and are gone on return. Without a
    // resolver, a text should not rely on other shaders being found.
    std::unique_ptr<Quelvar::IntShader> Compile(const std::string& text, MapResolver* resolver = nullptr)
    {
        std::unique_ptr<Quelvar::ParserShader> parsed;
        // The error list is shared by all compiles of a test, so clearing it here makes HasMessage
        // and errors.IsEmpty speak about the latest compile only.
        errors.Clear();
        std::unique_ptr<Quelvar::IntShader> shader(
            Quelvar::CompileShader(text.c_str(), text.size(), resolver, parsed, errors, kGfxRendererNull));
        if (shader)
            shader->PostParseSetup();
        return shader;
    }
    // The whole text and the warning flag must both match; a message with the right words but the
    // other severity does not count.
    bool HasMessage(const std::string& text, bool warning) const
    {
        for (const auto& error : errors.GetErrors())
            if (error.message == text && error.warning == warning)
                return true;
        return false;
    }
    CombinerDevice m_Device;
    GraphicsCaps m_SavedCaps;
    Quelvar::ShaderErrors errors;
};

// Gives one subshader with a single pass and pastes the mode in with its case unchanged. Joining
// two results makes subshaders 0 and 1, in that order.
std::string PassWithLightMode(const char* mode)
{
    return std::string("SubShader { Pass { Tags { \"LightMode\" = \"") + mode + "\" } } }";
}

TEST_F(IntShaderTest, RenderPathIndexes)
{
    struct Case
    {
        const char* name;
        std::string subShaders;
        // Index of the subshader expected for each render path, or -1 when none serves it.
        int paths[4];
        // One bit per render path served by subshader 0: 4 is bit 2, so path 2; 5 is bits 0 and 2,
        // so paths 0 and 2.
        int flags0;
    };
    // Order matters in these rows. Forward base followed by vertex gives path 2 subshader 0 and
    // path 0 subshader 1. Swapped, path 0 gets subshader 0 and path 2 gets -1, because an earlier
    // subshader already serves a lower-numbered path.
    const Case cases[] = {
        {"forward base, then vertex", PassWithLightMode("ForwardBase") + PassWithLightMode("Vertex"), {1, -1, 0, -1}, 4},
        {"vertex, then forward base", PassWithLightMode("VERTEX") + PassWithLightMode("FORWARDBASE"), {0, -1, -1, -1}, 1},
        {"vertex only, any case", PassWithLightMode("vErTeX"), {0, -1, -1, -1}, 1},
        {"plain passes serve vertex and forward", "SubShader { Pass { } Pass { } }", {0, -1, 0, -1}, 5},
        {"lit pass without tag is vertex", "SubShader { Pass { Lighting On } }", {0, -1, -1, -1}, 1},
        {"an earlier path hides a later one", PassWithLightMode("VertexLM") + PassWithLightMode("PrePassBase"), {-1, 0, -1, -1}, 2},
        {"pre-pass first", PassWithLightMode("PrePassFinal") + PassWithLightMode("VertexLMRGBM"), {-1, 1, -1, 0}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto shader = Compile("Shader \"Paths\" { " + c.subShaders + " }");
        ASSERT_TRUE(shader);
        for (int path = 0; path < 4; ++path)
            EXPECT_EQ(shader->GetRenderPathSubShader(path), c.paths[path]) << "path " << path;
        EXPECT_EQ(shader->GetSubShader(0).renderPathFlags, c.flags0);
        // The active subshader is the first one in each row, even in the first row, where path 0
        // is served by subshader 1.
        EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    }
}

TEST_F(IntShaderTest, QueueTags)
{
    struct Case
    {
        const char* value;
        int queue;
        bool error;
    };
    // A value is a queue name in any case plus an optional signed offset: "transparent-1" is 3000
    // - 1 = 2999. Trailing characters, unknown names and an offset too large to hold give 2000 and
    // a log message. The result is not clamped at zero: "Background-1001" is 1000 - 1001 = -1.
    const Case cases[] = {
        {"transparent-1", 2999, false}, {"Overlay", 4000, false}, {"Transparent+1", 3001, false}, {"Geometry-10", 1990, false},
        {"AlphaTest", 2450, false},     {"Background", 1000, false}, {"Transparentx", 2000, true}, {"Sky", 2000, true},
        {"Overlay+99999999999999", 2000, true}, {"Background-1000", 0, false}, {"Background-1001", -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        LogCapture log;
        auto shader = Compile(std::string("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"") + c.value + "\" } Pass { } } }");
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->GetQueue(), c.queue);
        // The message quotes the whole tag value, offset included, and must appear exactly once
        // for a bad value and not at all for a good one.
        EXPECT_EQ(log.CountContaining(std::string("Undefined Queue: '") + c.value + "'"), c.error ? 1u : 0u);
    }
    // Without the tag the queue is 2000, the same base that "Geometry-10" counts down from.
    auto untagged = Compile("Shader \"Q\" { SubShader { Pass { } } }");
    EXPECT_EQ(untagged->GetQueue(), 2000);
}

TEST_F(IntShaderTest, TagsAndIgnoreProjector)
{
    auto shader = Compile("Shader \"T\" { SubShader { Tags { \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Opaque\" } Pass { } }"
                          " SubShader { Tags { \"Special\" = \"Yes\" } Pass { } } }");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->GetIgnoreProjector());
    const int special = Quelvar::GetTagID("special");
    // With true only the active subshader is asked, and that is the first one, which lacks the
    // tag. With false the search goes on to the second subshader and finds it. Names and values
    // are compared by id, and the ids ignore case, so "special" and "YES" match "Special" and
    // "Yes".
    EXPECT_EQ(shader->GetTag(special, true), -1);
    EXPECT_EQ(shader->GetTag(special, false), Quelvar::GetTagID("YES"));
    EXPECT_EQ(shader->FindSubShaderWithTagValue(Quelvar::GetTagID("RenderType"), Quelvar::GetTagID("opaque")), 0);
    EXPECT_EQ(shader->FindSubShaderWithTagValue(special, Quelvar::GetTagID("No")), -1);
}

TEST_F(IntShaderTest, LightModes)
{
    LogCapture log;
    auto shader = Compile("Shader \"L\" { SubShader { Pass { Tags { \"LightMode\" = \"Sideways\" } }"
                          " Pass { Tags { \"LightMode\" = \"ShadowCaster\" \"RequireOptions\" = \"SoftVegetation\" } } } }");
    ASSERT_TRUE(shader);
    const Quelvar::SubShader& sub = shader->GetSubShader(0);
    // An unknown light mode does not cost the shader its pass: the pass stays, is stored as
    // Always, and the bad value is logged once.
    EXPECT_EQ(sub.GetPass(0)->GetStoredLightMode(), Quelvar::kLightModeAlways);
    EXPECT_EQ(log.CountContaining("Invalid lightMode: Sideways"), 1u);
    EXPECT_EQ(sub.GetPass(1)->GetStoredLightMode(), Quelvar::kLightModeShadowCaster);
    EXPECT_TRUE(sub.GetPass(1)->IsSoftVegetation());
    EXPECT_FALSE(sub.GetPass(0)->IsSoftVegetation());
}

TEST_F(IntShaderTest, DefaultPropertiesFromThePropertiesBlock)
{
    auto shader = Compile("Shader \"P\" { Properties { _Color (\"Main\", Color) = (1, 0.5, 0.25, 1) _Dir (\"Dir\", Vector) = (1, 2, 3, 4)"
                          " _Shininess (\"S\", Range (0.01, 1)) = 0.7 _MainTex (\"Base\", 2D) = \"white\" {} }"
                          " SubShader { Pass { } } }");
    ASSERT_TRUE(shader);
    // Sheets are reference counted, so the deleter gives back the caller's reference through
    // Release instead of deleting the object directly.
    std::unique_ptr<Quelvar::PropertySheet, void (*)(Quelvar::PropertySheet*)> sheet(shader->CreatePropertySheet(),
                                                                                      [](Quelvar::PropertySheet* s) { s->Release(); });
    const int color = Quelvar::PropertyName::Init("_Color");
    const int dir = Quelvar::PropertyName::Init("_Dir");
    // Color and Vector properties are both read back as four floats; what sets them apart is the
    // colour mark on the name, which only _Color gets.
    EXPECT_TRUE(sheet->IsColorProperty(color));
    EXPECT_FALSE(sheet->IsColorProperty(dir));
    float value[4];
    sheet->GetVectorProperty(color, value);
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    sheet->GetVectorProperty(dir, value);
    EXPECT_FLOAT_EQ(value[3], 4.0f);
    EXPECT_FLOAT_EQ(sheet->GetFloatProperty(Quelvar::PropertyName::Init("_Shininess")), 0.7f);
    const Quelvar::TexEnv* tex = sheet->FindTexEnv(Quelvar::PropertyName::Init("_MainTex"));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetDeclaredDimension(), Quelvar::kShaderTexDim2D);
    // The caller gets a sheet of its own, so writing to it does not write to the shader's default
    // sheet.
    EXPECT_NE(sheet.get(), shader->GetDefaultProperties());
}

TEST_F(IntShaderTest, FallbackAppendsTheFallbackSubShaders)
{
    MapResolver resolver;
    resolver.shaders["Base"] = Compile("Shader \"Base\" { SubShader { Pass { Name \"ONE\" } Pass { } } }");
    ASSERT_TRUE(resolver.shaders["Base"]);
    // A borrowed pointer, valid as long as the resolver keeps "Base" alive; it is used below to
    // show that the pass is shared and not copied.
    Quelvar::Pass* basePass = resolver.shaders["Base"]->GetSubShader(0).GetPass(0);

    auto shader = Compile("Shader \"Top\" { SubShader { Pass { } } Fallback \"Base\" }", &resolver);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->GetSubShaderCount(), 2);
    EXPECT_EQ(shader->GetSubShader(1).GetPassCount(), 2);
    EXPECT_EQ(shader->GetSubShader(1).GetPass(0), basePass);
    // One reference belongs to "Base" and one to the subshader appended to "Top". Destroying "Top"
    // takes the count from 2 back to 1 and leaves the pass usable for "Base".
    EXPECT_EQ(basePass->GetRefCount(), 2);
    shader.reset();
    EXPECT_EQ(basePass->GetRefCount(), 1);

    ConsoleCapture console;
    // A fallback that cannot be found is reported on the console but is not fatal: the shader
    // keeps its own subshader.
    auto missing = Compile("Shader \"Lonely\" { SubShader { Pass { } } Fallback \"Nowhere\" }", &resolver);
    EXPECT_EQ(console.Stop(), "Shader 'Lonely': fallback shader 'Nowhere' not found\n");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetSubShaderCount(), 1);
}

TEST_F(IntShaderTest, FallbackToItselfAndFallbackOff)
{
    MapResolver resolver;
    // The name is compared before any lookup, so the resolver is never asked. The fallback is
    // cleared with a warning and the shader itself still compiles.
    auto self = Compile("Shader \"Me\" { SubShader { Pass { } } Fallback \"Me\" }", &resolver);
    ASSERT_TRUE(self);
    EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'Me'", true));
    EXPECT_TRUE(self->fallbackName.empty());
    EXPECT_TRUE(resolver.lookups.empty());

    gGraphicsCaps.hasBlendMinMax = false;
    // Nothing in this text can run once min/max blending is missing, so no shader results. Writing
    // "Fallback Off" makes that outcome silent, while the text below, with no fallback statement,
    // gets a warning.
    auto off = Compile("Shader \"Off\" { SubShader { Pass { BlendOp Min } } Fallback Off }");
    EXPECT_FALSE(off);
    EXPECT_TRUE(errors.IsEmpty());
    auto noRunnable = Compile("Shader \"None\" { SubShader { Pass { BlendOp Min } } }");
    EXPECT_FALSE(noRunnable);
    EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card", true));
}

TEST_F(IntShaderTest, UnsupportedSubShaderIsDropped)
{
    gGraphicsCaps.hasBlendMinMax = false;
    auto shader = Compile("Shader \"Drop\" { SubShader { Tags { \"Which\" = \"First\" } Pass { BlendOp Max } }"
                          " SubShader { Tags { \"Which\" = \"Second\" } Pass { } } }");
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    // The surviving subshader moves up to index 0 and becomes the active one, so the tag now reads
    // "Second".
    EXPECT_EQ(shader->GetTag(Quelvar::GetTagID("Which"), true), Quelvar::GetTagID("Second"));
}

TEST_F(IntShaderTest, UnsupportedShadowPassIsKeptButNotCounted)
{
    gGraphicsCaps.hasBlendMinMax = false;
    // The shadow caster is written first on purpose: keeping it means moving it behind the pass
    // that can run. GetPassCount then covers only the runnable pass, while GetTotalPassCount
    // covers both.
    auto shader = Compile("Shader \"Shadows\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } BlendOp Min }"
                          " Pass { Name \"DRAWN\" } } }");
    ASSERT_TRUE(shader);
    const Quelvar::SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.GetPassCount(), 1);
    EXPECT_EQ(sub.GetTotalPassCount(), 2);
    // The counted passes come first, so a renderer drawing pass 0 draws the one that runs.
    EXPECT_EQ(sub.GetPass(0)->name, "DRAWN");
    EXPECT_FALSE(sub.onlyShadowPasses);
}

TEST_F(IntShaderTest, UsePass)
{
    MapResolver resolver;
    // Names are stored in upper case, so the four passes are BASE, ADD, BASE and one without a
    // name.
    resolver.shaders["Specular"] = Compile("Shader \"Specular\" { SubShader { Pass { Name \"BASE\" } Pass { Name \"Add\" } Pass { Name \"BASE\" } Pass { } } }");
    ASSERT_TRUE(resolver.shaders["Specular"]);
    Quelvar::Pass* base = resolver.shaders["Specular"]->GetSubShader(0).GetPass(0);
    struct Case
    {
        const char* name;
        const char* use;
        int passes; // -1: the subshader is dropped
        const char* error;
    };
    // The requested name is compared as written with the stored one. "BASE" finds passes 0 and 2,
    // hence 2; "Add" differs from the stored "ADD" and finds none. A subshader whose UsePass
    // brings in nothing is dropped.
    const Case cases[] = {
        {"upper-case name shares every match", "Specular/BASE", 2, nullptr},
        {"lower-case name matches nothing", "Specular/base", -1, nullptr},
        {"stored names are upper case", "Specular/Add", -1, nullptr},
        {"no slash", "SpecularBASE", -1, "UsePass: unable to separate shader/passname part in 'SpecularBASE'"},
        {"leading slash", "/BASE", -1, "UsePass: unable to separate shader/passname part in '/BASE'"},
        {"trailing slash shares unnamed passes", "Specular/", 1, nullptr},
        {"unknown shader", "Diffuse/BASE", -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The tagged second subshader can always run, so Compile returns a shader even when the
        // first is dropped, and the tag shows which of the two is left.
        auto shader = Compile(std::string("Shader \"User\" { SubShader { UsePass \"") + c.use +
                                  "\" } SubShader { Tags { \"Kept\" = \"Yes\" } Pass { } } }",
                              &resolver);
        ASSERT_TRUE(shader);
        if (c.passes < 0)
        {
            EXPECT_EQ(shader->GetSubShaderCount(), 1);
            EXPECT_EQ(shader->GetTag(Quelvar::GetTagID("Kept"), true), Quelvar::GetTagID("Yes"));
        }
        else
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 2);
            EXPECT_EQ(shader->GetSubShader(0).GetPassCount(), c.passes);
        }
        if (c.error)
        {
            EXPECT_TRUE(HasMessage(c.error, false));
        }
    }
    auto sharing = Compile("Shader \"User\" { SubShader { UsePass \"Specular/BASE\" } }", &resolver);
    ASSERT_TRUE(sharing);
    EXPECT_EQ(sharing->GetSubShader(0).GetPass(0), base); // shared, not copied
    // The shaders made in the loop are gone by now and have returned their references, so the
    // count is one for "Specular" and one for "User".
    EXPECT_EQ(base->GetRefCount(), 2);
}

TEST_F(IntShaderTest, DependenciesAreLookedUp)
{
    MapResolver resolver;
    resolver.shaders["Other/Shader"] = Compile("Shader \"Other/Shader\" { SubShader { Pass { } } }");
    ConsoleCapture console;
    auto shader = Compile("Shader \"Dep\" { SubShader { Pass { } } Dependency \"A\" = \"Other/Shader\" Dependency \"B\" = \"Gone\" }",
                          &resolver);
    EXPECT_EQ(console.Stop(), "Shader 'Dep': dependency 'B' shader 'Gone' not found\n");
    ASSERT_TRUE(shader);
    // Both names are looked up in the order they are written, and the failed one does not stop the
    // compile.
    EXPECT_EQ(resolver.lookups, (std::vector<std::string>{"Other/Shader", "Gone"}));
}

TEST_F(IntShaderTest, PassesReleaseTheirCombiners)
{
    {
        // The inner scope destroys the shader before the deleted count is checked. The empty pass
        // also gets a combiner, so two passes make two.
        auto shader = Compile("Shader \"C\" { SubShader { Pass { } Pass { SetTexture [_MainTex] { combine texture } } } }");
        ASSERT_TRUE(shader);
        EXPECT_EQ(m_Device.created, 2);
    }
    EXPECT_EQ(m_Device.deleted, 2);
}

TEST_F(IntShaderTest, ChannelsOfFixedFunctionPasses)
{
    auto shader = Compile("Shader \"Ch\" { SubShader { Pass { Lighting On SetTexture [_MainTex] { combine texture }"
                          " SetTexture [_Cube] { combine texture } } } Properties { } }");
    // Properties must come first: a parse error gives no shader.
    EXPECT_FALSE(shader);
    shader = Compile("Shader \"Ch\" { Properties { _Cube (\"C\", Cube) = \"\" { TexGen CubeReflect } }"
                     " SubShader { Pass { Lighting On ColorMaterial AmbientAndDiffuse SetTexture [_MainTex] { combine texture }"
                     " SetTexture [_Cube] { combine texture } } } }");
    ASSERT_TRUE(shader);
    Quelvar::Pass& pass = *shader->GetSubShader(0).GetPass(0);
    const Quelvar::ChannelAssigns& channels = pass.GetChannels();
    EXPECT_EQ(channels.GetSourceForInput(1), Quelvar::kSourceVertex);
    EXPECT_EQ(channels.GetSourceForInput(3), Quelvar::kSourceNormal);
    EXPECT_EQ(channels.GetSourceForInput(2), Quelvar::kSourceColor);
    EXPECT_EQ(channels.GetSourceForInput(5), Quelvar::kSourceTexCoord0); // _MainTex: no texture generation
    EXPECT_EQ(channels.GetSourceForInput(6), -1);                       // _Cube: reflection from the normal
    EXPECT_TRUE(channels.IsDirectlyWired());
    // One bit per source in use. The _Cube stage adds none, since its coordinates are generated,
    // so only the first texture coordinate set appears.
    EXPECT_EQ(shader->GetSubShader(0).channelMask, (1u << Quelvar::kSourceVertex) | (1u << Quelvar::kSourceNormal) |
                                                       (1u << Quelvar::kSourceColor) | (1u << Quelvar::kSourceTexCoord0));
}
}
