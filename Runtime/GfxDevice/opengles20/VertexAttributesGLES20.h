#pragma once
// The module-wide cache of vertex attribute arrays, shared by immediate mode and the vertex
// buffers: which arrays are enabled, and what each was last pointed at. Arrays are enabled,
// disabled and re-pointed only on change. Main thread only.
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>

// Attribute locations of the engine's vertex streams.
enum
{
    kGLES2AttribPosition = 0,
    kGLES2AttribColor = 1,
    kGLES2AttribNormal = 2,
    kGLES2AttribTexCoord0 = 3, // texture coordinate i at 3 + i
    kGLES2MaxAttribs = 11,
};

// Puts GL in a known state whatever the cache says: vertex array 0 bound (with vertex array
// objects), attributes 0, 2, 1 and the texture-coordinate attributes the device has disabled, and
// the cache emptied. Run after the GL state became unknown (InvalidateState).
void ResetVertexAttributes();

// Enables exactly the arrays in `mask` (bit = location), issuing calls only for changes.
void SetEnabledVertexAttributes(uint32_t mask);
uint32_t GetEnabledVertexAttributes();

// What the cache knows, saved while a vertex array object other than 0 is bound (its attribute
// state is its own) and restored when vertex array 0 is bound again.
struct VertexAttributeCacheSnapshot
{
    uint32_t enabledMask;
    struct Pointer
    {
        bool known;
        GLint size;
        GLenum type;
        bool normalized;
        GLsizei stride;
        const void* pointer;
        GLuint arrayBuffer;
    } pointers[kGLES2MaxAttribs];
};
void SaveVertexAttributeCache(VertexAttributeCacheSnapshot& out);
void RestoreVertexAttributeCache(const VertexAttributeCacheSnapshot& snapshot);
// The state of a freshly made vertex array object: every array disabled, no pointer known. No
// GL call.
void ForgetVertexAttributeCache();
// Changes whenever the cached enabled mask or a cached pointer changes.
uint64_t GetVertexAttributeCacheGeneration();

// glVertexAttribPointer, skipped when the location already points there with the same layout and
// the same GL_ARRAY_BUFFER (`arrayBuffer`, 0 for client memory).
void SetVertexAttributePointer(int location, GLint size, GLenum type, bool normalized, GLsizei stride, const void* pointer, GLuint arrayBuffer);
