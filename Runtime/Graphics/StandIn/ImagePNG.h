#pragma once
// Stand-in for the PNG encoder of the images area (encoding an image view to a PNG file), as far
// as the screenshots use it: 8 bits per channel, colour type RGB for RGB24 and RGBA for RGBA32,
// the image's last row first so that the file shows the picture upright. The PNG glue replaces
// this file.
#include <string>

class Image;

// Encodes the image in memory and writes it to path. False when the image is empty or not RGB24
// or RGBA32, or when encoding or writing fails.
bool WriteImageAsPNG(const Image& image, const std::string& path);
