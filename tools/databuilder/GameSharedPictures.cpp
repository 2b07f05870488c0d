/*
 * Draws small pictures one pixel at a time and turns them into PNG files held in memory.
 * MakeSharedPictures passes Encode a size and a pixel function for each picture and appends the
 * result to the caller's list. The pixel functions keep no state: they take coordinates from the
 * top left and return 0xAARRGGBB, with 0 for transparent, so a colour can be asked for without
 * encoding anything. Shapes are tested at pixel centres, hence the + 0.5, and edges are hard: a
 * pixel is either opaque or absent.
 */
#include "tools/databuilder/GameSharedPictures.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace DataBuilder
{
    namespace
    {
        // The colour constants carry no alpha, so visible pixels OR this in; without it they would
        // be encoded as fully transparent.
        constexpr uint32_t kOpaque = 0xFF000000u;

        // A picture of width x height whose pixel (x, y) from the top left is pixel(x, y).
        bool Encode(int width, int height, const std::function<uint32_t(int, int)>& pixel, std::string& bytes)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
            // The encoder writes the last row first: row r of the buffer is the picture's row
            // height - 1 - r counted from the top.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint32_t argb = pixel(x, y);
                    uint8_t* out = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                    // Splits 0xAARRGGBB into the R, G, B, A byte order of kTexFormatRGBA32:
                    // 0xFFE43A00 becomes E4 3A 00 FF.
                    out[0] = static_cast<uint8_t>(argb >> 16);
                    out[1] = static_cast<uint8_t>(argb >> 8);
                    out[2] = static_cast<uint8_t>(argb);
                    out[3] = static_cast<uint8_t>(argb >> 24);
                }
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png))
                return false;
            // The size is passed along because PNG data contains zero bytes, which would end a
            // plain C string.
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }
    }

    // style indexes the two-entry colour tables, so it must be 0 or 1; x and y count within the
    // frame, not within the sheet.
    uint32_t BubbleCornerPixel(int style, int frame, int x, int y)
    {
        // The disc's centre is the corner's inner point: frame 0 bottom right, 1 bottom left,
        // 2 top left, 3 top right (pixel centres at + 0.5).
        const float c = static_cast<float>(kBubbleCornerSize);
        const float cx = (frame == 0 || frame == 3) ? c : 0.0f;
        const float cy = (frame == 0 || frame == 1) ? c : 0.0f;
        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        // The disc's radius is 7.75 and its rim the outermost 1 pixel. In row 7 of frame 0, column
        // 0 is 7.52 away (border) and column 1 is 6.52 away (fill); pixel (0, 0), 10.6 away, stays
        // transparent.
        if (d > c - 0.25f)
            return 0;
        return kOpaque | (d > c - 1.25f ? kBubbleBorder[style] : kBubbleFill[style]);
    }

    uint32_t BubbleTailPixel(int style, int x, int y)
    {
        // Row y spans half - y * half / height pixels either side of the middle.
        const float middle = kBubbleTailWidth / 2.0f;
        // The reach shrinks by 0.75 a row: 6 in row 0, which covers all 12 columns, down to 0.75
        // in row 7, which leaves columns 5 and 6.
        const float reach = middle - static_cast<float>(y) * middle / kBubbleTailHeight;
        const float off = std::fabs(x + 0.5f - middle);
        if (off > reach)
            return 0;
        // Must come before the border test, which would give the row's two end pixels (off 5.5,
        // above 4.75) the border colour.
        if (y == 0)
            return kOpaque | kBubbleFill[style];
        return kOpaque | (off > reach - 1.25f ? kBubbleBorder[style] : kBubbleFill[style]);
    }

    uint32_t ShadowPixel(int x, int y)
    {
        const float rx = kShadowWidth / 2.0f, ry = kShadowHeight / 2.0f;
        // Dividing by the radii turns the ellipse into a unit circle. In row 0 dy is -0.9, which
        // leaves dx up to about 0.436 either way: columns 7 to 16.
        const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
        return dx * dx + dy * dy <= 1.0f ? kOpaque | kShadowColour : 0;
    }

    uint32_t VehiclePixel(int x, int y)
    {
        // The wheels are tested before the body so that they cover it: (14, 22) lies in the body's
        // rows but is 5 from the wheel's centre, so it gets the wheel colour. They also reach
        // below the body, down to the picture's last row, 33.
        for (int wheelX : {14, 44})
        {
            const float d = std::hypot(x + 0.5f - (wheelX + 0.5f), y + 0.5f - 27.5f);
            if (d <= 2.0f)
                return kOpaque | kVehicleHub;
            if (d <= 6.0f)
                return kOpaque | kVehicleWheel;
        }
        if (x < 1 || x > 56 || y < 2 || y > 25)
            return 0;
        if (x == 1 || x == 56 || y == 2 || y == 25)
            return kOpaque | kVehicleOutline;
        for (int i = 0; i < 4; ++i)
            if (x >= 6 + 12 * i && x < 15 + 12 * i && y >= 6 && y < 14)
                return kOpaque | kVehicleWindow;
        return kOpaque | kVehicleBody;
    }

    namespace
    {
        // Distance of pixel (x, y)'s centre from the centre of a size x size square.
        float FromCentre(int size, int x, int y)
        {
            // With an even size the centre falls between two pixels: for 36 it is 18.0, half a
            // pixel from the centres of both 17 and 18.
            return std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
        }

        struct WheelPicture
        {
            const char* name;
            int width, height;
        };
        // Each name needs a branch in WheelPixel that draws at the same size; a name without one
        // would yield a wholly transparent picture and no error.
        constexpr WheelPicture kWheelPictures[] = {
            {kWheelSlotName, kWheelSlotSize, kWheelSlotSize},
            {kWheelCoverName, kWheelCoverSize, kWheelCoverSize},
            {kWheelFrameName, kWheelFrameSize, kWheelFrameSize},
            {kWheelPointerName, kWheelPointerWidth, kWheelPointerHeight},
            {kWheelMarkerName, kWheelMarkerSize, kWheelMarkerSize},
        };
    }

    uint32_t WheelPixel(const std::string& name, int x, int y)
    {
        if (name == kWheelSlotName)
        {
            const float d = FromCentre(kWheelSlotSize, x, y), r = kWheelSlotSize / 2.0f;
            // With r = 18 the rim is where d is above 16: in row 18, columns 0 and 1 are rim and
            // column 2, at 15.5, is fill.
            return d > r ? 0 : kOpaque | (d > r - 2.0f ? kWheelSlotRim : kWheelSlotFill);
        }
        if (name == kWheelCoverName)
            return FromCentre(kWheelCoverSize, x, y) > kWheelCoverSize / 2.0f ? 0 : kOpaque | kWheelCoverFill;
        if (name == kWheelFrameName)
        {
            const float d = FromCentre(kWheelFrameSize, x, y), r = kWheelFrameSize / 2.0f;
            return d <= r && d > r - 3.0f ? kOpaque | kWheelFrameColour : 0;
        }
        if (name == kWheelPointerName)
        {
            // The tip at the left middle, the base along the right edge.
            const float half = kWheelPointerHeight / 2.0f;
            // The reach grows from 0.21 in column 0, too little to meet any pixel centre, through
            // 0.63 in column 1 (rows 9 and 10) to 9.79 in column 23, which fills all 20 rows.
            const float reach = (x + 0.5f) * half / kWheelPointerWidth;
            return std::fabs(y + 0.5f - half) <= reach ? kOpaque | kWheelPointerColour : 0;
        }
        if (name == kWheelMarkerName)
            return FromCentre(kWheelMarkerSize, x, y) > kWheelMarkerSize / 2.0f ? 0 : kOpaque | kWheelMarkerColour;
        return 0;
    }

    uint32_t FloatPixel(int x, int y)
    {
        const float d = FromCentre(kFloatSize, x, y), r = kFloatSize / 2.0f;
        if (d > r)
            return 0;
        // The rim goes before the halves, so it runs round both: in row 3, column 0 is 3.54 from
        // the centre (rim) and column 1 is 2.55 (top colour).
        if (d > r - 1.0f)
            return kOpaque | kFloatRim;
        return kOpaque | (y < kFloatSize / 2 ? kFloatTop : kFloatBottom);
    }

    uint32_t CatchPixel(int frame, int x, int y)
    {
        // The body: an ellipse over columns 3 to 7, rows 2 to 5.
        const float bx = (x + 0.5f - 5.5f) / 2.5f, by = (y + 0.5f - 4.0f) / 2.0f;
        if (bx * bx + by * by <= 1.0f)
            return kOpaque | kCatchColour;
        // The tail: columns 0 to 2, widening away from the body, shifted up or down a pixel.
        const int shift = frame == 0 ? -1 : 1;
        // In frame 0 the tail centres on row 3: rows 2 to 4 in column 2, next to the body, and
        // rows 0 to 6 in column 0. Frame 1 centres on row 5.
        if (x <= 2 && std::abs(y - 4 - shift) <= 3 - x)
            return kOpaque | kCatchColour;
        return 0;
    }

    // Appends to pictures without clearing it and stops at the first failure, leaving the earlier
    // pictures in the list.
    bool MakeSharedPictures(std::vector<SharedPicture>& pictures)
    {
        for (const WheelPicture& wheel : kWheelPictures)
        {
            SharedPicture picture{wheel.name, ""};
            // Built once here because WheelPixel takes a std::string and would otherwise create
            // one per pixel.
            const std::string name = wheel.name;
            if (!Encode(wheel.width, wheel.height, [&name](int x, int y) { return WheelPixel(name, x, y); }, picture.png))
            {
                ErrorString(std::string("The wheel's picture ") + wheel.name + " could not be encoded");
                return false;
            }
            pictures.push_back(picture);
        }
        for (int style = 0; style < 2; ++style)
        {
            SharedPicture corners{kBubbleCornerStem + std::to_string(style), ""};
            SharedPicture tail{kBubbleTailStem + std::to_string(style), ""};
            // The four frames are stacked in one column, so sheet row 17 is row 1 of frame 2.
            const bool made =
                Encode(kBubbleCornerSize, 4 * kBubbleCornerSize,
                       [style](int x, int y) { return BubbleCornerPixel(style, y / kBubbleCornerSize, x, y % kBubbleCornerSize); }, corners.png) &&
                Encode(kBubbleTailWidth, kBubbleTailHeight, [style](int x, int y) { return BubbleTailPixel(style, x, y); }, tail.png);
            if (!made)
            {
                ErrorString("The speech bubble pictures of style " + std::to_string(style) + " could not be encoded");
                return false;
            }
            pictures.push_back(corners);
            pictures.push_back(tail);
        }
        SharedPicture shadow{kShadowName, ""};
        if (!Encode(kShadowWidth, kShadowHeight, ShadowPixel, shadow.png))
        {
            ErrorString("The world's shadow picture could not be encoded");
            return false;
        }
        pictures.push_back(shadow);
        SharedPicture vehicle{kVehicleName, ""};
        if (!Encode(kVehicleWidth, kVehicleHeight, VehiclePixel, vehicle.png))
        {
            ErrorString("The arrival vehicle's picture could not be encoded");
            return false;
        }
        pictures.push_back(vehicle);
        SharedPicture fishingFloat{kFloatName, ""};
        SharedPicture catchSheet{kCatchSheetName, ""};
        // The catch frames lie side by side: sheet column 11 is column 3 of frame 1. Neither
        // fishing picture is appended unless both were encoded.
        if (!Encode(kFloatSize, kFloatSize, FloatPixel, fishingFloat.png) ||
            !Encode(2 * kCatchFrameSize, kCatchFrameSize, [](int x, int y) { return CatchPixel(x / kCatchFrameSize, x % kCatchFrameSize, y); }, catchSheet.png))
        {
            ErrorString("The fishing pictures could not be encoded");
            return false;
        }
        pictures.push_back(fishingFloat);
        pictures.push_back(catchSheet);
        return true;
    }
}
