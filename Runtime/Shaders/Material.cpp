/*
 * Keeps a material's authored values and derives from them the property sheet that shader passes
 * read. Setters write to both: the saved maps take the value as given, the sheet takes it
 * converted for the colour space. The sheet is disposable: loading or changing the shader drops
 * it, and Sheet() rebuilds it on demand from the shader's defaults overlaid with the saved values.
 * While built from its own shader, the material is linked into that shader's user list through
 * m_UserNode. The static functions at the end create materials, copy them for one renderer and
 * keep a shared default.
 */
#include "Runtime/Shaders/Material.h"

#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Instance ID of the shared default material, kept instead of a pointer so that
    // GetDefaultMaterial can look it up again and make a new one when the lookup fails.
    int32_t s_DefaultMaterialID = 0;

    Object* ProduceMaterial(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(Mirel::Material), alignof(Mirel::Material), label, 0, __FILE__, __LINE__);
        return memory != nullptr ? new (memory) Mirel::Material(label, mode) : nullptr;
    }

    bool IsLinearColorSpace()
    {
        return GetActiveColorSpace() == 1;
    }

    // The saved reference resolved (loading the texture when needed), as environments see it.
    Quelvar::TexEnvTexture* ResolveTexture(const TextureReference& reference)
    {
        Texture* texture = reference.Get();
        return texture != nullptr ? static_cast<Quelvar::TexEnvTexture*>(texture) : nullptr;
    }

    // Gives the ID of a vector that goes with a texture property: "_MainTex" with suffix "_ST"
    // gives the ID of "_MainTex_ST".
    int AutoVectorID(int textureID, const char* suffix)
    {
        return Quelvar::PropertyName::Init((std::string(Quelvar::PropertyName::GetName(textureID)) + suffix).c_str());
    }

    // Unlike operator[], this never inserts: a missing ID gives null and leaves the saved map as
    // it was. The key compares by ID only, so no name is needed.
    template<class Map>
    typename Map::mapped_type* FindSaved(Map& map, int id)
    {
        FastPropertyName key;
        key.id = id;
        auto it = map.find(key);
        return it != map.end() ? &it->second : nullptr;
    }
}

float GammaToLinearSpace(float value)
{
    // Zero and negative values end here, so pow never gets a negative base.
    if (value <= 0.04045f)
        return value / 12.92f;
    // For example 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

template<class TransferFunction>
void FastPropertyName::Transfer(TransferFunction& transfer)
{
    std::string name;
    // Only the text is stored, so when writing it is fetched from the ID first, and when reading
    // the ID is looked up from the text afterwards.
    if constexpr (!TransferFunction::kIsReading)
        name = Quelvar::PropertyName::GetName(id);
    transfer.Transfer(name, "name");
    if constexpr (TransferFunction::kIsReading)
        id = Quelvar::PropertyName::Init(name.c_str());
}

template<class TransferFunction>
void MirelTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void MirelPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Colors, "m_Colors");
}

namespace Mirel
{
    Material::Material(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
        // The shader's user list holds nodes, and this pointer leads from a node back to its
        // material.
        m_UserNode.material = this;
    }

    Material::~Material()
    {
        if (m_Properties != nullptr)
            m_Properties->Release();
        // The node is a member, so it must leave the shader's list before its memory goes away.
        m_UserNode.RemoveFromList();
    }

