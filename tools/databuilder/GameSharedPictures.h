#pragma once
// The game's shared pictures that the controller loads at start for the classes that draw them
// (GameController.LoadSharedImages), drawn here from plain shapes and stored as entries of the
// UI pack (kGameUiPack, name + the image suffix) under both asset folder prefixes, the same
// picture at both display scales.
#include <cstdint>
#include <string>
#include <vector>

namespace DataBuilder
{
    // The speech bubble's corner sheets (one per style: four frames of kBubbleCornerSize square,
    // top-left, top-right, bottom-right, bottom-left, a quarter disc of the fill colour with a
    // 1-pixel rim of the border colour, transparent outside) and tails (a downward triangle of
    // the fill colour with border-coloured slopes; its top row is fill, so it opens the frame's
    // bottom line where it hangs).
    inline constexpr int kBubbleCornerSize = 8;
    inline constexpr int kBubbleTailWidth = 12;
    inline constexpr int kBubbleTailHeight = 8;
    inline constexpr const char* kBubbleCornerStem = "BubbleCorners";
    inline constexpr const char* kBubbleTailStem = "BubbleTail";
    // By style: 0 white with a near-black rim, 1 cream with an orange rim.
    inline constexpr uint32_t kBubbleFill[2] = {0xFFFFFF, 0xFFF1CC};
    inline constexpr uint32_t kBubbleBorder[2] = {0x000001, 0xE43A00};

    // The world's shadow under every figure: an opaque ellipse of kShadowColour filling
    // kShadowWidth x kShadowHeight, transparent outside.
    inline constexpr const char* kShadowName = "WorldShadow";
    inline constexpr int kShadowWidth = 24;
    inline constexpr int kShadowHeight = 10;
    inline constexpr uint32_t kShadowColour = 0x303030;

    // The arrival vehicle (ArrivalVehicle.vehicleImage): a bus seen from the side,
    // kVehicleWidth x kVehicleHeight, drawn centred on its bottom. Its body (columns 1 to 56,
    // rows 2 to 25) of kVehicleBody with a 1-pixel rim of kVehicleOutline, four windows of
    // kVehicleWindow (9 x 8 pixels from (6 + 12 i, 6)), two wheels of radius 6 centred at
    // (14, 27) and (44, 27) in kVehicleWheel with a hub of radius 2 in kVehicleHub over the
    // body, transparent outside.
    inline constexpr const char* kVehicleName = "ArrivalVehicle";
    inline constexpr int kVehicleWidth = 58;
    inline constexpr int kVehicleHeight = 34;
    inline constexpr uint32_t kVehicleBody = 0xD8402A;
    inline constexpr uint32_t kVehicleOutline = 0x1A1A1A;
    inline constexpr uint32_t kVehicleWindow = 0xBFE3FF;
    inline constexpr uint32_t kVehicleWheel = 0x222222;
    inline constexpr uint32_t kVehicleHub = 0xAAAAAA;

    // The prize wheel (SpinWheelScreen): a slot disc (kWheelSlotSize square, kWheelSlotFill with
    // a 2-pixel rim of kWheelSlotRim), the cover over a slot until its reward shows (a disc of
    // kWheelCoverSize in kWheelCoverFill), the slot's frame (a ring of kWheelFrameSize, 3 pixels
    // wide, in kWheelFrameColour, transparent inside), the pointer at the centre (a triangle of
    // kWheelPointerWidth x kWheelPointerHeight pointing left, in kWheelPointerColour) and the
    // power marker (a disc of kWheelMarkerSize in kWheelMarkerColour); transparent outside.
    inline constexpr const char* kWheelSlotName = "WheelSlot";
    inline constexpr const char* kWheelCoverName = "WheelCover";
    inline constexpr const char* kWheelFrameName = "WheelFrame";
    inline constexpr const char* kWheelPointerName = "WheelPointer";
    inline constexpr const char* kWheelMarkerName = "WheelMarker";
    inline constexpr int kWheelSlotSize = 36;
    inline constexpr int kWheelCoverSize = 28;
    inline constexpr int kWheelFrameSize = 40;
    inline constexpr int kWheelPointerWidth = 24;
    inline constexpr int kWheelPointerHeight = 20;
    inline constexpr int kWheelMarkerSize = 12;
    inline constexpr uint32_t kWheelSlotFill = 0xF2C14E;
    inline constexpr uint32_t kWheelSlotRim = 0x8A5A00;
    inline constexpr uint32_t kWheelCoverFill = 0x4F6A9A;
    inline constexpr uint32_t kWheelFrameColour = 0x6B2E0E;
    inline constexpr uint32_t kWheelPointerColour = 0xE02020;
    inline constexpr uint32_t kWheelMarkerColour = 0x20C040;

    // The fishing line's float (FishingScreen.floatImage): a disc of kFloatSize, its top half
    // kFloatTop and its bottom half kFloatBottom with a 1-pixel rim of kFloatRim, transparent
    // outside; and the catch sheet (FishingScreen.catchSprites): two frames of kCatchFrameSize
    // side by side, a fish of kCatchColour (an ellipse body and a tail triangle) whose tail is up
    // in frame 0 and down in frame 1.
    inline constexpr const char* kFloatName = "FishingFloat";
    inline constexpr const char* kCatchSheetName = "FishingCatch";
    inline constexpr int kFloatSize = 8;
    inline constexpr int kCatchFrameSize = 8;
    inline constexpr uint32_t kFloatTop = 0xE02020;
    inline constexpr uint32_t kFloatBottom = 0xFFFFFF;
    inline constexpr uint32_t kFloatRim = 0x202020;
    inline constexpr uint32_t kCatchColour = 0x2F6FB0;

    struct SharedPicture
    {
        std::string name;
        std::string png;
    };

    // Every shared picture with its PNG file; false (logged) when one cannot be encoded.
    bool MakeSharedPictures(std::vector<SharedPicture>& pictures);

    // Pixel (x, y) from the top left of a corner frame or a tail of a style: 0xAARRGGBB.
    uint32_t BubbleCornerPixel(int style, int frame, int x, int y);
    uint32_t BubbleTailPixel(int style, int x, int y);
    uint32_t ShadowPixel(int x, int y);
    uint32_t VehiclePixel(int x, int y);
    // The wheel's pictures by name (one of the kWheel...Name): 0xAARRGGBB.
    uint32_t WheelPixel(const std::string& name, int x, int y);
    // The float and a catch frame (0 or 1): 0xAARRGGBB.
    uint32_t FloatPixel(int x, int y);
    uint32_t CatchPixel(int frame, int x, int y);
}
