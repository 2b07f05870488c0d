/*
 * Remembers which vertex attribute arrays are enabled and where each points, so that GL is called
 * only for differences. SetEnabledVertexAttributes and SetVertexAttributePointer compare a request
 * with the static mask and pointer table, make the GL calls and record the result. The record is
 * per vertex array object, so a caller that binds another one must save, forget or restore it to
 * match. Each recorded change raises a counter that callers can compare.
 */
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using AttributePointer = VertexAttributeCacheSnapshot::Pointer;

uint32_t s_EnabledMask = 0;
AttributePointer s_Pointers[kGLES2MaxAttribs] = {};
// Counts the changes of the cache above: a caller that sees the same count as just after it last
// set its attributes knows the cache (and so GL, as the cache tells it) still holds them.
uint64_t s_Generation = 0;

int AttributeLimit()
{
    // A location at or past the device's own limit would raise a GL error, and one past the table
    // has no entry: a device limit of 16 gives 11, a limit of 8 gives 8.
    return gGraphicsCaps.maxVertexAttribs < kGLES2MaxAttribs ? gGraphicsCaps.maxVertexAttribs : kGLES2MaxAttribs;
}
} // namespace

void ResetVertexAttributes()
{
    const GLESFunctions& gl = gles();
    if (gGraphicsCaps.es2HasVertexArrayObject)
        gl.BindVertexArrayOES(0);
    gl.DisableVertexAttribArray(kGLES2AttribPosition);
    gl.DisableVertexAttribArray(kGLES2AttribNormal);
    gl.DisableVertexAttribArray(kGLES2AttribColor);
    for (int i = 0; i < gGraphicsCaps.maxTexUnits; ++i)
    {
        if (kGLES2AttribTexCoord0 + i < gGraphicsCaps.maxVertexAttribs)
            gl.DisableVertexAttribArray(kGLES2AttribTexCoord0 + i);
    }
    s_EnabledMask = 0;
    for (AttributePointer& pointer : s_Pointers)
        pointer.known = false;
    ++s_Generation;
}

void SetEnabledVertexAttributes(uint32_t mask)
{
    const uint32_t changed = mask ^ s_EnabledMask;
    if (changed == 0)
        return;
    const GLESFunctions& gl = gles();
    const int limit = AttributeLimit();
    for (int location = 0; location < limit; ++location)
    {
        const uint32_t bit = 1u << location;
        if ((changed & bit) == 0)
            continue;
        if (mask & bit)
            gl.EnableVertexAttribArray(location);
        else
            gl.DisableVertexAttribArray(location);
    }
    // Bits past the limit are dropped, as no array was enabled for them: with a limit of 8, a mask
    // of 0x1FF is stored as 0xFF.
    s_EnabledMask = mask & ((1u << limit) - 1);
    ++s_Generation;
}

uint32_t GetEnabledVertexAttributes()
{
    return s_EnabledMask;
}

void SetVertexAttributePointer(int location, GLint size, GLenum type, bool normalized, GLsizei stride, const void* pointer, GLuint arrayBuffer)
{
    if (location < 0 || location >= AttributeLimit())
        return;
    AttributePointer& cached = s_Pointers[location];
    if (cached.known && cached.size == size && cached.type == type && cached.normalized == normalized &&
        cached.stride == stride && cached.pointer == pointer && cached.arrayBuffer == arrayBuffer)
        return;
    // GL ties the pointer to the buffer bound to GL_ARRAY_BUFFER at this call, and nothing here
    // binds it, so the caller must have bound arrayBuffer first.
    gles().VertexAttribPointer(location, size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
    cached = {true, size, type, normalized, stride, pointer, arrayBuffer};
    ++s_Generation;
}

void SaveVertexAttributeCache(VertexAttributeCacheSnapshot& out)
{
    out.enabledMask = s_EnabledMask;
    for (int i = 0; i < kGLES2MaxAttribs; ++i)
        out.pointers[i] = s_Pointers[i];
}

void RestoreVertexAttributeCache(const VertexAttributeCacheSnapshot& snapshot)
{
    s_EnabledMask = snapshot.enabledMask;
    for (int i = 0; i < kGLES2MaxAttribs; ++i)
        s_Pointers[i] = snapshot.pointers[i];
    // The counter moves on instead of returning to its value at the save, so a count taken in
    // between cannot match by chance.
    ++s_Generation;
}

void ForgetVertexAttributeCache()
{
    s_EnabledMask = 0;
    for (AttributePointer& pointer : s_Pointers)
        pointer.known = false;
    ++s_Generation;
}

uint64_t GetVertexAttributeCacheGeneration()
{
    return s_Generation;
}
