#pragma once
// Mesh vertex data for the vertex-buffer tests, written the way the mesh code lays it out: one
// interleaved stream of position (3 floats) and colour (4 bytes), 16 bytes a vertex, and the
// channel assignment of a pass that reads both.
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "External/quelvar/State/ChannelAssigns.h"

#include <cstdint>
#include <vector>

struct ColoredVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ColoredVertex) == 16);

struct ColoredMesh
{
    std::vector<ColoredVertex> vertices;
    std::vector<uint16_t> indices;

    VertexBufferData Vertices()
    {
        VertexBufferData data;
        data.channels[Quelvar::kSourceVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[Quelvar::kSourceColor] = {0, 12, kChannelFormatColor, 4};
        data.streams[0].channelMask = (1u << Quelvar::kSourceVertex) | (1u << Quelvar::kSourceColor);
        data.streams[0].offset = 0;
        data.streams[0].stride = sizeof(ColoredVertex);
        data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
        data.bufferSize = vertices.size() * sizeof(ColoredVertex);
        data.vertexCount = static_cast<int>(vertices.size());
        return data;
    }
    IndexBufferData Indices() const
    {
        IndexBufferData data;
        data.indices = indices.data();
        data.byteSize = indices.size() * sizeof(uint16_t);
        data.count = static_cast<int>(indices.size());
        return data;
    }
};

// A rectangle x0..x1, y0..y1 of one colour as four vertices (bottom left, top left, top right,
// bottom right) with the two triangles of each quad as indices, or the quad's four indices.
inline ColoredMesh MakeRectangleMesh(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b, bool quadIndices = false)
{
    ColoredMesh mesh;
    mesh.vertices = {{x0, y0, 0, r, g, b, 255}, {x0, y1, 0, r, g, b, 255}, {x1, y1, 0, r, g, b, 255}, {x1, y0, 0, r, g, b, 255}};
    if (quadIndices)
        mesh.indices = {0, 1, 2, 3};
    else
        mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

inline constexpr uint32_t kPositionColorChannels = (1u << Quelvar::kSourceVertex) | (1u << Quelvar::kSourceColor);

inline Quelvar::ChannelAssigns PositionColorChannels(bool cacheVertexArray = true)
{
    Quelvar::ChannelAssigns channels;
    channels.Bind(Quelvar::kSourceVertex, 1);
    channels.Bind(Quelvar::kSourceColor, 2);
    channels.cacheVertexArray = cacheVertexArray;
    return channels;
}
