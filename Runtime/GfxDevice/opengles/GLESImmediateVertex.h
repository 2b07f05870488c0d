#pragma once
// What the immediate mode of both OpenGL ES devices does alike with the vertex it is building:
// each device has its own vertex record (the 1.1 device two texture coordinates per unit, the 2.0
// device three), with the position, normal, colour (red first) and per-unit texture coordinates
// that these write. Main thread only.
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace GLESImmediate
{
    // A colour channel in 0..1 as a byte, rounded.
    inline uint8_t ColorByte(float value)
    {
        return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    template<class Vertex>
    void SetPosition(Vertex& vertex, float x, float y, float z)
    {
        vertex.vertex[0] = x;
        vertex.vertex[1] = y;
        vertex.vertex[2] = z;
    }

    template<class Vertex>
    void SetNormal(Vertex& vertex, float x, float y, float z)
    {
        vertex.normal[0] = x;
        vertex.normal[1] = y;
        vertex.normal[2] = z;
    }

    template<class Vertex>
    void SetColor(Vertex& vertex, float r, float g, float b, float a)
    {
        vertex.color[0] = ColorByte(r);
        vertex.color[1] = ColorByte(g);
        vertex.color[2] = ColorByte(b);
        vertex.color[3] = ColorByte(a);
    }

    // The coordinates of one unit, as many components as the record keeps (x, y, then z).
    template<class Vertex>
    void SetUnitTexCoord(Vertex& vertex, int unit, float x, float y, float z)
    {
        float* uv = vertex.texCoords[unit];
        const float values[3] = {x, y, z};
        std::copy_n(values, std::size(vertex.texCoords[0]), uv);
    }

    // The coordinates of one unit; a unit the record has no room for is refused with an error.
    template<class Vertex>
    void SetTexCoord(Vertex& vertex, int unit, float x, float y, float z)
    {
        if (unit < 0 || unit >= static_cast<int>(std::size(vertex.texCoords)))
        {
            ErrorString("Invalid unit for texcoord");
            return;
        }
        SetUnitTexCoord(vertex, unit, x, y, z);
    }

    // The same coordinates for the first `units` units (at most as many as the record has).
    template<class Vertex>
    void SetTexCoordAll(Vertex& vertex, int units, float x, float y, float z)
    {
        const int count = std::min(units, static_cast<int>(std::size(vertex.texCoords)));
        for (int unit = 0; unit < count; ++unit)
            SetUnitTexCoord(vertex, unit, x, y, z);
    }
}
