#pragma once
// The game's drawing in the player's engine: a level of the tests' own holds
// GameTests.SurfaceCaseBehaviour, which paints the selected case of GameTests.SurfaceCases on
// every repaint; the engine draws on an OpenGL ES 2.0 pbuffer (Mesa) of 320 x 240 and its
// screenshot of the frame is read back.
#include "tests/Game/GameLevelTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

class GameFrameTest : public GameLevelTest
{
protected:
    void SetUp() override { SetUpLevel("gamesurface", "SurfaceCaseBehaviour", "SurfaceCases"); }

    // One frame of that case, and its screenshot.
    PNGReadBack PaintCase(int which, const std::string& name)
    {
        CallStatic(ProbeClass("SurfaceCases"), "Select", {&which});
        Frame();
        return Screenshot(("game-" + name).c_str());
    }

    // The figures the case recorded while painting.
    std::vector<int32_t> Recorded()
    {
        MonoClass* cases = ProbeClass("SurfaceCases");
        MonoClassField* field = mono_class_get_field_from_name(cases, "Recorded");
        MonoObject* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), cases), field, &value);
        return IntArray(value);
    }
};

// The colour of 0xRRGGBB as the surface's SetColor gives it (channels of /256), as bytes.
inline RGB SurfaceRGB(int rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return {(r * 255 + 128) / 256, (g * 255 + 128) / 256, (b * 255 + 128) / 256};
}

// A texture colour 0xRRGGBB as bytes.
inline RGB TextureRGB(int rgb)
{
    return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
}

inline const RGB kBlack{0, 0, 0};

struct PixelCase
{
    int x, y;
    RGB colour;
};

// Every sample is the colour; the message names each one that is not.
inline void ExpectPixels(const PNGReadBack& shot, const std::vector<PixelCase>& samples, int tolerance = 3)
{
    for (const PixelCase& sample : samples)
        EXPECT_TRUE(PixelIs(shot, sample.x, sample.y, sample.colour, tolerance))
            << "(" << sample.x << ", " << sample.y << ") is " << DescribePixel(shot, sample.x, sample.y) << ", expected ("
            << sample.colour[0] << ", " << sample.colour[1] << ", " << sample.colour[2] << ")";
}
