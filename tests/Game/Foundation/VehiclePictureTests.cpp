// The arrival vehicle's picture (tools/databuilder/GameSharedPictures.h): the controller's
// shared pictures load it from the UI pack at both resource sets, and the vehicle drawn in the
// engine shows its body, windows and wheels centred on its bottom (VehiclePictureProbe).
#include "tests/Game/Foundation/GameFrameTest.h"
#include "tests/Game/GameTestModule.h"
#include "tools/databuilder/GameSharedPictures.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
MonoClass* VehiclePictures() { return ProbeClass("VehiclePictureProbe"); }

std::string VehicleText(MonoObject* value)
{
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

using VehiclePictureTest = GameFrameTest;
}

TEST_F(VehiclePictureTest, TheVehicleLoadsAtBothResourceSets)
{
    for (int set = 1; set <= 2; ++set)
    {
        SCOPED_TRACE("resource set " + std::to_string(set));
        EXPECT_EQ(VehicleText(CallStatic(VehiclePictures(), "Load", {&set})),
                  "vehicle " + std::to_string(DataBuilder::kVehicleWidth) + " x " + std::to_string(DataBuilder::kVehicleHeight));
    }
}

// Over the black screen: the bottom centre at the vehicle's point; black outside the body's
// rim and between the wheels, the rim, the body, a window, a wheel and its hub.
TEST_F(VehiclePictureTest, TheVehicleShowsItsBodyWindowsAndWheels)
{
    int set = 1;
    CallStatic(VehiclePictures(), "Load", {&set});
    const int bx = 160, by = 150;
    int x = bx, y = by;
    CallStatic(VehiclePictures(), "Stage", {&x, &y});
    Frame();
    const PNGReadBack shot = Screenshot("game-vehicle-picture");
    const int left = bx - DataBuilder::kVehicleWidth / 2, top = by - DataBuilder::kVehicleHeight;
    const RGB body = TextureRGB(DataBuilder::kVehicleBody), rim = TextureRGB(DataBuilder::kVehicleOutline);
    const RGB window = TextureRGB(DataBuilder::kVehicleWindow), wheel = TextureRGB(DataBuilder::kVehicleWheel);
    const RGB hub = TextureRGB(DataBuilder::kVehicleHub);
    ExpectPixels(shot, {
                           {left, top + 10, kBlack},
                           {left + 10, top, kBlack},
                           {left + 1, top + 10, rim},
                           {left + 10, top + 2, rim},
                           {left + 3, top + 20, body},
                           {left + 29, top + 18, body},
                           {left + 8, top + 9, window},
                           {left + 44, top + 9, window},
                           {left + 14, top + 27, hub},
                           {left + 44, top + 27, hub},
                           {left + 18, top + 29, wheel},
                           {left + 48, top + 25, wheel},
                           {left + 29, top + 31, kBlack},
                           {left + 2, top + 31, kBlack},
                       });
}
