// Fuzz target: the whole compile step of a shader asset as the engine runs it at load: the
// shader-language text parsed, converted into the runtime shader (properties into the default
// sheet, subshaders, passes, programs, UsePass lines, Dependency and Fallback names resolved
// through the name registry), the subshaders that cannot run on the device dropped and the error
// shader taken when nothing is left. Then every pass of the active subshader is applied with the
// shader's default sheet on a null device that accepts texture combiners, a material is made for
// the shader, and the asset's stored form is written, read into a second shader and compiled again.
// Input: the shader text. The last byte's low bit chooses the fixed-function device or the
// programmable one (its capability flag).
//
// Properties: a shader always ends with a runtime shader (its own or the error shader); one that
// reports itself supported has its own; the active subshader index lies inside the subshaders;
// the stored form reads back to a shader that compiles to the same name, support and subshader
// and pass counts.
#include "tests/Fuzz/FuzzSupport.h"

#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/CombinerDevice.h"

#include <string>

namespace
{
    Shader* NewShader()
    {
        return static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    }

    // What a compile produced, compared between the two compiles of one text.
    struct Outcome
    {
        std::string name;
        bool supported;
        int subShaders;
        int passes;
        bool operator==(const Outcome&) const = default;
    };

    Outcome Check(Shader& shader)
    {
        Quelvar::IntShader* compiled = shader.GetShader();
        MIREL_FUZZ_CHECK(compiled != nullptr, "a compiled shader without a runtime shader");
        MIREL_FUZZ_CHECK(!shader.IsSupported() || compiled != Shader::GetErrorShader(), "supported, yet the error shader");
        MIREL_FUZZ_CHECK(compiled->GetSubShaderCount() > 0, "a runtime shader without subshaders");
        MIREL_FUZZ_CHECK(compiled->GetActiveSubShaderIndex() >= 0 && compiled->GetActiveSubShaderIndex() < compiled->GetSubShaderCount(),
                         "active subshader %d of %d", compiled->GetActiveSubShaderIndex(), compiled->GetSubShaderCount());
        const Quelvar::SubShader& active = compiled->GetActiveSubShader();
        MIREL_FUZZ_CHECK(active.GetPassCount() >= 0 && active.GetPassCount() <= active.GetTotalPassCount(), "%d of %d passes",
                         active.GetPassCount(), active.GetTotalPassCount());
        return Outcome{shader.GetShaderName(), shader.IsSupported(), compiled->GetSubShaderCount(), shader.GetActiveSubShaderPassCount()};
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static CombinerDevice device;
    SetGfxDevice(&device);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kScriptMapperSlot, mapper);
    // Names the fuzzed texts may fall back to, depend on or take passes from.
    const char* const registered[] = {
        "Shader \"Diffuse\" { Properties { _Color (\"Main Color\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {} }"
        " SubShader { Pass { Name \"BASE\" Tags { \"LightMode\" = \"Vertex\" } Material { Diffuse [_Color] } Lighting On"
        " SetTexture [_MainTex] { combine texture * primary DOUBLE } } } }",
        "Shader \"Fuzz/Shadow\" { SubShader { Pass { Name \"CASTER\" Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On Cull Off } } Fallback \"Diffuse\" }",
    };
    for (const char* text : registered)
    {
        Shader* shader = NewShader();
        shader->SetText(text);
        mapper->AddShader(*shader, shader->GetShaderName());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    gGraphicsCaps.reservedFlag0 = size > 0 && (data[size - 1] & 1) != 0;

    Shader* shader = NewShader();
    shader->SetText(text);
    const Outcome first = Check(*shader);

    Quelvar::PropertySheet* sheet = shader->CreatePropertySheet();
    const int activeIndex = shader->GetShader()->GetActiveSubShaderIndex();
    for (int pass = 0; pass < shader->GetActiveSubShaderPassCount(); ++pass)
        shader->ApplyPass(activeIndex, pass, sheet);
    shader->ApplyShadowCasterPass(sheet);
    shader->ApplyShadowCollectorPass(sheet);
    sheet->Release();
    Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
    if (material != nullptr)
        DeleteObjectWithLabel(material);

    dynamic_array<uint8_t> stored(kMemDynamicArray);
    WriteObjectToVector(*shader, stored, 0);
    Shader* copy = NewShader();
    ReadObjectFromVector(*copy, stored, 0);
    copy->AfterLoad(kAfterLoadFromDisk);
    const Outcome again = Check(*copy);
    MIREL_FUZZ_CHECK(again == first, "the stored shader compiles to '%s' (%d subshaders, %d passes, supported %d), not '%s' (%d, %d, %d)",
                     again.name.c_str(), again.subShaders, again.passes, again.supported, first.name.c_str(), first.subShaders,
                     first.passes, first.supported);
    DeleteObjectWithLabel(copy);
    DeleteObjectWithLabel(shader);
    return 0;
}
