#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include "Runtime/Utilities/Logging.h"

GpuProgram* CreateGlslGpuProgramGLES20(const std::string&, ShaderErrors&)
{
    ErrorString("GLSL programs of shaders are not available on this OpenGLES2.0 device yet");
    return nullptr;
}
