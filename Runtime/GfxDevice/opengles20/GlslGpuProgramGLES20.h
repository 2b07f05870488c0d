#pragma once
// The OpenGL ES 2.0 GLSL program of a "!!GLES" program text.
#include <string>

class GpuProgram;
class ShaderErrors;

// The program for `source` (the text after the "!!GLES" tag). Building GLSL programs from shader
// texts is not part of this back end yet: the request is logged and null returned, so the shader
// layer falls back to another sub-shader.
GpuProgram* CreateGlslGpuProgramGLES20(const std::string& source, ShaderErrors& errors);
