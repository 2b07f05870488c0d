#pragma once
// Fog for GLSL programs on OpenGL ES 2.0, which has no fixed-function fog: the device edits a
// vertex and fragment source pair before compiling it. The vertex shader gets the fog uniforms,
// a fog varying and the fog factor, computed right after the statement that writes gl_Position;
// the fragment shader blends its output colour with the fog colour right after the statement
// that writes it. The device sets "_mirel_FogParams" (highp vec4: x exp2 density, y exp
// density, z and w scale and offset of linear fog, all over clip-space depth) and
// "_mirel_FogColor" (lowp vec4) at draw time.
#include <cstddef>
#include <string>

// True when the vertex shader leaves room for the two fog varyings: the number of "varying "
// in the source plus 2 is not above gGraphicsCaps.maxVaryingVectors. Callers pass the answer as
// the fogColorVarying flag of PatchGLSLShaderForFog.
bool CanAddFogVaryings(const std::string& vertexSource);

// True for a uniform that is an array: arraySize above 1, or a name (of length characters, not
// necessarily terminated) of at least 4 characters ending in "[0]". The name test alone is
// stored in *isArrayOut when isArrayOut is given.
bool IsUniformArrayName(const char* name, size_t length, int arraySize, bool* isArrayOut);

// Patches both sources in place for fogMode (FogMode: 1 linear, 2 exp, 3 exp2; any other value
// declares and blends but computes no fog factor). With fogColorVarying the fog factor is a
// vec4 and the vertex shader also passes the pre-multiplied fog colour as a varying; without it
// the factor is one float and the fragment shader reads the fog colour uniform. Returns false
// when a source has no statement to patch (no gl_Position write; no gl_FragData[0] or
// gl_FragColor write; or no text after that statement); the sources may then be partly edited
// and must not be compiled.
bool PatchGLSLShaderForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool fogColorVarying);
