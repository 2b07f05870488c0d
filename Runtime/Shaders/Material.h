#pragma once
// Material (class 21): binds a Shader to the property values its passes read. The values are
// stored as authored (m_SavedProperties: texture records, floats, colours in gamma space); the
// property sheet the passes read is built from the shader's defaults and those values on first
// use, colours converted to linear space when the project renders in linear space. Every draw of
// a renderer, the GUI, flares, halos, image filters and shadows goes through SetPass.
// Main thread only; property sheets are released through their atomic reference counts.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Shader.h"

#include <map>
#include <string>

namespace Quelvar
{
    class PropertySheet;
    class TexEnvTexture;
    struct ChannelAssigns;
}

// A property name in stored files: the name's text ("name"), its property ID in memory.
struct FastPropertyName
{
    DECLARE_SERIALIZE_NO_PPTR(FastPropertyName)
    int id = -1;
    bool operator<(const FastPropertyName& other) const { return id < other.id; }
};

class Texture;
typedef PPtr<Texture> TextureReference;

// One saved texture property: "m_Texture", "m_Scale", "m_Offset" (pivot and rotation are kept
// in memory only).
struct MirelTexEnv
{
    DECLARE_SERIALIZE(MirelTexEnv)
    TextureReference m_Texture;
    Vector2f m_Scale {1.0f, 1.0f};
    Vector2f m_Offset {0.0f, 0.0f};
    Vector2f pivot {0.0f, 0.0f};
    float rotation = 0.0f;
};

// "m_TexEnvs", "m_Floats", "m_Colors": maps by property ID, in ID order.
struct MirelPropertySheet
{
    DECLARE_SERIALIZE(MirelPropertySheet)
    std::map<FastPropertyName, MirelTexEnv> m_TexEnvs;
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, ColorRGBAf> m_Colors;
};

// c / 12.92 up to 0.04045; ((c + 0.055) / 1.055)^2.4 below 1; c^2.4 from 1 on.
float GammaToLinearSpace(float value);

namespace Mirel
{
    class Material : public NamedObject
    {
    public:
        static constexpr int kClassID = ClassID(Material);

        Material(MemLabelId label, ObjectCreationMode mode);
        ~Material() override;

        int GetClassID() const override { return kClassID; }
        void AfterLoad(AfterLoadMode mode) override;
        void Reset() override;
        size_t GetRuntimeMemorySize() const override;
        // NamedObject fields, "m_Shader" (PPtr<Shader>), "m_SavedProperties" (MirelPropertySheet).
        DECLARE_OBJECT_SERIALIZE()

        // The referenced shader, or the default (error) shader.
        Shader* GetShader() const;
        void SetShader(Shader* shader);
        // Only the reference (tools that write assets): the sheet is built when first used.
        void SetShaderReference(Shader* shader) { m_Shader = PPtr<Shader>(shader); }
        void BuildProperties();
        void InvalidateProperties();
        const Quelvar::PropertySheet& GetProperties(); // builds when needed
        bool HasBuiltProperties() const { return m_Properties != nullptr; }

        const Quelvar::ChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0);
        const Quelvar::ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
        const Quelvar::ChannelAssigns* SetShadowCasterPass();
        int GetPassCount() const;
        int GetRenderQueue();

        bool HasProperty(int id);
        // The saved texture of the property, or null.
        Texture* GetTexture(int id);
        void SetFloat(int id, float value);
        void SetColor(int id, const ColorRGBAf& color);
        void SetColorComponent(int id, int component, float value);
        void SetTexture(int id, Texture* texture);
        void SetTextureScaleOffsetComponent(int id, int component, float value);
        void SetTexEnvFloat(int id, float degrees);
        void SetMatrix(int id, const float values[16]);

        MirelPropertySheet& GetSavedProperties() { return m_SavedProperties; }
        int GetOwner() const { return m_Owner; }

        // A renderer's own copy (" (Instance)"), made once per renderer; null material: the
        // built-in "Default-Diffuse.mat".
        static Material* GetInstantiatedMaterial(Material* material, int rendererInstanceID, bool allowInEditMode);
        static Material* GetDefaultMaterial();
        static Material* CreateMaterial(Shader& shader, int hideFlags);
        static void RegisterClass();

    private:
        static Material* MakeFromCode();
        void AddMissingShaderProperties(const Quelvar::PropertySheet& defaults);
        void ApplySavedProperties();
        void ConvertColor(int id, float color[4]) const;
        Quelvar::PropertySheet& Sheet();

        PPtr<Shader> m_Shader;
        Quelvar::PropertySheet* m_Properties = nullptr;
        int m_RenderQueue = 2000;
        int m_Owner = 0;
        MirelPropertySheet m_SavedProperties;
        ShaderUserNode m_UserNode;
    };
}

Mirel::Material* CastToMaterial(Object* object);
