/*
 * Compiles a shader asset's text into a runtime shader and applies its passes, with one shared
 * error shader taking the place of a text that cannot run. Loading or replacing the text runs
 * Compile and then PostLoad, which picks out the shadow passes. An object without a result carries
 * m_NeedsCompile until CompileIfNeeded runs the same pair. Objects borrow s_ErrorShader by
 * pointer, so code that deletes m_Shader compares the two first. Compiling needs a graphics
 * device, and CleanupClass detaches living objects before it deletes the shared shader.
 */
#include "Runtime/Shaders/Shader.h"

#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/Library/Pass.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    // The one shader every shader that cannot run falls back to: opaque magenta, culling off.
    const char kErrorShaderText[] =
        "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] "
        "{ constantColor (1,0,1,1) combine constant }}}\t \n}";
    // sizeof counts the terminating zero, so one is subtracted here and in the length given to
    // CompileShader.
    static_assert(sizeof(kErrorShaderText) - 1 == 150, "the error shader text is 150 bytes");

    Quelvar::IntShader* s_ErrorShader = nullptr;
    // Held as an ID rather than a pointer, so GetDefaultShader can make a new object when the
    // lookup finds none.
    int32_t s_DefaultShaderID = 0;

    int CurrentRendererType()
    {
        return IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    }

    // Fallback, Dependency and UsePass names of the shader being compiled, through the name
    // registry and the shader's dependency list.
    class DependencyResolver : public Quelvar::IntShader::Resolver
    {
    public:
        // Holds a reference to the shader's own list, so names resolved during the compile are
        // recorded there directly.
        DependencyResolver(std::vector<PPtr<Shader>>& dependencies, bool baked) : m_Dependencies(dependencies), m_Baked(baked) {}
        Quelvar::IntShader* FindShaderForDependency(const std::string& name) override
        {
            Shader* shader = ScriptMapper::FindShaderForDependency(name, m_Dependencies, m_Baked);
            // A found shader whose compile is still pending also gives null here, just like an
            // unknown name.
            return shader != nullptr ? shader->GetShader() : nullptr;
        }

    private:
        std::vector<PPtr<Shader>>& m_Dependencies;
        bool m_Baked;
    };

    // Builds the error shader on first use and returns whether it exists. A failed attempt leaves
    // the pointer null, so the next call tries again.
    bool EnsureErrorShader()
    {
        if (s_ErrorShader != nullptr)
            return true;
        if (!IsGfxDevicePresent())
            return false; // nothing compiles without a device: shaders wait for one
        Quelvar::InitShaderGlobals();
        std::unique_ptr<Quelvar::ParserShader> parsed;
        Quelvar::ShaderErrors errors;
        // No resolver is needed, because the error text names no other shader.
        s_ErrorShader = Quelvar::CompileShader(kErrorShaderText, sizeof(kErrorShaderText) - 1, nullptr, parsed, errors, CurrentRendererType());
        if (!errors.IsEmpty() || s_ErrorShader == nullptr)
            ErrorString("Default Shader has errors! Something is wrong.");
        // Messages alone are only logged; a shader that was produced despite them is still used.
        if (s_ErrorShader == nullptr)
            return false;
        s_ErrorShader->PostParseSetup();
        return true;
    }

    Object* ProduceShader(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(Shader), alignof(Shader), label, 0, __FILE__, __LINE__);
        return memory != nullptr ? new (memory) Shader(label, mode) : nullptr;
    }
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
{
    EnsureErrorShader();
    m_Shader = s_ErrorShader;
    // Without an error shader to borrow, the object starts with a null m_Shader and waits for
    // CompileIfNeeded.
    m_NeedsCompile = s_ErrorShader == nullptr;
    if (mode != kCreateObjectFromNonMainThread && m_Shader != nullptr)
        PostLoad();
}

Shader::~Shader()
{
    if (m_Shader != s_ErrorShader)
        delete m_Shader;
    // Each round unlinks the first node, so the list shrinks until it is empty. The nodes are
    // unlinked, not deleted.
    while (!m_Users.empty())
        m_Users.begin()->RemoveFromList();
}

