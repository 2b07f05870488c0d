// The shader asset: compiling its text, the error shader, SetText, reloading every shader,
// compilation deferred from the loading thread and its stored form.
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/Pass.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>

namespace
{
// Compiles small shader texts and checks the runtime shader, name, passes and dependencies that
// come out. Shaders made through the fixture are registered by name after their compile, and
// UsePass and Fallback look names up there, so a base shader must be made before the one that
// refers to it. A text that cannot be used leaves the shared error shader in place, which the
// tests recognise by its pointer. Tests that create a shader by hand pass it to Adopt, so that
// TearDown deletes it.
const char kRedText[] = "Shader \"Test/Red\" { SubShader { Pass { Color (1,0,0,1) } } }";

TEST_F(ShaderAssetTest, TextCompilesIntoARuntimeShader)
{
    Shader* shader = MakeShader("Shader \"Test/Queue\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } Pass { } } }");
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Queue");
    // The subshader's Transparent tag is turned into the queue number 3000.
    EXPECT_EQ(shader->GetQueue(), 3000);
    EXPECT_EQ(shader->GetActiveSubShaderPassCount(), 2);
    EXPECT_NE(shader->GetShader(), Shader::GetErrorShader());
}

TEST_F(ShaderAssetTest, SetTextReplacesTheCompiledShader)
{
    Shader* shader = MakeShader(kRedText);
    EXPECT_TRUE(shader->SetText("Shader \"Test/Blue\" { SubShader { Pass { } Pass { } Pass { } } }"));
    EXPECT_EQ(shader->GetShaderName(), "Test/Blue");
    EXPECT_EQ(shader->GetActiveSubShaderPassCount(), 3);

    ConsoleCapture console;
    // Sideways is not a depth test mode, so the compile fails. SetText then returns false and puts
    // the error shader in place of the working one, but keeps the new text as the script.
    EXPECT_FALSE(shader->SetText("Shader \"Test/Broken\" { SubShader { Pass { ZTest Sideways } } }"));
    EXPECT_NE(console.Stop().find("Unsupported: "), std::string::npos);
    EXPECT_EQ(shader->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(shader->GetScript(), "Shader \"Test/Broken\" { SubShader { Pass { ZTest Sideways } } }");
}

TEST_F(ShaderAssetTest, NoValidSubShadersFallsBackToTheErrorShader)
{
    // Must be set before the shader is made, because the compile decides which subshaders the
    // device can run. TearDown puts the saved caps back.
    gGraphicsCaps.hasBlendMinMax = false;
    LogCapture log;
    // The text itself is valid; its only subshader is dropped for needing BlendOp Min, and there
    // is no Fallback to take its place.
    Shader* shader = MakeShader("Shader \"Test/MinMax\" { SubShader { Pass { BlendOp Min } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(log.CountContaining("No valid subshaders in 'Test/MinMax'.shader"), 1u);
    // The error shader: one pass, culling off, a constant magenta texture stage.
    const Quelvar::SubShader& error = Shader::GetErrorShader()->GetSubShader(0);
    ASSERT_EQ(error.GetPassCount(), 1);
    ASSERT_EQ(error.GetPass(0)->stages.size(), 1u);
    EXPECT_TRUE(error.GetPass(0)->stages[0].hasConstantColor);
    EXPECT_FLOAT_EQ(error.GetPass(0)->stages[0].constantColor.x.val, 1.0f);
    EXPECT_FLOAT_EQ(error.GetPass(0)->stages[0].constantColor.y.val, 0.0f);
    EXPECT_FLOAT_EQ(error.GetPass(0)->stages[0].constantColor.z.val, 1.0f);
}

// Each runtime subshader lists the properties its passes read through their state and texture
// stages, once each; passes brought by UsePass bring their subshader's list; the fallback
// chain's copy keeps it.
TEST_F(ShaderAssetTest, SubshadersListThePropertiesTheirPassesRead)
{
    // The lists hold property ids, so names are converted before they are compared.
    const auto id = [](const char* name) { return Quelvar::PropertyName::Init(name); };
    const auto has = [](const std::vector<int>& list, int value) { return std::count(list.begin(), list.end(), value); };
    // Both passes read _Color and only the first reads _Cutoff, so a list that merely joined the
    // passes would hold _Color twice.
    Shader* base = MakeShader("Shader \"Test/UsedBase\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Cutoff (\"A\", Float) = 0.5 }"
                              " SubShader { Pass { Name \"BASE\" AlphaTest Greater [_Cutoff] SetTexture [_Dummy] { constantColor [_Color] combine constant } }"
                              " Pass { SetTexture [_Dummy] { constantColor [_Color] combine constant } } } }");
    ASSERT_TRUE(base->IsSupported());
    const std::vector<int>& used = base->GetShader()->GetSubShader(0).usedProperties;
    EXPECT_EQ(has(used, id("_Color")), 1);
    EXPECT_EQ(has(used, id("_Cutoff")), 1);
    EXPECT_EQ(has(used, -1), 0);

    Shader* user = MakeShader("Shader \"Test/UsedUser\" { Properties { _Spec (\"S\", Float) = 1 }"
                              " SubShader { UsePass \"Test/UsedBase/BASE\" Pass { AlphaTest Greater [_Spec] } } Fallback \"Test/UsedBase\" }");
    ASSERT_TRUE(user->IsSupported());
    // One subshader of its own and one taken over from the fallback. The check stops the test here
    // because index 1 is read below.
    ASSERT_EQ(user->GetShader()->GetSubShaderCount(), 2);
    // The pass taken from Test/UsedBase brings _Color and _Cutoff, and the shader's own pass adds
    // _Spec.
    const std::vector<int>& own = user->GetShader()->GetSubShader(0).usedProperties;
    EXPECT_EQ(has(own, id("_Color")), 1);
    EXPECT_EQ(has(own, id("_Cutoff")), 1);
    EXPECT_EQ(has(own, id("_Spec")), 1);
    const std::vector<int>& fallback = user->GetShader()->GetSubShader(1).usedProperties;
    EXPECT_EQ(has(fallback, id("_Color")), 1);
    // Only the user's own pass reads _Spec, so it must not spread to the subshader that came from
    // the fallback.
    EXPECT_EQ(has(fallback, id("_Spec")), 0);
}

TEST_F(ShaderAssetTest, FallbackThroughTheNameRegistryIsRecordedAsADependency)
{
    Shader* base = MakeShader("Shader \"Test/Base\" { SubShader { Pass { Name \"BASE\" } } }");
    Shader* user = MakeShader("Shader \"Test/User\" { SubShader { UsePass \"Test/Base/BASE\" } Fallback \"Test/Base\" }");
    ASSERT_TRUE(user->IsSupported());
    EXPECT_EQ(user->GetShader()->GetSubShaderCount(), 2);
    // Test/Base is named twice, by UsePass and by Fallback, but is recorded once.
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    EXPECT_EQ(user->GetDependencies()[0].GetInstanceID(), base->GetInstanceID());

    // Baked: only the dependency list is searched; a list without the fallback finds nothing.
    user->GetDependencies().clear();
    user->SetShaderIsBaked(true);
    ConsoleCapture console;
    // Test/Base is still in the registry, so only the baked flag keeps it from being found. The
    // missing fallback is reported, and the shader still compiles with its own single subshader.
    user->SetText("Shader \"Test/User\" { SubShader { Pass { } } Fallback \"Test/Base\" }");
    EXPECT_EQ(console.Stop(), "Shader 'Test/User': fallback shader 'Test/Base' not found\n");
    EXPECT_EQ(user->GetShader()->GetSubShaderCount(), 1);
    // With the base on the list the same text finds its fallback, giving 1 + 1 = 2 subshaders.
    user->GetDependencies().push_back(PPtr<Shader>(base));
    user->SetText("Shader \"Test/User\" { SubShader { Pass { } } Fallback \"Test/Base\" }");
    EXPECT_EQ(user->GetShader()->GetSubShaderCount(), 2);
}

TEST_F(ShaderAssetTest, ShadowPassesAreFound)
{
    // The first tag is in lower case on purpose: the light mode has to match whatever its case.
    Shader* shader = MakeShader("Shader \"Test/Shadows\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"shadowcaster\" } }"
                                " Pass { Tags { \"LightMode\" = \"ShadowCollector\" } } } }");
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    ASSERT_NE(shader->GetShadowCollectorPass(), nullptr);
    // The result is the subshader's own pass object, not a copy, so the pointers can be compared.
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetShader()->GetSubShader(0).GetPass(1));
    EXPECT_EQ(shader->GetShadowCollectorPass(), shader->GetShader()->GetSubShader(0).GetPass(2));
    Shader* plain = MakeShader(kRedText);
    EXPECT_EQ(plain->GetShadowCasterPass(), nullptr);
}

TEST_F(ShaderAssetTest, ReloadAllShadersCompilesEveryTextAgain)
{
    Shader* shader = MakeShader(kRedText);
    Shader* broken = MakeShader("Shader \"Test/Bad\" { SubShader { Pass { BlendOp Min } } Fallback Off }");
    Mirel::Material* material = MakeMaterial(*shader);
    material->GetRenderQueue(); // builds the sheet
    // The stored text changes without a compile; the reload compiles what is stored.
    shader->TextAsset::SetScriptText("Shader \"Test/Reloaded\" { SubShader { Pass { } Pass { } } }", true);
    // The name is set by a compile, so it stays the old one until the reload.
    EXPECT_EQ(shader->GetShaderName(), "Test/Red");
    Shader::ReloadAllShaders();
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetShaderName(), "Test/Reloaded");
    EXPECT_EQ(shader->GetActiveSubShaderPassCount(), 2);
    // A shader with no usable subshader ends on the error shader and does not keep the others from
    // being reloaded.
    EXPECT_EQ(broken->GetShader(), Shader::GetErrorShader());
    EXPECT_TRUE(material->HasBuiltProperties()); // sheets are left as they are
    // Both sides are read after the reload, so the default shader has to share the error shader
    // that is current then.
    EXPECT_EQ(Shader::GetDefaultShader()->GetShader(), Shader::GetErrorShader());
}

TEST_F(ShaderAssetTest, ShadersLoadedOnTheLoadingThreadCompileOnFirstLookup)
{
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    // TearDown finds the objects to delete by instance ID, so the shader has to be registered
    // under its ID.
    Object::RegisterInstanceIDLocked(shader);
    Adopt(shader);
    shader->TextAsset::SetScriptText("Shader \"Test/Threaded\" { SubShader { Pass { } } }", true);
    // Only marks the shader as needing a compile; until then there is no runtime shader, not even
    // the error shader.
    shader->AfterLoadOnLoadingThread();
    EXPECT_TRUE(shader->NeedsCompile());
    EXPECT_EQ(shader->GetShader(), nullptr);
    EXPECT_EQ(shader->GetShaderName(), ""); // the name comes with the compile
    // The name is given outright because GetShaderName is still empty at this point, and the
    // lookup below needs the entry.
    m_Mapper->AddShader(*shader, "Test/Threaded");

    std::vector<PPtr<Shader>> dependencies;
    // The lookup compiles the waiting shader before returning it and adds it to the dependency
    // list.
    Shader* found = ScriptMapper::FindShaderForDependency("Test/Threaded", dependencies, false);
    EXPECT_EQ(found, shader);
    EXPECT_FALSE(shader->NeedsCompile());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetShaderName(), "Test/Threaded");
    EXPECT_EQ(dependencies.size(), 1u);
}

