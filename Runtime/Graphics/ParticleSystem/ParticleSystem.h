#pragma once
// ParticleSystem: the modular particle system's data. Its live particles and the staging
// particles a parent's sub-emitter hands it, the settings and runtime blocks, the embedded start
// values, shape and emission rate modules, and the thirteen referenced modules (never null while
// the system exists). No class is registered for it: nothing creates it from files or scripts;
// code constructs it with every default in place. A system, its blocks and modules are touched
// by one thread at a time (its update job, otherwise the main thread).
//
// The global update list holds the systems that the per-frame steps update; a system joins it
// only when it is activated as a sub-emitter child.
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionRateModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmitterShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/StartValuesModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct SizeOverLifetimeModule;
struct RotationOverLifetimeModule;
struct ColorOverLifetimeModule;
struct TextureSheetModule;
struct VelocityOverLifetimeModule;
struct ForceOverLifetimeModule;
struct ExternalForcesModule;
struct LimitVelocityModule;
struct SpeedSizeModule;
struct SpeedRotationModule;
struct SpeedColorModule;
struct CollisionModule;
struct SubEmittersModule;
struct SubEmitterChild;

struct ParticleSystemSettings
{
    float duration = 5.0f;          // seconds, one cycle
    float startDelay = 0.0f;        // seconds
    float simulationSpeed = 1.0f;   // times the frame's delta (negative counts as 0)
    uint8_t looping = 1;            // the time wraps at the duration instead of stopping
    uint8_t localSpace = 0;         // particles live in the system's local space
};

// One queued emission into a child system: fifteen 32-bit words.
struct SubEmission
{
    enum Kind : int32_t { kBirth = 0, kCollision = 1, kDeath = 2 };

    float interval;         // fraction of the step between consecutive new particles
    float carry;            // carried fractional particle, offset of the first new particle
    Vector3f position;      // of the parent particle, world space
    Vector3f velocity;      // of the parent particle; orients the child emitter
    int32_t kind;
    int32_t childIndex;     // within the parent's table of that kind
    int32_t count;          // particles to emit
    int32_t spreadCount;    // how many of them the two fractions spread over the step
    float deltaTime;        // the step the fractions refer to
    float childTime;        // child system time for its curves
    float forwardTime;      // time to simulate the new particles forward; grows while queued
};
static_assert(sizeof(SubEmission) == 15 * 4, "fifteen 32-bit words");

// A table of sub-emitter children of one kind (built each frame by the sub-emitters module).
struct SubEmitterTable
{
    SubEmitterChild* children = nullptr;
    int32_t count = 0;
};

struct ParticleSystemRuntime
{
    enum { kMaxPendingSubEmissions = 1024 };

    float accumulatedTime = 0.0f;   // simulated time still owed
    float startDelayLeft = 0.0f;
    uint8_t playing = 0;
    uint8_t stopped = 0;            // a non-looping system reached its duration
    uint8_t emissionStopped = 0;
    int32_t raycastBudget = 0;      // for this update
    uint8_t isSubEmitter = 0;
    uint8_t deferSubEmissions = 0;
    uint8_t usePredictedBounds = 0;
    uint8_t neverPredictBounds = 0;
    int32_t loopCount = 0;
    Matrix4x4f emitterMatrix = Matrix4x4f::identity;   // local-to-world without scale
    Matrix3x3f emitterInverseRotation = Matrix3x3f::identity;
    Vector3f emitterVelocity = Vector3f::zero;
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f boundsMin = Vector3f::zero;
    Vector3f boundsMax = Vector3f::zero;
    float largestParticleSize = 0.0f;
    float systemTime = 0.0f;        // seconds within the cycle
    SubEmitterTable birthSubEmitters;
    SubEmitterTable collisionSubEmitters;
    SubEmitterTable deathSubEmitters;
    dynamic_array<SubEmission> pendingSubEmissions{kMemParticles};  // at most kMaxPendingSubEmissions
    ParticleEmissionTiming emissionTiming;
};

class ParticleSystem
{
public:
    // Every block and module with its default: a looping 5-second cycle; start lifetime 5, speed
    // 5, size 1, rotation 0, white, no gravity; 10 particles per second from a 25-degree cone of
    // radius 1; at most 1000 particles; the thirteen referenced modules disabled. randomSeed
    // seeds the start values' and the shape's generators.
    explicit ParticleSystem(uint32_t randomSeed = 0);
    // Leaves the update list first.
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Moves the system time on by dt (and every pending sub-emission's forward time); a looping
    // system wraps once at the duration and counts the loop, another stops at the duration. A
    // dt that is negative or not finite counts as 0.
    static void AdvanceTime(ParticleSystemRuntime& runtime, const ParticleSystemSettings& settings, float dt);

    // The player loop's per-frame steps around the frame's updates. The update of the listed
    // systems comes with the jobs that step them; until then there is nothing to do, and
    // nothing is listed before a sub-emitter activates a child.
    static void BeginUpdateAll() {}
    static void EndUpdateAll() {}

    ParticleBuffer particles;
    ParticleBuffer stagingParticles;    // from a parent's sub-emitter, merged at the next merge point
    ParticleSystemSettings* settings;   // owned
    ParticleSystemRuntime* runtime;     // owned
    StartValuesModule startValues;
    float emitterVelocityScale = 0.0f;  // share of the emitter's velocity each new particle gets
    uint32_t maxParticles = 1000;
    ParticleRandomSequence startValuesRandom;   // the start values module's generator
    EmitterShapeModule shape;
    EmissionRateModule emission;
    // Owned; never null.
    SizeOverLifetimeModule* sizeOverLifetime;
    RotationOverLifetimeModule* rotationOverLifetime;
    ColorOverLifetimeModule* colorOverLifetime;
    TextureSheetModule* textureSheet;
    VelocityOverLifetimeModule* velocityOverLifetime;
    ForceOverLifetimeModule* forceOverLifetime;
    ExternalForcesModule* externalForces;
    LimitVelocityModule* limitVelocity;
    SpeedSizeModule* speedSize;
    SpeedRotationModule* speedRotation;
    SpeedColorModule* speedColor;
    CollisionModule* collision;
    SubEmittersModule* subEmitters;
    float jobDeltaTime = 0.0f;
    int32_t collisionQualitySeen = 0;
    int32_t collisionInterval = 0;      // frames skipped between raycast frames
    int32_t collisionCountdown = 0;
    int32_t raycastBudget = 0;
    int32_t updateListIndex = -1;       // in the update list, -1 when not listed
};

// The global update list (capacity 32 from the first use on). Main thread only.
const dynamic_array<ParticleSystem*>& GetParticleSystemUpdateList();
// Appends the system; nothing when it is listed already.
void AddToParticleSystemUpdateList(ParticleSystem& system);
// The last entry moves into the system's slot (its index follows); nothing when not listed.
void RemoveFromParticleSystemUpdateList(ParticleSystem& system);