void Shader::DropCompiledShader()
{
    if (m_Shader != s_ErrorShader)
        delete m_Shader;
    m_Shader = nullptr;
    // The pass pointers lead into the shader that was just released, so they are cleared together
    // with it.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void Shader::Compile(const std::string& text)
{
    // With the flag already down, CompileIfNeeded returns at once for this object, so a dependency
    // that leads back here cannot start the compile again that way.
    m_NeedsCompile = false;
    DropCompiledShader();
    // With no error shader there is nothing to fall back to, so m_Shader stays null and the flag
    // is raised for a later attempt.
    if (!EnsureErrorShader())
    {
        m_NeedsCompile = true;
        return;
    }
    // A baked shader resolves names only from its stored list, so that list must survive.
    // Otherwise the resolver fills it afresh, and entries of the old text must not remain.
    if (!m_ShaderIsBaked)
        m_Dependencies.clear();
    DependencyResolver resolver(m_Dependencies, m_ShaderIsBaked);
    std::unique_ptr<Quelvar::ParserShader> parsed;
    Quelvar::ShaderErrors errors;
    Quelvar::IntShader* compiled = Quelvar::CompileShader(text.c_str(), text.size(), &resolver, parsed, errors, CurrentRendererType());
    // The parser keeps a single last name, so it is copied before another compile can replace it.
    m_ShaderName = Quelvar::GetLastParsedShaderName();

    if (compiled != nullptr && !gGraphicsCaps.reservedFlag0 && compiled->GetSubShaderCount() > 0)
    {
        compiled->PostParseSetup();
        Quelvar::SubShader& active = compiled->GetActiveSubShader();
        // Shadow passes alone would leave the object invisible, so the error shader's pass goes in
        // front and it draws magenta.
        if (active.onlyShadowPasses && s_ErrorShader->GetSubShaderCount() > 0)
        {
            LogPrintf("Unsupported: %s\n", m_ShaderName.c_str());
            active.AddPassAtFront(s_ErrorShader->GetSubShader(0).GetPass(0));
        }
    }

    // The conversion drops a shader left without subshaders; a text that parsed without errors
    // and still gave none is one whose subshaders cannot run here.
    const bool noValidSubShaders = compiled != nullptr ? compiled->GetSubShaderCount() == 0 : (parsed && !errors.HasErrors());
    // Two subshaders left: the result is kept. None left: an error is reported and the error
    // shader used. Null with parse errors: only a log line, then the error shader.
    if (compiled != nullptr && !noValidSubShaders)
        m_Shader = compiled;
    else if (noValidSubShaders)
    {
        char message[256];
        // A long shader name is cut, since the message holds at most 255 characters.
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        ErrorStringObject(message, GetInstanceID());
        // May be null here, when the text parsed without errors but gave no shader; deleting null
        // does nothing.
        delete compiled;
        m_Shader = s_ErrorShader;
    }
    else
    {
        LogPrintf("Unsupported: %s\n", m_ShaderName.c_str());
        m_Shader = s_ErrorShader;
    }
}

void Shader::PostLoad()
{
    if (m_Shader == nullptr)
        return;
    // Compile may have run this already, and the shared error shader gets it once per object, so
    // it has to bear repeated calls.
    m_Shader->PostParseSetup();
    const int lightModeTag = Quelvar::GetTagID("LIGHTMODE");
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    for (int s = 0; s < m_Shader->GetSubShaderCount(); ++s)
    {
        const Quelvar::SubShader& subShader = m_Shader->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            Quelvar::Pass* pass = subShader.GetPass(p);
            auto tag = pass->tags.find(lightModeTag);
            if (tag == pass->tags.end())
                continue;
            const std::string value = Quelvar::GetTagName(tag->second);
            // The first match in subshader and pass order wins, and case is ignored, so
            // "ShadowCaster" matches too.
            if (m_ShadowCasterPass == nullptr && strcasecmp(value.c_str(), "SHADOWCASTER") == 0)
                m_ShadowCasterPass = pass;
            if (m_ShadowCollectorPass == nullptr && strcasecmp(value.c_str(), "SHADOWCOLLECTOR") == 0)
                m_ShadowCollectorPass = pass;
        }
    }
}

void Shader::AfterLoad(AfterLoadMode mode)
{
    TextAsset::AfterLoad(mode);
    Compile(m_Script);
    PostLoad();
}

void Shader::AfterLoadOnLoadingThread()
{
    // Trades the borrowed error shader for a pending compile. Both pointers may be null here, and
    // then the flag still gets set.
    if (m_Shader == s_ErrorShader)
    {
        m_Shader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_NeedsCompile = true;
    }
}

void Shader::CompileIfNeeded()
{
    if (!m_NeedsCompile)
        return;
    // This compile can run inside another shader's dependency lookup. If A is being compiled and
    // needs B, compiling B sets the last name to B; restoring it lets A still read its own name.
    const std::string lastParsed = Quelvar::GetLastParsedShaderName();
    Compile(m_Script);
    PostLoad();
    Quelvar::SetLastParsedShaderName(lastParsed);
}

bool Shader::SetText(const std::string& text)
{
    m_Script = text;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Compile(m_Script);
    PostLoad();
    // Also false when no device was present and the compile is still pending.
    return IsSupported();
}

bool Shader::SetScriptText(const std::string& text, bool strict)
{
    TextAsset::SetScriptText(text, strict);
    SetText(m_Script);
    // True means the text was stored, even if it compiled to the error shader; IsSupported tells
    // the difference.
    return true;
}

bool Shader::IsSupported() const
{
    return m_Shader != nullptr && m_Shader != s_ErrorShader;
}

