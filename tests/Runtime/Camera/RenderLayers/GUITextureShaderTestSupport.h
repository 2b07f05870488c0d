#pragma once
// The project's built-in shader files for GL tests that draw through the real GUI texture path
// (the test target defines MIREL_BUILTIN_SHADERS_DIR).
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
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

// A shader of Runtime/Shaders/Builtin as the built-in resource of that file ID and name. The
// resource entry is registered once per process (it takes its instance ID from the persistent
// manager); the shader object is made for each test's device (its passes hold the device's
// states) and deleted by the caller. Null, with a test failure, when it cannot be had.
// allResources: the whole built-in table is registered first (otherwise only the resources
// served before it, the halo and GUI texture shaders, are found); decide it once per process.
inline Shader* CreateBuiltinShaderForTest(int fileID, const char* name, bool allResources = false)
{
    static PathNamePersistentManager* const persistentManager = GetPersistentManager() == nullptr ? new PathNamePersistentManager(0, 2) : nullptr;
    (void)persistentManager;
    if (allResources && !GetBuiltinResourceManager().AreAllResourcesAvailable())
        GetBuiltinResourceManager().RegisterBuiltinResources();
    static std::map<int, int32_t> registered;
    auto entry = registered.find(fileID);
    if (entry == registered.end())
        entry = registered.emplace(fileID, GetBuiltinResourceManager().RegisterResource(fileID, name, "Shader")).first;
    const int32_t shaderID = entry->second;
    Shader* shader = shaderID != 0 ? CastToShader(CreateObjectOfClass(ClassID(Shader), shaderID, kMemBaseObject, kCreateObjectDefault)) : nullptr;
    if (shader == nullptr)
    {
        ADD_FAILURE() << "no shader object for " << name;
        return nullptr;
    }
    shader->SetText(ReadBuiltinShaderText(name));
    EXPECT_TRUE(shader->IsSupported());
    return shader;
}

// The GUI texture shader as the built-in resource DrawGUITexture's default material loads.
inline Shader* CreateGUITextureShaderForTest()
{
    return CreateBuiltinShaderForTest(9002, "Internal-GUITexture.shader");
}