TEST_F(ShaderAssetTest, StoredFormIsTheTextThenTheDependencies)
{
    Shader* base = MakeShader(kRedText);
    // The compile finds Test/Red in the registry and records it, which is how the dependency gets
    // into the stored form.
    Shader* shader = MakeShader("Shader \"Test/Dep\" { SubShader { Pass { } } Fallback \"Test/Red\" }");
    shader->SetName("Dep.shader");
    // Set after the compile, which still needed the registry; it matters when the stored copy is
    // compiled below.
    shader->SetShaderIsBaked(true);
    dynamic_array<uint8_t> written;
    WriteObjectToVector(*shader, written, 0);
    TransferTest::StreamBuilder expected;
    // Name, text, an empty string, the count 1, the dependency as its instance ID and a 0, then
    // the baked flag and three zero bytes, four bytes together.
    expected.Str("Dep.shader").Str(shader->GetScript()).Str("").I32(1).I32(base->GetInstanceID()).I32(0).U8(1).U8(0).U8(0).U8(0);
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), TransferTest::ToBytes(written)));

    Shader* read = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(read);
    ReadObjectFromVector(*read, written, 0);
    // Has to follow the read, since the compile needs the text, the baked flag and the dependency
    // list. The stored ID still leads to the base shader because that object is alive in this
    // process.
    read->AfterLoad(kAfterLoadFromDisk);
    EXPECT_TRUE(read->GetShaderIsBaked());
    EXPECT_EQ(read->GetShaderName(), "Test/Dep");
    EXPECT_EQ(read->GetShader()->GetSubShaderCount(), 2); // the fallback from the stored list
}
}
