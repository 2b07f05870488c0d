/*
 * Turns random numbers into start offsets and directions for new particles, and keeps a flat copy
 * of a mesh to sample from. UpdateMeshCache has to run before InitParticles for the mesh shape,
 * because sampling reads the cache and not the Mesh. InitParticles picks a sampler by shape and
 * hands each offset and direction to ApplyShapeSample, which combines them with the position and
 * speed already in the buffer, so the start values must be written first. The draws come from the
 * module's one generator in a fixed order; adding, dropping or swapping one shifts the numbers
 * that later particles get.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/EmitterShapeModule.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

// ---- Cached mesh data ---------------------------------------------------------------------------

void ParticleShapeMeshCache::Clear()
{
    vertices.clear();
    triangles.clear();
    totalArea = 0.0f;
    sourceInstanceID = 0;
    sourceChangeCount = 0;
}

void ParticleShapeMeshCache::BuildFrom(const Mesh* mesh)
{
    Clear();
    if (mesh == nullptr)
        return;
    // Stored before the size check below, so a mesh that yields no data is remembered too and
    // UpdateMeshCache does not rebuild it on each call.
    sourceInstanceID = mesh->GetInstanceID();
    sourceChangeCount = mesh->GetGeometryChangeCount();
    const uint32_t count = mesh->GetVertexCount();
    // Triangle records keep 16-bit vertex indices.
    if (count == 0 || count > 65536u)
        return;

    dynamic_array<Vector3f> positions(kMemParticles), normals(kMemParticles);
    dynamic_array<ColorRGBA32> colors(kMemParticles);
    positions.resize_uninitialized(count);
    normals.resize_uninitialized(count);
    colors.resize_uninitialized(count);
    mesh->GetVertices(positions.data());
    // The normals array is uninitialized, so it may be read only when the mesh has that channel;
    // otherwise each vertex gets the default axis.
    const bool hasNormals = (mesh->GetAvailableChannels() & kVertexChannelMaskNormal) != 0;
    if (hasNormals)
        mesh->GetNormals(normals.data());
    mesh->GetColors32(colors.data());
    vertices.resize_uninitialized(count);
    for (uint32_t v = 0; v < count; ++v)
        vertices[v] = {positions[v], hasNormals ? normals[v] : kParticleDefaultAxis, colors[v]};

    Mesh::TemporaryIndexContainer indices(kMemParticles);
    mesh->GetAllTriangles(indices);
    // Three indices make a triangle; one or two left over at the end are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Drops the whole triangle when one index is out of range. This also keeps the 16-bit
        // casts below lossless, as count is at most 65536 and the largest accepted index is
        // therefore 65535.
        if (a >= count || b >= count || c >= count)
            continue;
        // Half the length of the cross product of two sides is the triangle's area, the weight
        // SampleMeshSurface uses to choose it.
        const float area = 0.5f * Magnitude(Cross(positions[b] - positions[a], positions[c] - positions[a]));
        triangles.push_back({area, static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)});
        totalArea += area;
    }
}

// The cache counts as current only if both the instance ID and the change count match: the ID
// catches a different mesh, the count an edit to the same one. With no mesh, it is cleared once
// and then left alone.
void EmitterShapeModule::UpdateMeshCache(EmitterShapeModule& module)
{
    const Mesh* mesh = module.mesh;
    if (mesh == nullptr)
    {
        if (module.meshCache.sourceInstanceID != 0 || !module.meshCache.vertices.empty())
            module.meshCache.Clear();
        return;
    }
    if (mesh->GetInstanceID() == module.meshCache.sourceInstanceID && mesh->GetGeometryChangeCount() == module.meshCache.sourceChangeCount)
        return;
    module.meshCache.BuildFrom(mesh);
}

// ---- Sampling -----------------------------------------------------------------------------------

namespace
{
constexpr float kTwoPi = 2.0f * kPI;

// v / |v|, or zero for a length of 1e-5 or less (and for not a number).
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > Vector3f::epsilon ? v / length : Vector3f::zero;
}

// Uniform direction on the unit sphere: z is uniform in -1..1 and phi turns around the z axis,
// since equal slices of z cover equal areas of a sphere. The fabs keeps rounding in 1 - z * z from
// giving sqrt a negative number.
Vector3f UnitVector(ParticleRandomSequence& random)
{
    const float z = 1.0f - 2.0f * random.NextFloat();
    const float phi = kTwoPi * (1.0f - random.NextFloat());
    const float rho = std::sqrt(std::fabs(1.0f - z * z));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}

struct DiskPoint
{
    float x, y;
};

// Uniform point in the unit disk. The square root evens out the density, because area grows with
// the radius squared: a draw of 0.75 gives sqrt(0.25) = 0.5, and the inner half of the radius
// holds a quarter of the area.
DiskPoint SampleDisk(ParticleRandomSequence& random)
{
    const float phi = kTwoPi * (1.0f - random.NextFloat());
    const float rho = std::fabs(std::sqrt(1.0f - random.NextFloat()));
    return {rho * std::cos(phi), rho * std::sin(phi)};
}

// Point on the unit circle. It takes one draw where SampleDisk takes two, which the volume cone
// makes up for with an extra draw.
DiskPoint SampleRim(ParticleRandomSequence& random)
{
    const float phi = kTwoPi * (1.0f - random.NextFloat());
    const Vector3f p = NormalizeOrZero(Vector3f(std::cos(phi), std::sin(phi), 0.0f));
    return {p.x, p.y};
}

struct MeshSample
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// Needs a cache with at least one vertex, or the modulo divides by zero; InitParticles checks this
// before sampling.
MeshSample SampleMeshVertex(const ParticleShapeMeshCache& cache, ParticleRandomSequence& random)
{
    const ParticleShapeMeshCache::Vertex& v = cache.vertices[random.Next() % static_cast<uint32_t>(cache.vertices.size())];
    return {v.position, v.normal, v.color};
}

// Picks a triangle with a chance proportional to its area, then a point on it by the weights u, v
// and w of its corners, which add up to 1. With areas 1 and 3 and a draw of 0.5 the target is 2:
// the first sum, 1, falls short, so the second triangle is taken. The blended normal is not of
// unit length; ApplyShapeSample normalizes it.
MeshSample SampleMeshSurface(const ParticleShapeMeshCache& cache, ParticleRandomSequence& random, bool edge)
{
    const float target = (1.0f - random.NextFloat()) * cache.totalArea;
    size_t t = 0;
    float sum = 0.0f;
    // Stops at the last triangle without testing it, so a running sum that rounds to just below
    // the target still ends on a valid index.
    for (; t + 1 < cache.triangles.size(); ++t)
    {
        sum += cache.triangles[t].area;
        if (sum >= target)
            break;
    }
    const ParticleShapeMeshCache::Triangle& tri = cache.triangles[t];
    float u = random.NextFloat(), v = random.NextFloat();
    // Two free draws cover a parallelogram; the half beyond the triangle is folded back onto it.
    // For example u = 0.75, v = 0.5 becomes 0.25 and 0.5, leaving w = 0.25.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    float w = 1.0f - u - v;
    // Moves the point to a side by clearing one weight and giving half of it to each of the other
    // two, so the sum stays 1: (0.25, 0.5, 0.25) with v cleared becomes (0.5, 0, 0.5), the middle
    // of side a-c.
    if (edge)
    {
        if (random.Next() & 1u)
        {
            u += v * 0.5f;
            w += v * 0.5f;
            v = 0.0f;
        }
        else
        {
            v += u * 0.5f;
            w += u * 0.5f;
            u = 0.0f;
        }
    }
    const ParticleShapeMeshCache::Vertex& a = cache.vertices[tri.a];
    const ParticleShapeMeshCache::Vertex& b = cache.vertices[tri.b];
    const ParticleShapeMeshCache::Vertex& c = cache.vertices[tri.c];
    auto channel = [u, v, w](unsigned char x, unsigned char y, unsigned char z) {
        const float value = x * u + y * v + z * w + 0.5f;  // rounded: equal corners give their colour
        return static_cast<unsigned char>(value > 0.0f ? (value < 255.0f ? value : 255.0f) : 0.0f);
    };
    return {a.position * u + b.position * v + c.position * w, a.normal * u + b.normal * v + c.normal * w,
            ColorRGBA32(channel(a.color.r, b.color.r, c.color.r), channel(a.color.g, b.color.g, c.color.g), channel(a.color.b, b.color.b, c.color.b),
                        channel(a.color.a, b.color.a, c.color.a))};
}
}

// Expects the particle's start position and velocity to be in place: the offset is added to the
// position, and only the length of the old velocity survives. A direction too short to normalize
// becomes zero and so leaves no velocity.
void ApplyShapeSample(const Matrix4x4f& emitterMatrix, ParticleBuffer& particles, const Vector3f& emitterScale, size_t index, Vector3f offset,
                      Vector3f direction, ParticleRandomSequence& random, bool randomDirection)
{
    if (randomDirection)
    {
        // The angle is drawn before z here, the reverse of UnitVector, so calling that function
        // instead would give other directions from the same generator state.
        const float phi = kTwoPi * (1.0f - random.NextFloat());
        const float z = 1.0f - 2.0f * random.NextFloat();
        const float rho = std::sqrt(std::fabs(1.0f - z * z));
        direction = Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
    }
    direction = NormalizeOrZero(direction);
    // The emitter scale stretches the offset only. The direction is left unscaled, so a stretched
    // emitter does not bend the velocities.
    particles.position[index] += emitterMatrix.MultiplyVector3(Scale(offset, emitterScale));
    particles.velocity[index] = emitterMatrix.MultiplyVector3(direction) * Magnitude(particles.velocity[index]);
    // The axis is taken from the direction before the emitter matrix is applied. It is at right
    // angles to both z and the direction: (1, 0, 0) gives (0, 1, 0).
    if (particles.hasAxis)
    {
        // Along (0, 0, 1) the cross product vanishes: the particle keeps the default axis.
        const Vector3f axis = NormalizeOrZero(Cross(Vector3f(0.0f, 0.0f, 1.0f), direction));
        particles.axisOfRotation[index] = axis == Vector3f::zero ? kParticleDefaultAxis : axis;
    }
}

// The particles from first on must already exist in the buffer, since its count is the end of the
// range. The shape is chosen once, outside the loops, and each loop makes one ApplyShapeSample
// call per particle.
void EmitterShapeModule::InitParticles(EmitterShapeModule& module, const ParticleSystemSettings&, const ParticleSystemRuntime& runtime,
                                       ParticleBuffer& particles, const Matrix4x4f& emitterMatrix, size_t first)
{
    const size_t count = particles.Count();
    ParticleRandomSequence& random = module.random;
    const Vector3f& scale = runtime.emitterScale;
    const bool randomDirection = module.randomDirection != 0;
    const float radius = module.radius;
    // Degrees to radians: 25 / 360 * 2 pi is about 0.436, with a sine near 0.42 and a cosine near
    // 0.91.
    const float theta = module.angle / 360.0f * kTwoPi;
    const float s = std::sin(theta), c = std::cos(theta);
    switch (module.type)
    {
    case kParticleShapeSphere:
    case kParticleShapeSphereShell:
    case kParticleShapeHemisphere:
    case kParticleShapeHemisphereShell:
    {
        const bool volume = module.type == kParticleShapeSphere || module.type == kParticleShapeHemisphere;
        const bool hemisphere = module.type == kParticleShapeHemisphere || module.type == kParticleShapeHemisphereShell;
        for (size_t i = first; i < count; ++i)
        {
            // The offset serves as the direction too, so particles leave straight out from the
            // centre; its length does not matter there because ApplyShapeSample normalizes it.
            Vector3f offset = UnitVector(random) * radius;
            // The cube root spreads particles evenly through the volume: a draw of 0.125 gives
            // half the radius, and that inner ball holds an eighth of the volume.
            if (volume)
                offset *= std::pow(random.NextFloat(), 0.33333334f);
            // Mirrors the lower half upward instead of drawing again, so the number of draws per
            // particle stays fixed.
            if (hemisphere)
                offset.z = std::fabs(offset.z);
            ApplyShapeSample(emitterMatrix, particles, scale, i, offset, offset, random, randomDirection);
        }
        break;
    }
    case kParticleShapeCone:
    case kParticleShapeConeShell:
    {
        const bool rim = module.type == kParticleShapeConeShell;
        for (size_t i = first; i < count; ++i)
        {
            const DiskPoint p = rim ? SampleRim(random) : SampleDisk(random);
            // The disk point sets the tilt: the centre goes straight along z, the rim leans out by
            // the full angle. A random direction here means a second disk point, which stays
            // within the cone's opening, so false is passed below to keep ApplyShapeSample from
            // replacing it with one from the whole sphere.
            const DiskPoint d = randomDirection ? SampleDisk(random) : p;
            ApplyShapeSample(emitterMatrix, particles, scale, i, Vector3f(p.x * radius, p.y * radius, 0.0f), Vector3f(d.x * s, d.y * s, c), random, false);
        }
        break;
    }
    case kParticleShapeConeVolume:
    case kParticleShapeConeVolumeShell:
    {
        const bool rim = module.type == kParticleShapeConeVolumeShell;
        for (size_t i = first; i < count; ++i)
        {
            const DiskPoint p = rim ? SampleRim(random) : SampleDisk(random);
            if (rim)
                random.Next();  // the distance along the cone is the third output either way
            const Vector3f d = NormalizeOrZero(Vector3f(p.x * s, p.y * s, c));
            // Starts on the base disk and moves along the particle's own direction by a random
            // part of the length.
            const Vector3f offset = Vector3f(p.x * radius, p.y * radius, 0.0f) + d * (random.NextFloat() * module.length);
            ApplyShapeSample(emitterMatrix, particles, scale, i, offset, d, random, randomDirection);
        }
        break;
    }
    case kParticleShapeBox:
    {
        const Vector3f half = module.boxSize * 0.5f;
        for (size_t i = first; i < count; ++i)
        {
            Vector3f offset;
            for (int k = 0; k < 3; ++k)
            {
                const float u = random.NextFloat();
                // Blends from +half at u = 0 to -half at u = 1, one draw per axis: with half = 0.5
                // and u = 0.25 the result is 0.25.
                offset[k] = u * -half[k] + (1.0f - u) * half[k];
            }
            ApplyShapeSample(emitterMatrix, particles, scale, i, offset, Vector3f(0.0f, 0.0f, 1.0f), random, randomDirection);
        }
        break;
    }
    case kParticleShapeMesh:
    {
        const ParticleShapeMeshCache& cache = module.meshCache;
        // Both arrays are needed whichever mesh emission is set, so a mesh with vertices but no
        // usable triangles places nothing.
        if (cache.vertices.empty() || cache.triangles.empty())
            break;
        for (size_t i = first; i < count; ++i)
        {
            const MeshSample sample = module.meshEmission == kParticleMeshVertex ? SampleMeshVertex(cache, random)
                                                                                 : SampleMeshSurface(cache, random, module.meshEmission == kParticleMeshEdge);
            ApplyShapeSample(emitterMatrix, particles, scale, i, sample.position, sample.normal, random, randomDirection);
            // Combines the mesh colour with the colour the particle already has, so the start
            // colour has to be set earlier.
            particles.color[i] = ModulateParticleColor(particles.color[i], sample.color);
        }
        break;
    }
    default:
        break;  // not a shape: the start values' placement stays
    }
}

void EmitterShapeModule::GetBounds(const EmitterShapeModule& module, Vector3f& outMin, Vector3f& outMax)
{
    const float r = module.radius;
    switch (module.type)
    {
    case kParticleShapeHemisphere:
    case kParticleShapeHemisphereShell:
        outMin = Vector3f(-r, -r, 0.0f);
        outMax = Vector3f(r, r, r);
        break;
    // Flat in z, because these two shapes place particles on the base disk and use the angle for
    // direction only.
    case kParticleShapeCone:
    case kParticleShapeConeShell:
        outMin = Vector3f(-r, -r, 0.0f);
        outMax = Vector3f(r, r, 0.0f);
        break;
    case kParticleShapeBox:
        outMin = module.boxSize * -0.5f;
        outMax = module.boxSize * 0.5f;
        break;
    case kParticleShapeMesh:
    {
        // Reads the mesh's own bounds and not the cache, so the result does not depend on
        // UpdateMeshCache having run.
        const Mesh* mesh = module.mesh;
        if (mesh == nullptr)
        {
            outMin = outMax = Vector3f::zero;
            break;
        }
        const AABB& box = mesh->GetBounds();
        outMin = box.GetCenter() - box.GetExtent();
        outMax = box.GetCenter() + box.GetExtent();
        break;
    }
    case kParticleShapeConeVolume:
    case kParticleShapeConeVolumeShell:
    {
        const float theta = module.angle / 360.0f * kTwoPi;
        // Sideways reach of a rim particle at full length: radius 1, length 5 and angle 25 give 1
        // + 5 * 0.42, about 3.1.
        const float e = r + module.length * std::sin(theta);
        outMin = Vector3f(-e, -e, 0.0f);
        outMax = Vector3f(e, e, module.length * std::cos(theta));
        break;
    }
    // Covers the two spheres, and also values that are not a shape.
    default:
        outMin = Vector3f(-r, -r, -r);
        outMax = Vector3f(r, r, r);
        break;
    }
}
