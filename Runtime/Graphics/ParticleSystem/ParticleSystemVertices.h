#pragma once
// The particle renderer's vertex writers: four 52-byte quad vertices per particle in view space
// (billboards, stretched billboards, quads on two given axes) and the mesh vertex writers of
// mesh particles. They allocate nothing and call no device: they fill a chunk the renderer took.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleBuffer;

// Position, normal, colour, texture coordinate, and the tangent field: the same corner's
// coordinate in the next texture-sheet frame, the blend between the two frames, 0 (channel
// mask 0x2F).
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
    float nextU, nextV, blend, zero;
};
static_assert(sizeof(ParticleQuadVertex) == 52, "52-byte quad vertices");

// Built for one draw of one system (with its renderer-less descendants): colour and size per
// particle, and the texture-sheet frame in [0, 1) when the sheet module is on (else null).
struct ParticleRenderData
{
    ColorRGBA32* color = nullptr;
    float* size = nullptr;
    float* frame = nullptr;
};

enum ParticleRenderMode : int32_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
};

// The renderer's settings the writers read.
struct ParticleRendererSettings
{
    int32_t renderMode = kParticleRenderBillboard;
    int32_t sortMode = 0;               // 0 none, 1 view depth, 2 youngest first, 3 oldest first
    float maxParticleSize = 0.5f;       // largest on-screen size, as a share of the viewport width
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
};

// What the renderer works out once per draw.
struct ParticleFrameParams
{
    int32_t tilesX = 1, tilesY = 1;
    float tileCount = 1.0f;
    float invTilesX = 1.0f, invTilesY = 1.0f;
    // A particle at view depth z is drawn with size min(size, sizeSlope * z + sizeConstant).
    float sizeSlope = 0.0f, sizeConstant = 3.4028235e38f;
    Vector3f cameraVelocity = Vector3f::zero;   // view space
    Vector3f axis1 = Vector3f::zero, axis2 = Vector3f::zero;   // view space, modes 2 and 3
    float normalA = 0.0f;
    Vector3f normalP = Vector3f::zero;
};

// Particles first..end-1 into four vertices each at destination; M = view x world, N the
// camera-to-world rotation. Mode 0 billboards, 1 stretched, 2 and 3 axis quads; other modes
// write nothing.
void WriteParticleQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                        const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                        const Matrix3x3f& N);
void WriteBillboardQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                         const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                         const Matrix3x3f& N);
void WriteStretchedQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                         const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                         const Matrix3x3f& N);
void WriteAxisQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                    const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                    const Matrix3x3f& N);

// One mesh's streams: element pointers and strides (a missing stream points at one default
// element with stride 0) and its 16-bit triangle indices.
struct ParticleMeshStreams
{
    const uint8_t* position = nullptr;
    const uint8_t* normal = nullptr;
    const uint8_t* tangent = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* uv = nullptr;
    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, colorStride = 0, uvStride = 0;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

// The mesh's vertices for one particle at out (position, [normal], colour, texture coordinate,
// [tangent]); each returns out advanced past what it wrote. Colour channels are
// (particle x (mesh + 1)) >> 8.
uint8_t* WriteMeshVertices(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix, const Matrix3x3f& rotation, uint8_t* out);
uint8_t* WriteMeshVerticesWithNormals(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix, const Matrix3x3f& rotation,
                                      uint8_t* out);
uint8_t* WriteMeshVerticesWithNormalsAndTangents(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix,
                                                 const Matrix3x3f& rotation, uint8_t* out);
