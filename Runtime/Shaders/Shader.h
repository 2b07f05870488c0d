#pragma once
// Shader (class 48): the asset that carries a shader's text (the TextAsset's m_Script) and
// compiles it into a runtime shader (Quelvar::IntShader) when it loads or its text changes. A
// shader that cannot run uses the one built-in error shader, which draws opaque magenta. Keeps
// the materials that use it, its shadow caster and collector passes, and the shaders its
// fallback, Dependency and UsePass lines resolved to (m_Dependencies).
//
// Main thread only; the loading thread only marks a loaded shader for compilation.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <vector>

namespace Quelvar
{
    struct ChannelAssigns;
    class IntShader;
    class Pass;
    class PropertySheet;
}
namespace Mirel { class Material; }

// A material's link in its shader's users list.
struct ShaderUserNode : ListElement
{
    Mirel::Material* material = nullptr;
};

class Shader : public TextAsset
{
public:
    static constexpr int kClassID = ClassID(Shader);

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    int GetClassID() const override { return kClassID; }
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadOnLoadingThread() override;
    // The name written after Shader in the text (empty until compiled).
    const char* GetName() const override { return m_ShaderName.c_str(); }
    // TextAsset part, then "m_Dependencies" (a "vector" of "PPtr<Shader>") and "m_ShaderIsBaked"
    // ("bool", padded to 4 bytes).
    DECLARE_OBJECT_SERIALIZE()
    // Text replacement recompiles.
    bool SetScriptText(const std::string& text, bool strict) override;
    const std::string& GetScriptClassName() const { return m_ShaderName; }

    // Stores the text and recompiles; true when the result is not the error shader.
    bool SetText(const std::string& text);
    void Compile(const std::string& text);
    void PostLoad();
    void CompileIfNeeded();
    bool IsSupported() const;
    bool NeedsCompile() const { return m_NeedsCompile; }

    // The compiled shader (the error shader when this one cannot run; null only while a compile
    // is pending).
    Quelvar::IntShader* GetShader() const { return m_Shader; }
    const std::string& GetShaderName() const { return m_ShaderName; }
    Quelvar::PropertySheet* CreatePropertySheet() const;
    // The channel assignment of the applied pass, or null.
    const Quelvar::ChannelAssigns* ApplyPass(int subShaderIndex, int passIndex, const Quelvar::PropertySheet* sheet);
    const Quelvar::ChannelAssigns* ApplyShadowCasterPass(const Quelvar::PropertySheet* sheet);
    const Quelvar::ChannelAssigns* ApplyShadowCollectorPass(const Quelvar::PropertySheet* sheet);
    Quelvar::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Quelvar::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetQueue() const;
    int GetActiveSubShaderPassCount() const;

    void AddUser(ShaderUserNode& node) { m_Users.push_back(node); }
    int GetUserCount() const;

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }

    // The shader of materials without one: made on first use, holds the error shader.
    static Shader* GetDefaultShader();
    static Quelvar::IntShader* GetErrorShader();
    // After the graphics device was recreated: every shader compiles its text again.
    static void ReloadAllShaders();
    static void RegisterClass();
    // Engine shutdown: deletes the error shader and the shader globals.
    static void CleanupClass();

private:
    void DropCompiledShader();

    Quelvar::IntShader* m_Shader = nullptr;
    Quelvar::Pass* m_ShadowCasterPass = nullptr;
    Quelvar::Pass* m_ShadowCollectorPass = nullptr;
    List<ShaderUserNode> m_Users;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsCompile = false;
};

// The object when its class derives from Shader, else null.
Shader* CastToShader(Object* object);
