// The shader name registry: which of several shaders of one name is found, the superseded
// built-in names and the stored form.
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

namespace
{
// Checks how the registry leads from a shader's name to the shader. The cases build minimal
// shaders from this text and enter them in the fixture's m_Mapper, and FindShader then picks among
// entries of one name, follows superseded names and works again after the registry is written and
// read back.
std::string NamedShaderText(const char* name)
{
    return std::string("Shader \"") + name + "\" { SubShader { Pass { } } }";
}

TEST_F(ShaderAssetTest, RegistryPrefersShadersThatAreNotInternal)
{
    struct Case
    {
        const char* name;
        int firstFlags, secondFlags;
        int expected; // 0 first, 1 second
    };
    // A later shader replaces an earlier one unless the later one is internal. Only the full value
    // 13 counts as internal: 1 is one of its bits (8 + 4 + 1), yet a shader with flags 1 still
    // wins.
    const Case cases[] = {
        {"internal first, normal second", 13, 0, 1},
        {"normal first, internal second", 0, 13, 0},
        {"both normal: the later one", 0, 0, 1},
        {"both internal: the first", 13, 13, 0},
        {"partly hidden counts as normal", 13, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Passing false keeps the helper from registering the shader, so the two AddShader calls
        // below alone decide the order.
        Shader* first = MakeShader(NamedShaderText("Test/Twice"), false);
        Shader* second = MakeShader(NamedShaderText("Test/Twice"), false);
        first->SetHideFlags(c.firstFlags);
        second->SetHideFlags(c.secondFlags);
        m_Mapper->AddShader(*first, "Test/Twice");
        m_Mapper->AddShader(*second, "Test/Twice");
        EXPECT_EQ(m_Mapper->FindShader("Test/Twice"), c.expected == 0 ? first : second);
        // The rows share one name, so each row also runs against the dead entries of the rows
        // before it.
        DeleteObjectWithLabel(first);
        DeleteObjectWithLabel(second);
        EXPECT_EQ(m_Mapper->FindShader("Test/Twice"), nullptr); // entries that no longer resolve are skipped
    }
}

TEST_F(ShaderAssetTest, SupersededBuiltinNames)
{
    Shader* specular = MakeShader(NamedShaderText("Specular"));
    EXPECT_EQ(m_Mapper->FindShader(" Glossy"), specular);
    EXPECT_EQ(m_Mapper->FindShader("Glossy"), nullptr); // the old name keeps its leading blank
    EXPECT_STREQ(ScriptMapper::GetCurrentShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(ScriptMapper::GetCurrentShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    // Null means the name has no replacement and is to be used as it stands.
    EXPECT_EQ(ScriptMapper::GetCurrentShaderName("Specular"), nullptr);
    // The dependency search of baked shaders takes the current name too.
    std::vector<PPtr<Shader>> dependencies {PPtr<Shader>(specular)};
    EXPECT_EQ(ScriptMapper::FindShaderForDependency(" Glossy", dependencies, true), specular);
    // Only the given dependencies are searched, and the one shader among them is named Specular.
    EXPECT_EQ(ScriptMapper::FindShaderForDependency("Diffuse", dependencies, true), nullptr);
}

TEST_F(ShaderAssetTest, RegistryStoredFormRebuildsTheNameIndex)
{
    Shader* a = MakeShader(NamedShaderText("Test/A"), false);
    Shader* b = MakeShader(NamedShaderText("Test/B"), false);
    m_Mapper->AddShader(*b, "Test/B");
    m_Mapper->AddShader(*a, "Test/A");
    dynamic_array<uint8_t> written;
    WriteObjectToVector(*m_Mapper, written, 0);
    // Entries in instance-ID order: a was made first, and run-time IDs count down.
    const bool aFirst = a->GetInstanceID() < b->GetInstanceID();
    TransferTest::StreamBuilder expected;
    // The stored form is the entry count, then for each entry the instance ID, a zero integer and
    // the name.
    expected.I32(2);
    for (Shader* shader : aFirst ? std::vector<Shader*> {a, b} : std::vector<Shader*> {b, a})
        expected.I32(shader->GetInstanceID()).I32(0).Str(shader == a ? "Test/A" : "Test/B");
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), TransferTest::ToBytes(written)));

    ScriptMapper* read = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(read);
    ReadObjectFromVector(*read, written, 0);
    // The stored bytes hold only shader and name pairs, so finding a shader by name shows that
    // reading rebuilt the index. The references lead to the same a and b, which are still alive
    // under the written IDs.
    EXPECT_EQ(read->FindShader("Test/A"), a);
    EXPECT_EQ(read->FindShader("Test/B"), b);
    EXPECT_EQ(read->GetObjectToName().size(), 2u);
}
}
