#pragma once
// Stand-in for what engine start-up and shutdown use of the shaders area: the shader system's
// global state and the default shader. The state here is only whether it was initialised; the
// default shader is a Shader object made from code on first use (the class is still a
// placeholder, so it has no program). The shaders area replaces this file.
#include <cstdint>

class Object;

namespace Quelvar
{
    // Initialises the global state once (a second call does nothing); Cleanup releases it.
    void InitShaderSystem();
    void CleanupShaderSystem();
    bool IsShaderSystemInitialized();
    // Forgets the shader passes' cached global state (before the objects go at shutdown); the
    // stand-in caches none.
    inline void ResetPassGlobals() {}
}

class Shader
{
public:
    // The default shader, created on first use and again when the earlier one was destroyed.
    static Object* GetDefaultShader();
};