    template<class TransferFunction>
    void Material::Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }

    IMPLEMENT_OBJECT_SERIALIZE(Material)

    void Material::AfterLoad(AfterLoadMode mode)
    {
        NamedObject::AfterLoad(mode);
        // A sheet built before the load would still hold the old values; dropping it makes the
        // next use build from the loaded ones.
        InvalidateProperties();
    }

    size_t Material::GetRuntimeMemorySize() const
    {
        return 172 + (m_Properties != nullptr ? m_Properties->GetMemorySize() : 0);
    }

    Shader* Material::GetShader() const
    {
        if (Shader* shader = m_Shader.Get())
            return shader;
        return Shader::GetDefaultShader();
    }

    // Saved values survive a change of shader: properties the new shader shares keep their value,
    // and only missing ones are filled in from its defaults. With a null shader nothing is added
    // and the sheet is built from the default shader.
    void Material::SetShader(Shader* shader)
    {
        // The reference must change first, because BuildProperties finds its shader through
        // GetShader.
        m_Shader = PPtr<Shader>(shader);
        InvalidateProperties();
        if (shader != nullptr && shader->GetShader() != nullptr && shader->GetShader()->GetDefaultProperties() != nullptr)
            AddMissingShaderProperties(*shader->GetShader()->GetDefaultProperties());
        BuildProperties();
    }

    // Drops this material's reference to the sheet and leaves the shader's user list. Saved values
    // stay, and m_RenderQueue keeps its last value until the next build.
    void Material::InvalidateProperties()
    {
        if (m_Properties != nullptr)
            m_Properties->Release();
        m_Properties = nullptr;
        m_UserNode.RemoveFromList();
    }

    // Replaces the sheet with a fresh one: the shader's defaults first, then the saved values on
    // top. Whatever was set only in the old sheet, such as a matrix, is gone afterwards.
    void Material::BuildProperties()
    {
        if (m_Properties != nullptr)
            m_Properties->Release();
        m_Properties = nullptr;
        Shader* shader = GetShader();
        if (shader == nullptr)
        {
            // With not even a default shader, an empty sheet stands in, so that Sheet() still has
            // something to dereference. The render queue keeps its earlier value.
            m_Properties = new Quelvar::PropertySheet();
            m_Properties->owner = this;
            return;
        }
        m_RenderQueue = shader->GetQueue();
        m_Properties = shader->CreatePropertySheet();
        m_Properties->owner = this;
        // Needs m_Properties in place already: both this step and ConvertColor work on it.
        ApplySavedProperties();
        // The node can be in one list only, so it leaves the old one before joining the new. Only
        // the material's own shader gets it; a material that falls back to the default shader is
        // in no list.
        m_UserNode.RemoveFromList();
        if (Shader* own = m_Shader.Get())
            own->AddUser(m_UserNode);
    }

    // The way to the sheet for passes, setters and queries: it builds on first use, so callers
    // need no null check.
    Quelvar::PropertySheet& Material::Sheet()
    {
        if (m_Properties == nullptr)
            BuildProperties();
        return *m_Properties;
    }

    const Quelvar::PropertySheet& Material::GetProperties()
    {
        return Sheet();
    }

    // Converts red, green and blue in place and leaves alpha alone. Plain vectors are left as they
    // are, since only properties the sheet marks as colours qualify. Without a sheet nothing is
    // converted, so callers must have one built first.
    void Material::ConvertColor(int id, float color[4]) const
    {
        if (!IsLinearColorSpace() || m_Properties == nullptr || !m_Properties->IsColorProperty(id))
            return;
        for (int i = 0; i < 3; ++i)
            color[i] = GammaToLinearSpace(color[i]);
    }

    // Copies saved values into the sheet, but only for properties the sheet already has. Saved
    // values the current shader does not know stay in the maps, ready for a later shader that
    // does.
    void Material::ApplySavedProperties()
    {
        Quelvar::PropertySheet& sheet = *m_Properties;
        // The IDs are collected first so that no setter runs on the sheet while one of its maps is
        // being walked.
        std::vector<int> ids;
        for (const auto& entry : sheet.GetFloats())
            ids.push_back(entry.first);
        for (int id : ids)
        {
            if (const float* saved = FindSaved(m_SavedProperties.m_Floats, id))
                sheet.SetFloat(id, *saved);
        }
        ids.clear();
        for (const auto& entry : sheet.GetVectors())
            ids.push_back(entry.first);
        for (int id : ids)
        {
            if (const ColorRGBAf* saved = FindSaved(m_SavedProperties.m_Colors, id))
            {
                float color[4] = {saved->r, saved->g, saved->b, saved->a};
                ConvertColor(id, color);
                sheet.SetVector(id, color);
            }
        }
        ids.clear();
        for (const auto& entry : sheet.GetTexEnvs())
            ids.push_back(entry.first);
        for (int id : ids)
        {
            // Pivot and rotation come from the in-memory record too, so they outlast a rebuild of
            // the sheet although they are not stored in files.
            if (const MirelTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, id))
                sheet.SetTextureWithPlacement(id, ResolveTexture(saved->m_Texture), saved->m_Scale.x, saved->m_Scale.y,
                                              saved->m_Offset.x, saved->m_Offset.y, saved->pivot.x, saved->pivot.y, saved->rotation);
        }
    }

    // Adds a saved entry for each default that has none. emplace does nothing when the key exists,
    // so authored values are never overwritten.
    void Material::AddMissingShaderProperties(const Quelvar::PropertySheet& defaults)
    {
        for (const auto& entry : defaults.GetFloats())
        {
            FastPropertyName key;
            key.id = entry.first;
            m_SavedProperties.m_Floats.emplace(key, entry.second);
        }
        // The "_ST" and "_TexelSize" vectors belong to a texture and are not authored as colours.
        // They are gathered before the vectors are walked, so that they can be left out of
        // m_Colors.
        std::vector<int> autoVectors;
        for (const auto& entry : defaults.GetTexEnvs())
        {
            autoVectors.push_back(AutoVectorID(entry.first, "_ST"));
            autoVectors.push_back(AutoVectorID(entry.first, "_TexelSize"));
        }
        for (const auto& entry : defaults.GetVectors())
        {
            if (std::find(autoVectors.begin(), autoVectors.end(), entry.first) != autoVectors.end())
                continue;
            FastPropertyName key;
            key.id = entry.first;
            const float* v = entry.second.v;
            m_SavedProperties.m_Colors.emplace(key, ColorRGBAf(v[0], v[1], v[2], v[3]));
        }
        for (const auto& entry : defaults.GetTexEnvs())
        {
            FastPropertyName key;
            key.id = entry.first;
            if (m_SavedProperties.m_TexEnvs.count(key) != 0)
                continue;
            // Scale is read from the matrix diagonal and offset from elements 12 and 13. A matrix
            // with m[0] = 2, m[5] = 3 and m[12] = 0.5 gives scale (2, 3) and offset x 0.5. The
            // record's texture reference stays unset.
            const float* m = entry.second.texEnv->GetTextureMatrix();
            MirelTexEnv record;
            record.m_Scale = Vector2f(m[0], m[5]);
            record.m_Offset = Vector2f(m[12], m[13]);
            m_SavedProperties.m_TexEnvs.emplace(key, record);
        }
    }

    // Returns the values to the shader's defaults. The maps must be emptied first, because
    // AddMissingShaderProperties fills only gaps. Through GetShader this also takes defaults from
    // the default shader when the material has none of its own.
    void Material::Reset()
    {
        NamedObject::Reset();
        InvalidateProperties();
        m_SavedProperties.m_TexEnvs.clear();
        m_SavedProperties.m_Floats.clear();
        m_SavedProperties.m_Colors.clear();
        Shader* shader = GetShader();
        if (shader != nullptr && shader->GetShader() != nullptr && shader->GetShader()->GetDefaultProperties() != nullptr)
            AddMissingShaderProperties(*shader->GetShader()->GetDefaultProperties());
        BuildProperties();
    }

    const Quelvar::ChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex)
    {
        Shader* shader = GetShader();
        if (shader == nullptr)
            return nullptr;
        // ApplyPass takes the subshader index before the pass index, the reverse of this method's
        // own order.
        return shader->ApplyPass(subShaderIndex, passIndex, &Sheet());
    }

    // Draws with another shader's pass but this material's values: the sheet is still the one
    // built from the material's own shader. A null shader means the material's own.
    const Quelvar::ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
    {
        if (shader == nullptr || shader == GetShader())
            return SetPass(passIndex, subShaderIndex);
        return shader->ApplyPass(subShaderIndex, passIndex, &Sheet());
    }

    const Quelvar::ChannelAssigns* Material::SetShadowCasterPass()
    {
        Shader* shader = GetShader();
        // Checked before Sheet() is called, so a material without a shadow caster pass does not
        // build its sheet here.
        if (shader == nullptr || shader->GetShadowCasterPass() == nullptr)
            return nullptr;
        return shader->ApplyShadowCasterPass(&Sheet());
    }

    int Material::GetPassCount() const
    {
        Shader* shader = GetShader();
        return shader != nullptr ? shader->GetActiveSubShaderPassCount() : 0;
    }

    int Material::GetRenderQueue()
    {
        // Called for its side effect: building the sheet is what copies the queue from the shader
        // into m_RenderQueue.
        Sheet();
        return m_RenderQueue;
    }

    bool Material::HasProperty(int id)
    {
        return Sheet().HasProperty(id);
    }

    Texture* Material::GetTexture(int id)
    {
        Sheet();
        // The answer comes from the saved record, not from the sheet: a texture that was set for a
        // property without a saved record is not found here.
        const MirelTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, id);
        return saved != nullptr ? saved->m_Texture.Get() : nullptr;
    }

    // The saved value changes only if the property has an entry; the sheet is set either way. A
    // value without an entry therefore lasts only until the sheet is rebuilt.
    void Material::SetFloat(int id, float value)
    {
        if (float* saved = FindSaved(m_SavedProperties.m_Floats, id))
            *saved = value;
        Sheet().SetFloat(id, value);
    }

    void Material::SetColor(int id, const ColorRGBAf& color)
    {
        if (ColorRGBAf* saved = FindSaved(m_SavedProperties.m_Colors, id))
            *saved = color;
        // The sheet must exist before ConvertColor runs, or the colour would go in unconverted. In
        // linear space a colour property set to 0.5 is saved as 0.5 and reaches the sheet as about
        // 0.214.
        Quelvar::PropertySheet& sheet = Sheet();
        float value[4] = {color.r, color.g, color.b, color.a};
        ConvertColor(id, value);
        sheet.SetVector(id, value);
    }

    void Material::SetColorComponent(int id, int component, float value)
    {
        if (component < 0 || component > 3)
            return;
        // Indexes from r, so it relies on r, g, b and a being adjacent floats in that order. The
        // saved component stays in gamma space; only the copy for the sheet is converted below.
        if (ColorRGBAf* saved = FindSaved(m_SavedProperties.m_Colors, id))
            (&saved->r)[component] = value;
        Quelvar::PropertySheet& sheet = Sheet();
        // Component 3 is alpha, which is never converted, as in ConvertColor.
        if (component < 3 && IsLinearColorSpace() && sheet.IsColorProperty(id))
            value = GammaToLinearSpace(value);
        sheet.SetVectorComponent(id, component, value);
    }

    void Material::SetTexture(int id, Texture* texture)
    {
        // The sheet's texture is resolved from the same reference that is saved, so a later
        // rebuild resolves the same one.
        const TextureReference reference(texture);
        if (MirelTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, id))
            saved->m_Texture = reference;
        Sheet().SetTexture(id, ResolveTexture(reference));
    }

    void Material::SetTextureScaleOffsetComponent(int id, int component, float value)
    {
        if (component < 0 || component > 3)
            return;
        if (MirelTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, id))
        {
            // Components 0 and 1 are scale x and y, 2 and 3 offset x and y: component 2 with value
            // 0.5 moves the texture by 0.5 in x.
            float* fields[4] = {&saved->m_Scale.x, &saved->m_Scale.y, &saved->m_Offset.x, &saved->m_Offset.y};
            *fields[component] = value;
        }
        Sheet().SetTextureScaleOffsetComponent(id, component, value);
    }

    void Material::SetTexEnvFloat(int id, float degrees)
    {
        if (MirelTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, id))
            saved->rotation = degrees;
        Sheet().SetTextureRotation(id, degrees);
    }

    // Matrices have no saved map, so the values live in the sheet alone and must be set again
    // after it is rebuilt.
    void Material::SetMatrix(int id, const float values[16])
    {
        Sheet().SetArray(id, 16, values);
    }

    // Takes a new object through the steps a created one needs: Reset fills in the defaults, then
    // AfterLoad drops the sheet Reset built. Callers therefore set shader and values before the
    // sheet is built on first use.
    Material* Material::MakeFromCode()
    {
        Material* material = CastToMaterial(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (material == nullptr)
            return nullptr;
        material->Reset();
        material->AfterLoad(kAfterLoadFromCode);
        return material;
    }

    Material* Material::GetInstantiatedMaterial(Material* material, int rendererInstanceID, bool allowInEditMode)
    {
        if (material == nullptr)
            material = CastToMaterial(GetBuiltinResourceManager().GetResource(kClassID, "Default-Diffuse.mat"));
        if (material == nullptr)
            material = GetDefaultMaterial(); // the built-in resources cannot serve it
        // A copy carries the ID of the renderer it was made for, so passing it in again for that
        // renderer returns it instead of copying the copy. Another renderer's copy is copied
        // again.
        if (material == nullptr || material->m_Owner == rendererInstanceID)
            return material;
        // Only reports; the copy is still made.
        if (!allowInEditMode && !IsWorldRunning())
            ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the "
                              "scene. You most likely want to use renderer.sharedMaterial instead.",
                              rendererInstanceID);
        Material* copy = MakeFromCode();
        if (copy == nullptr)
            return nullptr;
        copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        copy->m_Shader = material->m_Shader;
        copy->m_Owner = rendererInstanceID;
        if (copy->m_Properties != nullptr)
            copy->m_Properties->Release();
        copy->m_Properties = nullptr;
        if (material->m_Properties != nullptr)
        {
            // Copying the sheet itself also carries over values that have no saved entry, such as
            // matrices. If the source has no sheet yet, the copy builds its own on first use.
            copy->m_Properties = new Quelvar::PropertySheet(*material->m_Properties);
            copy->m_Properties->owner = copy;
        }
        copy->m_RenderQueue = material->m_RenderQueue;
        // Replaces the entries that Reset filled in for the default shader.
        copy->m_SavedProperties = material->m_SavedProperties;
        // The shader reference was assigned directly, without BuildProperties, so the node is
        // linked to the copy's shader here.
        copy->m_UserNode.RemoveFromList();
        if (Shader* shader = copy->m_Shader.Get())
            shader->AddUser(copy->m_UserNode);
        return copy;
    }

    Material* Material::GetDefaultMaterial()
    {
        if (Material* material = CastToMaterial(Object::FindByInstanceID(s_DefaultMaterialID)))
            return material;
        Material* material = MakeFromCode();
        if (material == nullptr)
            return nullptr;
        // 13 is hide flags 1, 4 and 8 together, the set ScriptMapper treats as internal when
        // shaders share a name.
        material->SetHideFlags(13);
        s_DefaultMaterialID = material->GetInstanceID();
        return material;
    }

    // Does without Reset and AfterLoad: the defaults come straight from the given shader and the
    // sheet is built at once, so the returned material is ready for SetPass.
    Material* Material::CreateMaterial(Shader& shader, int hideFlags)
    {
        Material* material = CastToMaterial(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (material == nullptr)
            return nullptr;
        material->SetHideFlags(hideFlags);
        material->SetName(shader.GetShaderName().c_str());
        material->m_Shader = PPtr<Shader>(&shader);
        if (shader.GetShader() != nullptr && shader.GetShader()->GetDefaultProperties() != nullptr)
            material->AddMissingShaderProperties(*shader.GetShader()->GetDefaultProperties());
        material->BuildProperties();
        return material;
    }

    void Material::RegisterClass()
    {
        // The base class must be known before a class that names it as its parent is registered.
        if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
            NamedObject::RegisterClass();
        Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Material", sizeof(Material), &ProduceMaterial, false);
    }
}

Mirel::Material* CastToMaterial(Object* object)
{
    // The class check makes the static_cast valid; null or an object of another class gives null.
    return object != nullptr && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Mirel::Material*>(object) : nullptr;
}
