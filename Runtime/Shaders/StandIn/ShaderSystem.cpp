/*
 * Keeps an initialized flag for the shader system and hands out one default Shader object, created
 * on first request and remembered by instance ID.
 */
#include "Runtime/Shaders/StandIn/ShaderSystem.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
    bool s_ShaderSystemInitialized = false;
    int32_t s_DefaultShaderID = 0;
}

namespace Quelvar
{
    void InitShaderSystem()
    {
        s_ShaderSystemInitialized = true;
    }

    void CleanupShaderSystem()
    {
        s_ShaderSystemInitialized = false;
    }

    bool IsShaderSystemInitialized()
    {
        return s_ShaderSystemInitialized;
    }
}

Object* Shader::GetDefaultShader()
{
    if (Object* shader = Object::FindByInstanceID(s_DefaultShaderID))
        return shader;
    Object* shader = CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault);
    // A failed creation stores 0 and returns null, leaving a later call to try again.
    s_DefaultShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}