Quelvar::PropertySheet* Shader::CreatePropertySheet() const
{
    return m_Shader != nullptr ? m_Shader->CreatePropertySheet() : new Quelvar::PropertySheet();
}

const Quelvar::ChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, const Quelvar::PropertySheet* sheet)
{
    // Has to come before the index checks, since it can replace m_Shader and with it the subshader
    // and pass counts.
    CompileIfNeeded();
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return nullptr;
    Quelvar::SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return nullptr;
    return subShader.GetPass(passIndex)->ApplyPass(sheet);
}

const Quelvar::ChannelAssigns* Shader::ApplyShadowCasterPass(const Quelvar::PropertySheet* sheet)
{
    // Unlike ApplyPass, this does not start a pending compile, so the result is null until one has
    // run.
    return m_ShadowCasterPass != nullptr ? m_ShadowCasterPass->ApplyPass(sheet) : nullptr;
}

const Quelvar::ChannelAssigns* Shader::ApplyShadowCollectorPass(const Quelvar::PropertySheet* sheet)
{
    return m_ShadowCollectorPass != nullptr ? m_ShadowCollectorPass->ApplyPass(sheet) : nullptr;
}

int Shader::GetQueue() const
{
    return m_Shader != nullptr ? m_Shader->GetQueue() : 2000;
}

int Shader::GetActiveSubShaderPassCount() const
{
    return m_Shader != nullptr && m_Shader->GetSubShaderCount() > 0 ? m_Shader->GetActiveSubShader().GetPassCount() : 0;
}

int Shader::GetUserCount() const
{
    int count = 0;
    // The cast only gives access to the iterators; the walk changes nothing and takes time in
    // proportion to the number of users.
    List<ShaderUserNode>& users = const_cast<List<ShaderUserNode>&>(m_Users);
    for (auto it = users.begin(); it != users.end(); ++it)
        ++count;
    return count;
}

// The order of these calls is the order of the stored data, base class first, so moving a field
// breaks reading of existing data.
template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

Shader* Shader::GetDefaultShader()
{
    if (Shader* shader = CastToShader(Object::FindByInstanceID(s_DefaultShaderID)))
        return shader;
    Shader* shader = CastToShader(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return nullptr;
    shader->Reset();
    shader->m_Shader = s_ErrorShader;
    // Keeps CompileIfNeeded from replacing the error shader, which this object is meant to hold.
    shader->m_NeedsCompile = false;
    shader->PostLoad();
    // 13 marks the object as internal, so ScriptMapper::FindShader prefers other shaders of the
    // same name.
    shader->SetHideFlags(13);
    s_DefaultShaderID = shader->GetInstanceID();
    return shader;
}

Quelvar::IntShader* Shader::GetErrorShader()
{
    EnsureErrorShader();
    return s_ErrorShader;
}

void Shader::ReloadAllShaders()
{
    // Runs in two rounds. All compiled shaders are dropped and flagged first, so a dependency
    // lookup in the second round cannot hand out a shader from before the reload.
    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjects(kClassID, &objects, false);
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        if (shader.m_Shader != s_ErrorShader)
        {
            shader.DropCompiledShader();
            shader.m_NeedsCompile = true;
        }
    }
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        if (shader.GetInstanceID() == s_DefaultShaderID)
            continue;
        // Shaders on the error shader come through here too, as their text may run on the new
        // device.
        shader.Compile(shader.m_Script);
        shader.PostLoad();
    }
}

void Shader::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(TextAsset)) == nullptr)
        TextAsset::RegisterClass();
    // A device whose context was lost rebuilds every shader's GPU programs through this.
    SetRebuildAllGpuProgramsCallback(&Shader::ReloadAllShaders);
    Object::RegisterClassInfo(kClassID, ClassID(TextAsset), "Shader", sizeof(Shader), &ProduceShader, false);
}

void Shader::CleanupClass()
{
    // Shaders still alive forget the error shader (they compile again when used).
    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjects(kClassID, &objects, false);
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        // Without the null test, a shader already waiting would match whenever no error shader was
        // ever built.
        if (shader.m_Shader == s_ErrorShader && shader.m_Shader != nullptr)
        {
            shader.m_Shader = nullptr;
            shader.m_ShadowCasterPass = nullptr;
            shader.m_ShadowCollectorPass = nullptr;
            shader.m_NeedsCompile = shader.GetInstanceID() != s_DefaultShaderID;
        }
    }
    // Deleted only after the loop has detached its borrowers, and before the globals set up ahead
    // of its compile are cleaned up.
    delete s_ErrorShader;
    s_ErrorShader = nullptr;
    s_DefaultShaderID = 0;
    Quelvar::CleanupShaderGlobals();
}

Shader* CastToShader(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(Shader)) ? static_cast<Shader*>(object) : nullptr;
}
