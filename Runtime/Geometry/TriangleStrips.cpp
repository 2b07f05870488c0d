/*
 * Counts and expands triangle strips through shared templates that the 16-bit and 32-bit entry
 * points instantiate, and turns a triangle list into a strip by running the adjacency builder and
 * then the strip generator. Counting and expanding apply the same test for degenerate triangles,
 * so a buffer sized from the count fits the expansion exactly.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include "Runtime/Geometry/Stripifier.h"

#include <cstddef>

namespace
{
    template<class Index>
    int CountStripTriangles(const Index* strip, int count)
    {
        int triangles = 0;
        // The bound i + 2 < count also covers strips of fewer than three indices, and negative
        // counts, which yield no triangles.
        for (int i = 0; i + 2 < count; ++i)
        {
            const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
            if (a != b && a != c && b != c)
                ++triangles;
        }
        return triangles;
    }

    // Calls emit(x, y, z) for every kept triangle in strip order.
    template<class Index, class Emit>
    void ForEachStripTriangle(const Index* strip, int count, Emit emit)
    {
        for (int i = 0; i + 2 < count; ++i)
        {
            const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
            if (a == b || a == c || b == c)
                continue;
            // The parity is that of the place in the strip, not of the triangles emitted so far,
            // so skipped degenerates still flip it. Strip 0 1 2 3 gives (0, 1, 2) and then (2, 1,
            // 3).
            if ((i & 1) == 0)
                emit(a, b, c);
            else
                emit(b, a, c);
        }
    }

    template<class Index, class Out>
    void Destripify(const Index* strip, int count, Out* triangles)
    {
        // The output pointer is captured by reference so that its advance carries over from one
        // triangle to the next.
        ForEachStripTriangle(strip, count, [&triangles](Index a, Index b, Index c) {
            *triangles++ = a;
            *triangles++ = b;
            *triangles++ = c;
        });
    }

    template<class Index>
    void AppendDestripified(const Index* strip, int count, std::vector<uint32_t>& triangles)
    {
        const size_t oldSize = triangles.size();
        // The resize may move the vector's storage, so data() is read after it, and strip must not
        // point into triangles.
        triangles.resize(oldSize + 3 * static_cast<size_t>(CountStripTriangles(strip, count)));
        Destripify(strip, count, triangles.data() + oldSize);
    }
}

int CountStripTriangles16(const uint16_t* strip, int count) { return CountStripTriangles(strip, count); }
int CountStripTriangles32(const uint32_t* strip, int count) { return CountStripTriangles(strip, count); }

void DestripifyIndices16(const uint16_t* strip, int count, uint16_t* triangles) { Destripify(strip, count, triangles); }
void DestripifyIndices16To32(const uint16_t* strip, int count, uint32_t* triangles) { Destripify(strip, count, triangles); }
void DestripifyIndices32(const uint32_t* strip, int count, uint32_t* triangles) { Destripify(strip, count, triangles); }

void AppendDestripifiedIndices16(const uint16_t* strip, int count, std::vector<uint32_t>& triangles) { AppendDestripified(strip, count, triangles); }
void AppendDestripifiedIndices32(const uint32_t* strip, int count, std::vector<uint32_t>& triangles) { AppendDestripified(strip, count, triangles); }

bool StripifyTriangles(const uint32_t* triangles, int count, std::vector<uint32_t>& strip)
{
    // A negative count would turn into a huge triangle number in the cast below.
    if (count < 0)
        return false;
    StripAdjacency adjacency;
    Stripifier stripifier;
    StripResult result;
    // Leftover indices are dropped: a count of 7 makes 2 triangles. Compute runs only on an
    // adjacency that was built.
    bool ok = adjacency.Build(static_cast<uint32_t>(count / 3), triangles) && stripifier.Compute(adjacency, result) && result.groupCount == 1;
    if (ok)
    {
        std::vector<uint32_t> fresh;
        // The result lives in the stripifier's memory, so it is copied out before Release. The
        // swap comes last, which keeps strip unchanged until the copy is complete.
        fresh.reserve(result.groupLengths[0]);
        fresh.assign(result.indices, result.indices + result.groupLengths[0]);
        strip.swap(fresh);
    }
    // Both release their working state on every path (destructors).
    stripifier.Release();
    adjacency.Release();
    return ok;
}
