#pragma once
// EmitterShapeModule: places each new particle on or in a shape at the emitter and turns its
// velocity into the shape's direction (keeping its speed). Embedded in every system; runs right
// after the start values on the same new particles when enabled.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class Mesh;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

enum ParticleShapeType : int32_t
{
    kParticleShapeSphere = 0,
    kParticleShapeSphereShell = 1,
    kParticleShapeHemisphere = 2,
    kParticleShapeHemisphereShell = 3,
    kParticleShapeCone = 4,
    kParticleShapeBox = 5,
    kParticleShapeMesh = 6,
    kParticleShapeConeShell = 7,
    kParticleShapeConeVolume = 8,
    kParticleShapeConeVolumeShell = 9,
};

enum ParticleMeshEmission : int32_t
{
    kParticleMeshVertex = 0,
    kParticleMeshEdge = 1,
    kParticleMeshTriangle = 2,
};

// The mesh data the mesh shape samples, built from a Mesh (BuildFrom) and owned by the module.
struct ParticleShapeMeshCache
{
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA32 color;
    };
    struct Triangle
    {
        float area;
        uint16_t a, b, c;
    };

    dynamic_array<Vertex> vertices{kMemParticles};
    dynamic_array<Triangle> triangles{kMemParticles};
    float totalArea = 0.0f;
    int32_t sourceInstanceID = 0;   // the mesh it was built from, 0 for none
    uint32_t sourceChangeCount = 0; // that mesh's change count at the time

    // The vertices (normals (0, 0, 1) and white where the mesh has none) and the triangles of
    // every triangle submesh whose indices are within the vertex count and the 16-bit range;
    // empty for null, a mesh without vertices or more than 65536 vertices.
    void BuildFrom(const Mesh* mesh);
    void Clear();
};

struct EmitterShapeModule : ParticleSystemModule
{
    int32_t type = kParticleShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;            // degrees, half-angle of the cone's opening
    float length = 5.0f;            // volume cones
    Vector3f boxSize = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t meshEmission = kParticleMeshVertex;
    PPtr<Mesh> mesh;
    ParticleShapeMeshCache meshCache;
    uint8_t randomDirection = 0;
    ParticleRandomSequence random = ParticleRandomSequence::FromSeed(0);

    // Rebuilds the cached mesh data when the mesh reference or the mesh's geometry changed since
    // the last build (the system calls it before emitting; the module's owner on the main
    // thread).
    static void UpdateMeshCache(EmitterShapeModule& module);
    // Places particles first..count-1. A type outside 0..9, or the mesh type without cached
    // triangles, leaves them where the start values put them.
    static void InitParticles(EmitterShapeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                              ParticleBuffer& particles, const Matrix4x4f& emitterMatrix, size_t first);
    // The shape's box in its own space, before scale.
    static void GetBounds(const EmitterShapeModule& module, Vector3f& outMin, Vector3f& outMax);
};

// Writes one sample into particle index: offset scaled by emitterScale and rotated onto the
// position, the velocity along the rotated direction with the particle's speed kept, the axis.
void ApplyShapeSample(const Matrix4x4f& emitterMatrix, ParticleBuffer& particles, const Vector3f& emitterScale, size_t index,
                      Vector3f offset, Vector3f direction, ParticleRandomSequence& random, bool randomDirection);
