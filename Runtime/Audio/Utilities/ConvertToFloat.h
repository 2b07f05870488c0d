#pragma once
// Conversion between the kit's sample formats (1 to 4: signed 8-, 16-, 24-, 32-bit little-endian
// integer PCM, 5: 32-bit float) and the 32-bit floats scripts see.
#include <cstddef>
#include <cstdint>

// Converts the samples in [begin, end) of `format` to floats in out (one per sample): integers
// over 2^(bits-1), floats copied. False (logged: "Conversion from this format NOT supported")
// for any other format, nothing written.
bool ConvertToFloat(int format, const uint8_t* begin, const uint8_t* end, float* out);

// Writes `count` floats as samples of `format` to out: x × 2^(bits-1), rounded toward zero and
// clamped to the format's range (1.0 becomes the largest value, not a wrapped negative one);
// NaN is written as 0. Formats 1, 2, 4 and 5; false for any other (24-bit included), nothing
// written.
bool ConvertFromFloat(int format, const float* in, size_t count, uint8_t* out);

// Bytes of one sample of `format`, 0 for an unknown one.
int BytesPerSampleOfFormat(int format);
