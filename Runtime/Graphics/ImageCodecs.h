#pragma once
// The glue between textures and the two image codec libraries: PNG (libpng) and JPEG
// (libjpeg-turbo) decoding into a Texture2D, and PNG encoding of an image view. The decoders
// keep no state between calls; any thread may call them on textures and images it owns, though
// the engine calls them on the main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ImageReference;
class Texture2D;
struct jpeg_decompress_struct;

// The largest width or height an image header may claim; larger images are refused before
// anything is allocated for them (the 2D texture's own limit).
constexpr int kMaxDecodedImageSize = 10000;

// Each decoder (re)initialises the texture when its size or format differs from the file's
// (the texture's mip flag is kept) and writes level 0 of image 0, bottom row first. False, with
// the texture's size and format possibly changed but no memory left behind, when the bytes are
// not a complete enough file of that kind.
// JPEG: RGB24 (grey images as equal red, green and blue). A truncated file decodes to its end.
bool DecodeJPEG(Texture2D& texture, const uint8_t* bytes, size_t size);
// PNG: ARGB32 (alpha 255 where the file has none), 16-bit channels cut to 8, palettes and
// transparency chunks expanded, gamma corrected when the file names its gamma.
bool DecodePNG(Texture2D& texture, const uint8_t* bytes, size_t size);

// Installs a source that reads `size` bytes from memory; past their end it reports a premature
// end and supplies an end-of-image marker, so a truncated file decodes to the end. The source
// lives in the decompressor's permanent pool; `bytes` must outlive the decompression.
void InitJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* bytes, size_t size);

// Appends a PNG file of the image to `out`: 8 bits per channel, RGB for RGB24 and RGB565
// images and RGBA for every other format, the picture's top row (the image's last) first.
// False when nothing was written (an empty image, an unknown format).
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& out);
// EncodeImageToPNG into memory, then the bytes written to `path`.
bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path);
