#pragma once
// Writes the PNG and JPEG files that the image decoders' tests, fuzz seeds and benchmark read,
// with libpng and libjpeg-turbo themselves (never stored files). Pictures are described top
// row first, as the files hold them.
#include <cstdint>
#include <string>
#include <vector>

namespace EncodedImages
{
    using Bytes = std::vector<uint8_t>;

    struct PNGDescription
    {
        int width = 0;
        int height = 0;
        int colorType = 2;        // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
        int bitDepth = 8;
        bool interlaced = false;  // Adam7
        double gamma = 0.0;       // written as a gAMA chunk when not 0
        // The samples, top row first, each row packed as the file stores it (16-bit samples big
        // endian, sub-byte samples packed from the high bits).
        Bytes rows;
        // Palette images: RGB triples. tRNS: alpha per palette entry, or for grey and RGB files
        // the transparent sample value(s) (one for grey, three for RGB).
        Bytes palette;
        std::vector<uint16_t> transparent;
        bool hasTransparent = false;
    };

    // The PNG file; empty when the library refused the description.
    Bytes WritePNG(const PNGDescription& description);

    // Row-packed samples of a width x height image with `channels` channels of 8 bits:
    // channel c of pixel (x, y from the top) is Pattern8(x, y, c).
    Bytes PatternRows8(int width, int height, int channels);
    uint8_t Pattern8(int x, int y, int channel);

    enum class JPEGColor { kRGB, kGrey, kCMYK };
    // A width x height JPEG of the pattern (CMYK: four channels of it), quality 90.
    Bytes WriteJPEG(int width, int height, JPEGColor color, bool progressive = false);

    // The generated fixtures for the fuzz seeds: name and bytes.
    struct NamedFile
    {
        std::string name;
        Bytes bytes;
    };
    std::vector<NamedFile> AllFixtures();
}
