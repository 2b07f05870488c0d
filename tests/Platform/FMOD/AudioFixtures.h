#pragma once
// Encoded audio written by the tests themselves: WAV and AIFF images of given samples, an MPEG
// image encoded through libsndfile, and a small four-channel tracker module.
#include <cstdint>
#include <string>
#include <vector>

namespace AudioFixtures
{
// Float samples in [-1, 1], interleaved; a sine of `hz` at `rate` for `frames` frames.
std::vector<float> Sine(int frames, int channels, int rate, float hz, float amplitude = 0.5f);
// A RIFF WAV image: 8, 16, 24 or 32-bit integer PCM, or 32-bit float (bits 32, isFloat).
std::vector<uint8_t> Wav(const std::vector<float>& samples, int channels, int rate, int bits, bool isFloat = false);
// An AIFF or MPEG (layer III) image through libsndfile's writer; empty when it cannot write one.
std::vector<uint8_t> Aiff16(const std::vector<float>& samples, int channels, int rate);
std::vector<uint8_t> Mpeg(const std::vector<float>& samples, int channels, int rate);
// A four-channel module ("M.K.") of one pattern that plays a square-wave sample on row 0.
std::vector<uint8_t> TrackerModule();
// The same module at its slowest (speed 31, tempo 32: about 155 s a pattern) with the pattern
// played `orders` times (1..128): a small file that lasts far too long to decode whole.
std::vector<uint8_t> SlowTrackerModule(int orders);
// Writes bytes to a file; false when it cannot.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace AudioFixtures
