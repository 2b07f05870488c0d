#pragma once
// Shared set-up of the shader asset tests: the engine's class registry, a device that can run
// fixed-function passes without pixels (the null device refuses texture combiners), the name
// registry in its manager slot and helpers that make shaders and materials from code.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/CombinerDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.reservedFlag0 = true; // fixed-function passes
        // The device is process-wide and the error shader is made once: every test of the
        // binary uses the one device.
        static CombinerDevice device;
        SetGfxDevice(&device);
        m_SavedColorSpace = GetActiveColorSpace();
        m_SavedMapper = FindGameManager(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::FindByInstanceID(*it))
                DeleteObjectWithLabel(object);
        SetGameManager(kScriptMapperSlot, m_SavedMapper);
        DeleteObjectWithLabel(m_Mapper);
        SetActiveColorSpace(m_SavedColorSpace);
        gGraphicsCaps = m_SavedCaps;
    }
    // A shader compiled from the text; registered under its name when asked.
    Shader* MakeShader(const std::string& text, bool registered = true)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(shader->GetInstanceID());
        shader->SetText(text);
        if (registered)
            m_Mapper->AddShader(*shader, shader->GetShaderName());
        return shader;
    }
    Mirel::Material* MakeMaterial(Shader& shader)
    {
        Mirel::Material* material = Mirel::Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    void Adopt(Object* object) { m_Made.push_back(object->GetInstanceID()); }

    ScriptMapper* m_Mapper = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    int m_SavedColorSpace = -1;
    GameManager* m_SavedMapper = nullptr;
    std::vector<int32_t> m_Made;
};
