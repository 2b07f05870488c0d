/*
 * Checks the extension-string search, the video memory estimate and the default capabilities
 * through tables and plain values, without a GL context.
 */
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

namespace
{
TEST(FindGLExtensionInString, MatchesWholeWordsOnly)
{
    struct Case
    {
        const char* name;
        const char* extensions;
        const char* sought;
        bool expected;
    };
    // A match counts only when blanks or the string's ends surround it. A rejected match must not
    // end the search: GL_OES_depth_texture first appears inside the longer cube map name and is
    // then found as a word of its own.
    const Case cases[] = {
        {"only word", "GL_OES_depth24", "GL_OES_depth24", true},
        {"first word", "GL_OES_depth24 GL_OES_mapbuffer", "GL_OES_depth24", true},
        {"last word", "GL_OES_mapbuffer GL_OES_depth24", "GL_OES_depth24", true},
        {"only as prefix of a longer name", "GL_OES_depth24x GL_OES_depth", "GL_OES_depth2", false},
        {"prefix, then a word of its own", "GL_OES_depth_texture_cube_map GL_OES_depth_texture", "GL_OES_depth_texture", true},
        {"suffix of a longer name", "GL_XGL_OES_depth24", "GL_OES_depth24", false},
        {"name with a space", "GL_A GL_B", "GL_A GL_B", false},
        {"empty name", "GL_A", "", false},
        {"null name", "GL_A", nullptr, false},
        {"null string", nullptr, "GL_A", false},
        {"trailing space", "GL_A ", "GL_A", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindGLExtensionInString(c.extensions, c.sought), c.expected);
    }
}

TEST(ComputeVideoMemoryMB, UsesThePowerOfTwoAboveThePhysicalMemory)
{
    struct Case
    {
        int physical;
        float expected;
    };
    // P = next power of two; max(min(P / 4, P - M), M / 16).
    const Case cases[] = {{512, 32}, {256, 16}, {1000, 62}, {1024, 64}, {700, 256}, {0, 0}};
    // For 700, P = 1024, so min(256, 324) = 256 beats 700 / 16. For 1000, min(256, 24) = 24 loses
    // to 1000 / 16, which is cut to 62. A power of two is its own P: 512 gives P - M = 0, leaving
    // 512 / 16 = 32.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(ComputeVideoMemoryMB(c.physical), c.expected);
    }
}

TEST(GraphicsCaps, DefaultsBeforeAnyProbe)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 5);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.maxVertexAttribs, 16);
    for (int i = 0; i < kTextureFormatCount; ++i)
        EXPECT_EQ(caps.supportsTextureFormat[i], i <= 13) << i;
    // Formats are checked by index, so reordering either format enum changes what these loops
    // expect.
    for (int i = 0; i < kRTFormatCount; ++i)
        EXPECT_EQ(caps.supportsRenderTextureFormat[i], i == 7 || i == 9) << i;
}
} // namespace
