#pragma once
// The project's built-in shader files for GL tests that draw through the real GUI texture path
// (the test target defines MIREL_BUILTIN_SHADERS_DIR).
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The text of a file of Runtime/Shaders/Builtin; empty when it cannot be read.
inline std::string ReadBuiltinShaderText(const char* name)
{
    std::string text;
    std::FILE* file = std::fopen((std::string(MIREL_BUILTIN_SHADERS_DIR "/") + name).c_str(), "rb");
    if (file == nullptr)
        return text;
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The GUI texture shader as the built-in resource DrawGUITexture's default material loads. The
// resource entry is registered once per process (it takes its instance ID from the persistent
// manager); the shader object is made for each test's device (its passes hold the device's
// states) and deleted by the caller. Null, with a test failure, when it cannot be had.
inline Shader* CreateGUITextureShaderForTest()
{
    static PathNamePersistentManager* const persistentManager = GetPersistentManager() == nullptr ? new PathNamePersistentManager(0, 2) : nullptr;
    (void)persistentManager;
    static const int32_t shaderID = GetBuiltinResourceManager().RegisterResource(9002, "Internal-GUITexture.shader", "Shader");
    Shader* shader = shaderID != 0 ? CastToShader(CreateObjectOfClass(ClassID(Shader), shaderID, kMemBaseObject, kCreateObjectDefault)) : nullptr;
    if (shader == nullptr)
    {
        ADD_FAILURE() << "no GUI texture shader object";
        return nullptr;
    }
    shader->SetText(ReadBuiltinShaderText("Internal-GUITexture.shader"));
    EXPECT_TRUE(shader->IsSupported());
    return shader;
}
