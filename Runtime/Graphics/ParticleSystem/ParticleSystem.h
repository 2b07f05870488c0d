#pragma once
// ParticleSystem (class 198, a component): the modular particle system. Its live particles and
// the staging particles a parent's sub-emitter hands it, the settings and runtime blocks, the
// embedded start values, shape and emission rate modules, and the thirteen referenced modules
// (never null while the system exists). It has no stored form: a level cannot hold one, code
// makes it (every default in place) and sets it up. A system, its blocks and modules are
// touched by one thread at a time (its update job, otherwise the main thread).
//
// The global update list holds the systems that the per-frame steps update: a system joins it
// when code plays it (Play) or when it is activated as a sub-emitter child.
#include "Runtime/BaseClasses/GameObjects/Component.h"
// The component's inline game object lookup needs the whole class wherever this header is used.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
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
struct ExternalForceRecord;
struct Plane;
struct ParticleRenderData;
class ParticleSystemRenderer;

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
    dynamic_array<SubEmission> pendingSubEmissions{kMemParticles};  // at most pendingCapacity
    uint32_t pendingCapacity = 0;   // at most kMaxPendingSubEmissions, set each frame
    ParticleEmissionTiming emissionTiming;
    // The frame's snapshots (main thread before the job, freed when the frame finishes).
    ExternalForceRecord* externalForces = nullptr;
    int32_t externalForceCount = 0;
    Plane* collisionPlanes = nullptr;   // in the simulation space
    int32_t collisionPlaneCount = 0;
    int32_t nextRaycastIndex = 0;       // first particle of the next budgeted raycast window
};

class ParticleSystem : public Component
{
public:
    static constexpr int kClassID = ClassID(ParticleSystem);

    // Every block and module with its default: a looping 5-second cycle; start lifetime 5, speed
    // 5, size 1, rotation 0, white, no gravity; 10 particles per second from a 25-degree cone of
    // radius 1; at most 1000 particles; the thirteen referenced modules disabled. randomSeed
    // seeds the start values' and the shape's generators.
    explicit ParticleSystem(uint32_t randomSeed = 0);
    // The class's factory: seeded from a count of the systems made so far.
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    // Leaves the update list first.
    ~ParticleSystem() override;

    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // Starts playing from the start of its cycle (the start delay ahead) and joins the update
    // list.
    void Play();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Moves the system time on by dt (and every pending sub-emission's forward time); a looping
    // system wraps once at the duration and counts the loop, another stops at the duration. A
    // dt that is negative or not finite counts as 0.
    static void AdvanceTime(ParticleSystemRuntime& runtime, const ParticleSystemSettings& settings, float dt);

    // The frame's steps, main thread. BeginUpdateAll (player loop, level load) pre-updates every
    // listed system, shares the raycast budget, submits one update job per system to the job
    // scheduler (group A: systems with a raycast budget, waited for here; group B: the rest) and
    // returns. SyncJobs (EndUpdateAll, the queued-renderer update, the renderer's batch entry)
    // waits for group B and finishes every system. EndUpdateAll syncs and removes systems whose
    // emission stopped and whose last particle died. A frame delta below 1e-4 updates and
    // finishes nothing. The argument-less forms read the time manager's delta.
    static void BeginUpdateAll();
    static void BeginUpdateAll(float dt);
    static void SyncJobs();
    static void EndUpdateAll();
    // Whether update jobs of this frame may still run (until SyncJobs finishes them).
    static bool JobsPending();

    // The step length for a frame delta: the fixed delta when fixed, else dt up to 0.03 s and
    // dt divided into equal steps of at most 0.03 s above it.
    static float GetStepDelta(bool fixed, float dt);

    // Main thread, before the job: emitter matrices and velocity from the game object's
    // transform, staged particles merged, optional arrays, the frame's sub-emitter tables and
    // (while deferring) the pending list.
    void PreUpdate(float dt);
    // The axis arrays on both buffers (mesh particles).
    void EnsureAxisArrays();
    // The job body: dt times the simulation speed in equal steps of at most 0.03 s (emission by
    // distance once before them), then the bounds.
    void Update(float dt, int32_t budget);
    // The steps the accumulated time owes (after the start delay took its share).
    void UpdateSteps(float step);
    // Modules, integration and ageing, collisions and sub-emitters, from particle first on.
    void SimulateStep(size_t first, float dt);
    // The per-step modules over first..end-1 of buffer.
    void UpdateModules(ParticleBuffer& buffer, size_t first, size_t end, float dt);
    // Ages the particles from first on (killing those whose lifetime drops below 0) and moves
    // them by their velocities.
    void IntegrateAndAge(size_t first, float dt);
    // Birth sub-emitters, then collisions, from first on.
    void CollideAndSubEmit(size_t first, float dt);
    // The emission of (t0, t1]; spread is how many of them get sub-step timing.
    uint32_t ComputeEmissionCount(float t0, float t1, float dt, uint32_t& spread);
    // count new particles at time t (held to the maximum particles; none when the growth cannot
    // be had), placed and aged within the step.
    void Emit(uint32_t count, uint32_t spread, float t, float step, float remaining);
    // Birth values, speeds and sub-step ageing of buffer's particles from first on.
    void InitNewParticles(ParticleEmissionTiming& timing, const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix, ParticleBuffer& buffer,
                          size_t first, float dt, float t, uint32_t spread, float remaining);
    // The runtime's bounds: predicted from the modules when allowed, else of the positions,
    // grown by the largest particle size.
    void ComputeBounds();
    // Staged particles appended to the live ones.
    void MergeStaging();
    // Main thread after the jobs: queued sub-emissions into the children, tables freed, staging
    // merged.
    void FinishUpdate();
    // Builds the frame's child tables; the number of children of all kinds.
    int BuildSubEmitterTables();
    // An estimate of the sub-emissions of this frame per child.
    uint32_t EstimatePendingCapacity(float dt);
    // The queued records emitted into their children's live particles; the queue empties.
    void ProcessPendingSubEmissions();
    // Plays with emission stopped and joins the update list.
    void ActivateAsChild();
    // One record into child: its live particles, or its staging particles when intoStaging.
    static void EmitSubEmission(ParticleSystem& child, const SubEmission& record, bool intoStaging);
    // The game object is there and active in the hierarchy (a listed system without one leaves
    // the update list at the next frame).
    bool IsActive() const;
    // Colours and sizes of first..end-1 into data (at the same indices), through the colour and
    // size modules; frames when data has a frame array (0 while the sheet module is off).
    void EvaluateRenderData(const ParticleBuffer& buffer, ParticleRenderData& data, size_t first, size_t end);
    // Texture-sheet tiles across and down: 1 and 1, or the sheet module's when it is on.
    void GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const;
    // The game object's particle renderer, or null.
    ParticleSystemRenderer* GetRenderer() const;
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

private:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode, uint32_t randomSeed);
};

// The global update list (capacity 32 from the first use on). Main thread only.
const dynamic_array<ParticleSystem*>& GetParticleSystemUpdateList();
// Appends the system; nothing when it is listed already.
void AddToParticleSystemUpdateList(ParticleSystem& system);
// The last entry moves into the system's slot (its index follows); nothing when not listed.
void RemoveFromParticleSystemUpdateList(ParticleSystem& system);

// Steps 2 to 4 of sharing the quality budget: total over the sharing systems whose particle
// counts are given, an equal share each (at most its count), then what is left in list order.
void ShareRaycastBudget(int32_t total, const int32_t* particleCounts, int32_t* budgets, size_t n);
