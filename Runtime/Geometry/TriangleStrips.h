#pragma once
// Conversion between triangle strips and triangle lists. A strip's triangle at place i is
// (s[i], s[i+1], s[i+2]) for even i and (s[i+1], s[i], s[i+2]) for odd i, so that every triangle
// keeps the winding of the first; triangles with two equal indices are degenerate and skipped.
#include <cstdint>
#include <vector>

// Number of non-degenerate triangles in a strip of count indices.
int CountStripTriangles16(const uint16_t* strip, int count);
int CountStripTriangles32(const uint32_t* strip, int count);

// Writes the strip's triangles to triangles, which holds 3 x CountStripTriangles... entries.
void DestripifyIndices16(const uint16_t* strip, int count, uint16_t* triangles);
void DestripifyIndices16To32(const uint16_t* strip, int count, uint32_t* triangles);
void DestripifyIndices32(const uint32_t* strip, int count, uint32_t* triangles);

// Appends the strip's triangles behind what triangles already holds.
void AppendDestripifiedIndices16(const uint16_t* strip, int count, std::vector<uint32_t>& triangles);
void AppendDestripifiedIndices32(const uint32_t* strip, int count, std::vector<uint32_t>& triangles);

// Turns a triangle list (count / 3 triangles) into one strip. On success strip holds exactly
// that strip (capacity = its length) and the answer is true; otherwise strip is untouched.
bool StripifyTriangles(const uint32_t* triangles, int count, std::vector<uint32_t>& strip);
