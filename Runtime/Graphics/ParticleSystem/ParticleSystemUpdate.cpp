// The per-frame update of the listed systems: the main-thread pre-update, one job per system on
// the job scheduler, and the main-thread finish that emits the queued sub-emissions and merges
// staged particles. Inside a job the frame's time is cut into equal steps of at most 0.03 s.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// GetStepDelta cuts a longer frame into equal parts no longer than this, so a slow frame is
// simulated in more steps instead of larger ones.
constexpr float kMaxStep = 0.03f;
// BeginUpdateAll skips a frame shorter than this, and PreUpdate derives an emitter velocity only
// above it, which keeps its division by dt well away from zero.
constexpr float kMinFrameDelta = 1e-4f;
// Update returns before simulating when the step is shorter than this, so UpdateSteps can divide
// the accumulated time by the step.
constexpr float kMinStep = 1e-5f;
constexpr uint32_t kPendingCapacityMargin = 5;
// The raycast budget when there are no quality settings.
constexpr int32_t kDefaultRaycastBudget = 4;

// The frame's job groups and whether their jobs may still run. Main thread only.
struct FrameJobs
{
    // In both group fields -1 means that there is no group to wait for, either because none was
    // begun or because the wait is over.
    int groupWithRaycasts = -1;   // waited for in BeginUpdateAll
    int groupOthers = -1;         // waited for in SyncJobs
    // Set once the pre-updates are done and cleared after every FinishUpdate of the frame has run,
    // so it still reads true while systems are being finished.
    bool pending = false;
    float frameDelta = 0.0f;
};
FrameJobs s_Jobs;

// Runs on the scheduler, or inline when the job cannot be submitted. The time and the raycast
// budget travel in fields of the system because the job takes a single pointer.
int32_t UpdateJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    system.Update(system.jobDeltaTime, system.raycastBudget);
    return 0;
}

// The scene renderer syncs the jobs before its queued renderers are updated.
const bool s_SyncInstalled = (SetParticleJobSync(&ParticleSystem::SyncJobs), true);

float WrapTime(float t, const ParticleSystemSettings& settings)
{
    if (settings.looping)
        return settings.duration > 0.0f ? std::fmod(t, settings.duration) : 0.0f;
    return std::min(t, settings.duration);
}

// Separates the two emission paths: this kind emits once per frame in Update, while emission by
// time runs inside each step of UpdateSteps.
bool ByDistance(const EmissionRateModule& emission)
{
    return emission.type != EmissionRateModule::kEmissionByTime;
}

// Active, colliding with the world, and on a raycast frame.
bool NeedsRaycasts(const ParticleSystem& system)
{
    return system.IsActive() && system.collision->enabled && system.collision->type != CollisionModule::kPlanes && system.collisionCountdown == 0;
}

int32_t GetQualityRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : kDefaultRaycastBudget;
}

// Growing the arrays to n particles can be had: a refused growth keeps the live particles.
bool CanGrowTo(const ParticleBuffer& buffer, size_t n)
{
    // The capacity of the position array stands for the whole buffer. Beyond it, a trial block big
    // enough for n particles is allocated and released again, so that a caller can give up before
    // it has touched its live arrays.
    if (n <= buffer.position.capacity())
        return true;
    void* probe = MIREL_MALLOC(kMemParticles, n * ParticleBuffer::kMaxBytesPerParticle);
    if (probe == nullptr)
        return false;
    MIREL_FREE(kMemParticles, probe);
    return true;
}

// Sets each system's raycast budget for the frame. Main thread, after every PreUpdate, because the
// shares depend on particle counts that include the staged particles merged there.
void DistributeRaycastBudget(dynamic_array<ParticleSystem*>& systems)
{
    dynamic_array<int32_t> counts(kMemParticles), budgets(kMemParticles);
    dynamic_array<ParticleSystem*> sharing(kMemParticles);
    for (ParticleSystem* system : systems)
    {
        CollisionModule& collision = *system->collision;
        if (collision.quality != system->collisionQualitySeen)
        {
            // A changed quality restarts the raycast cycle: low quality waits four frames before
            // its first raycast frame, the other levels may raycast at once.
            system->collisionInterval = system->collisionCountdown = collision.quality == CollisionModule::kLow ? 4 : 0;
            system->collisionQualitySeen = collision.quality;
            CollisionModule::ResetPlaneCache(collision);
        }
        system->raycastBudget = 0;
        if (NeedsRaycasts(*system))
        {
            const int32_t count = static_cast<int32_t>(std::min<size_t>(system->particles.Count(), INT32_MAX));
            // Levels up to kHigh get one raycast per particle and take nothing from the common
            // budget; the remaining levels are collected and share it.
            if (collision.quality <= CollisionModule::kHigh)
                system->raycastBudget = count;
            else
            {
                sharing.push_back(system);
                counts.push_back(count);
            }
        }
    }
    if (!sharing.empty())
    {
        budgets.resize_uninitialized(sharing.size());
        ShareRaycastBudget(GetQualityRaycastBudget(), counts.data(), budgets.data(), sharing.size());
        for (size_t i = 0; i < sharing.size(); ++i)
            sharing[i]->raycastBudget = budgets[i];
    }
    // Advanced after the budgets are set, so a system at 0 has had its raycast frame before the
    // countdown restarts. With an interval of 4 it runs 4, 3, 2, 1, 0, which gives one raycast
    // frame in five.
    for (ParticleSystem* system : systems)
        system->collisionCountdown = system->collisionCountdown == 0 ? system->collisionInterval : system->collisionCountdown - 1;
}
}

// Deals the total in two passes: an equal share capped by each particle count, then the rest to
// whoever still lacks some, in array order. A total of 10 for counts 2, 8 and 3 gives shares of 3,
// so 2, 3 and 3; the 2 left over go to the second, which ends with 5.
void ShareRaycastBudget(int32_t total, const int32_t* particleCounts, int32_t* budgets, size_t n)
{
    if (n == 0)
        return;
    // With fewer raycasts than systems the equal share is 0 and the second pass hands out
    // everything, earlier entries first. A negative total counts as 0.
    const int32_t per = std::max<int32_t>(0, total / static_cast<int32_t>(n));
    int32_t remaining = std::max<int32_t>(0, total);
    for (size_t i = 0; i < n; ++i)
    {
        budgets[i] = std::min(per, particleCounts[i]);
        remaining = std::max<int32_t>(0, remaining - budgets[i]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t more = std::min(remaining, particleCounts[i] - budgets[i]);
        budgets[i] += more;
        remaining -= more;
    }
}

// With fixed set, returns the time manager's fixed step, or dt without a manager. Otherwise it
// divides dt by the smallest whole number of steps that fits the limit: 0.1 s needs 4 steps, so
// the result is 0.025 s.
float ParticleSystem::GetStepDelta(bool fixed, float dt)
{
    if (fixed)
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFixedDeltaTime() : dt;
    }
    if (dt <= kMaxStep)
        return dt;
    return dt / std::ceil(dt / kMaxStep);
}

bool ParticleSystem::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Null without a game object or without the component; callers must check, since a system may be
// drawn by an ancestor's renderer.
ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const
{
    tilesX = tilesY = 1;
    if (textureSheet->enabled)
        TextureSheetModule::GetTiles(*textureSheet, tilesX, tilesY);
}

// Both buffers get the arrays because MergeStaging appends one to the other and passes on whether
// the live buffer has axes.
void ParticleSystem::EnsureAxisArrays()
{
    particles.EnableAxis();
    stagingParticles.EnableAxis();
}

// Fills the render arrays for particles first to end without changing the buffer. The stored
// colour and size are copied first because the modules then work on those copies in place, the
// lifetime module ahead of the speed module. An end beyond the particle count is clamped.
void ParticleSystem::EvaluateRenderData(const ParticleBuffer& buffer, ParticleRenderData& data, size_t first, size_t end)
{
    end = std::min(end, buffer.Count());
    for (size_t i = first; i < end; ++i)
    {
        data.color[i] = buffer.color[i];
        data.size[i] = buffer.size[i];
    }
    if (colorOverLifetime->enabled)
        ColorOverLifetimeModule::Apply(*colorOverLifetime, buffer, data.color, first, end);
    if (speedColor->enabled)
        SpeedColorModule::Apply(*speedColor, buffer, data.color, first, end);
    if (sizeOverLifetime->enabled)
        SizeOverLifetimeModule::Apply(*sizeOverLifetime, buffer, data.size, first, end);
    if (speedSize->enabled)
        SpeedSizeModule::Apply(*speedSize, buffer, data.size, first, end);
    // Callers that need no texture sheet frames pass a null frame array; with the module disabled
    // a given array is filled with frame 0.
    if (data.frame == nullptr)
        return;
    if (textureSheet->enabled)
        TextureSheetModule::Apply(*textureSheet, buffer, data.frame, first, end);
    else
        std::fill(data.frame + first, data.frame + end, 0.0f);
}

bool ParticleSystem::JobsPending()
{
    return s_Jobs.pending;
}

void ParticleSystem::BeginUpdateAll()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta is 0, which the overload treats as a frame too short to
    // update.
    BeginUpdateAll(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

// Pre-updates the listed systems, shares out the raycasts and starts the jobs. On return the
// raycasting jobs are done, but the others may still be running, so particle data must not be
// touched until SyncJobs has been called.
void ParticleSystem::BeginUpdateAll(float dt)
{
    // A frame still pending (a sync skipped) is finished before the next one starts.
    if (s_Jobs.pending)
        SyncJobs();
    // Stored after the sync above, because SyncJobs tests the delta of the frame it is finishing.
    s_Jobs.frameDelta = dt;
    // Written as a negated comparison so that a NaN delta is turned away as well.
    if (!(dt >= kMinFrameDelta))
        return;
    dynamic_array<ParticleSystem*>& systems = const_cast<dynamic_array<ParticleSystem*>&>(GetParticleSystemUpdateList());
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (!system.IsActive())
        {
            // The last entry moves into this slot and is visited next.
            RemoveFromParticleSystemUpdateList(system);
            continue;
        }
        // Must be set before PreUpdate, which reads it to decide whether to reserve the queue of
        // pending sub-emissions.
        system.runtime->deferSubEmissions = 1;
        system.PreUpdate(dt);
        ++i;
    }
    s_Jobs.pending = true;
    DistributeRaycastBudget(systems);

    int withRaycasts = 0;
    // Systems are split by budget, not by collision setting: one with no raycasts to spend this
    // frame goes to the group that is allowed to run on after this call.
    for (ParticleSystem* system : systems)
        withRaycasts += system->raycastBudget > 0 ? 1 : 0;
    const int others = static_cast<int>(systems.size()) - withRaycasts;
    JobScheduler* scheduler = GetJobScheduler();
    s_Jobs.groupWithRaycasts = scheduler != nullptr && withRaycasts > 0 ? scheduler->BeginGroup(withRaycasts) : -1;
    s_Jobs.groupOthers = scheduler != nullptr && others > 0 ? scheduler->BeginGroup(others) : -1;
    for (ParticleSystem* system : systems)
    {
        // Written before the submit, since the job may start reading it immediately.
        system->jobDeltaTime = dt;
        const int group = system->raycastBudget > 0 ? s_Jobs.groupWithRaycasts : s_Jobs.groupOthers;
        // Without a scheduler (or a group) the job runs here.
        if (group < 0 || !scheduler->SubmitJob(group, &UpdateJob, system, nullptr))
            UpdateJob(system);
    }
    // A group index of 0 or more implies that the scheduler exists, so no further null check is
    // needed here.
    if (s_Jobs.groupWithRaycasts >= 0)
        scheduler->WaitForGroup(s_Jobs.groupWithRaycasts);
    s_Jobs.groupWithRaycasts = -1;
}

// Waits for the remaining jobs and finishes each listed system on the main thread. Calling it with
// nothing pending does nothing, so any code about to read particles can call it first.
void ParticleSystem::SyncJobs()
{
    if (!s_Jobs.pending)
        return;
    if (s_Jobs.groupOthers >= 0)
    {
        GetJobScheduler()->WaitForGroup(s_Jobs.groupOthers);
        s_Jobs.groupOthers = -1;
    }
    if (!(s_Jobs.frameDelta >= kMinFrameDelta))
        return;
    const dynamic_array<ParticleSystem*>& systems = GetParticleSystemUpdateList();
    // A child emitted into here may join the list; it is finished too.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->FinishUpdate();
    s_Jobs.pending = false;
}

// Finishes the frame, then takes systems that have run dry off the list. It must sync first,
// because finishing can still add sub-emitted particles to a system that looks empty.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = const_cast<dynamic_array<ParticleSystem*>&>(GetParticleSystemUpdateList());
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        // Emission must have stopped as well: a system that is merely between two emissions has no
        // particles either and has to stay listed.
        if (system.particles.Count() == 0 && system.runtime->playing && system.runtime->emissionStopped)
        {
            system.runtime->playing = 0;
            RemoveFromParticleSystemUpdateList(system);
            continue;
        }
        ++i;
    }
}

// Prepares on the main thread what the job will need: emitter transform, optional particle arrays,
// sub-emitter tables, queue capacity and the modules' frame data. The job then works from these
// instead of looking up the transform itself.
void ParticleSystem::PreUpdate(float dt)
{
    ParticleSystemRuntime& rt = *runtime;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
    {
        // Elements 12 to 14 hold the translation. The old one is read before the matrix is
        // replaced, as the difference between the two gives the emitter velocity.
        const Vector3f oldPosition(rt.emitterMatrix[12], rt.emitterMatrix[13], rt.emitterMatrix[14]);
        rt.emitterMatrix = transform->GetLocalToWorldMatrixNoScale();
        rt.emitterInverseRotation = Matrix3x3f(rt.emitterMatrix);
        rt.emitterInverseRotation.Invert();
        rt.emitterScale = transform->GetLocalScale();
        if (rt.playing && dt > kMinFrameDelta)
        {
            const Vector3f position(rt.emitterMatrix[12], rt.emitterMatrix[13], rt.emitterMatrix[14]);
            // Particles in local space already move with the emitter, so giving them its velocity
            // would count the motion twice.
            rt.emitterVelocity = settings->localSpace ? Vector3f::zero : (position - oldPosition) / dt;
        }
    }
    // Particles staged since the last finish join before the raycast budget is shared and the job
    // starts, so both see the full count.
    MergeStaging();
    ParticleSystemRenderer* renderer = GetRenderer();
    // Mesh particles need axes, and the renderer also draws descendants without a renderer of
    // their own, hence the recursive call.
    if (renderer != nullptr && renderer->GetRenderMode() == kParticleRenderMesh)
        ParticleSystemRenderer::EnableAxisArraysRecursive(*this);
    if (rotationOverLifetime->enabled || speedRotation->enabled)
    {
        particles.EnableRotationalSpeed();
        stagingParticles.EnableRotationalSpeed();
    }
    if (subEmitters->enabled)
    {
        // The extra data per particle is sized by the number of birth children, in both buffers so
        // that staged particles can be appended to live ones.
        const int births = SubEmittersModule::CountBirthChildren(*subEmitters, false);
        if (births > 0)
        {
            particles.SetExtraCount(births);
            stagingParticles.SetExtraCount(births);
        }
    }
    const int children = BuildSubEmitterTables();
    if (rt.deferSubEmissions)
    {
        // The product is formed in 64 bits because two 32-bit factors can overflow, and is then
        // capped at the queue's limit. Reserving here means the memory is requested before the job
        // starts.
        const uint64_t estimate = static_cast<uint64_t>(EstimatePendingCapacity(dt)) * static_cast<uint64_t>(children);
        rt.pendingCapacity = static_cast<uint32_t>(std::min<uint64_t>(ParticleSystemRuntime::kMaxPendingSubEmissions, estimate));
        rt.pendingSubEmissions.clear();
        rt.pendingSubEmissions.reserve(rt.pendingCapacity);
    }
    if (collision->enabled)
        CollisionModule::PrepareFrame(*collision, *settings, rt);
    if (externalForces->enabled)
        ExternalForcesModule::PrepareFrame(*settings, rt);
}

// Rebuilds the birth, collision and death tables and returns the number of children entered. Each
// entry copies the child's emission, lifetime scale, delay and cycle length, so a table holds the
// child's settings as they were at pre-update. FinishUpdate frees the tables.
int ParticleSystem::BuildSubEmitterTables()
{
    if (!subEmitters->enabled)
        return 0;
    typedef int GetChildren(const SubEmittersModule&, ParticleSystem**);
    GetChildren* const getters[3] = {&SubEmittersModule::GetBirthChildren, &SubEmittersModule::GetCollisionChildren,
                                     &SubEmittersModule::GetDeathChildren};
    SubEmitterTable* const tables[3] = {&runtime->birthSubEmitters, &runtime->collisionSubEmitters, &runtime->deathSubEmitters};
    int total = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* found[SubEmittersModule::kMaxChildrenPerKind];
        const int n = getters[kind](*subEmitters, found);
        SubEmitterTable& table = *tables[kind];
        // The old table goes first, so a kind that now has no children, or whose allocation fails,
        // does not keep entries from an earlier frame.
        SubEmittersModule::FreeTable(table);
        if (n == 0)
            continue;
        table.children = static_cast<SubEmitterChild*>(MIREL_MALLOC(kMemParticles, sizeof(SubEmitterChild) * n));
        if (table.children == nullptr)
            continue;
        for (int i = 0; i < n; ++i)
        {
            ParticleSystem& child = *found[i];
            // The block comes from a raw allocation, so each entry has to be constructed in place
            // before its fields are assigned.
            SubEmitterChild& entry = *new (&table.children[i]) SubEmitterChild();
            entry.emission = child.emission;
            entry.startLifetimeScale = child.startValues.lifetime.scale;
            entry.delay = child.settings->startDelay;
            // A looping child has no end of cycle, which the largest float expresses.
            entry.cycleLength = child.settings->looping ? std::numeric_limits<float>::max() : child.settings->duration;
            entry.system = &child;
            // A child gets its particles from its parent's records, so its own emission by time is
            // switched off. Its bounds are measured from real positions, because particles born at
            // a parent's particles can lie far from the child's emitter.
            child.runtime->emissionStopped = 1;
            child.runtime->neverPredictBounds = 1;
            child.runtime->isSubEmitter = 1;
        }
        table.count = n;
        total += n;
    }
    return total;
}

// Plays the frame's emission through without creating particles, to size the pending queue.
// Starting from 100 particles with 2 emitted in each of two steps, the running counts are 102 and
// 104, and the result is 104 + 206 + 5 = 315, which PreUpdate multiplies by the number of
// children.
uint32_t ParticleSystem::EstimatePendingCapacity(float dt)
{
    const float step = GetStepDelta(false, dt);
    const uint64_t count = particles.Count();
    if (step > dt || !(step >= kMinStep))
        return static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, count + kPendingCapacityMargin));
    // Counting emissions advances the timing state, so it is saved here and put back after the
    // loop; otherwise the job would start from a carry already used up.
    const ParticleEmissionTiming saved = runtime->emissionTiming;
    float left = dt, t0 = runtime->systemTime;
    uint64_t running = count, sum = 0;
    while (left >= step)
    {
        left -= step;
        const float t1 = WrapTime(t0 + (dt - left), *settings);
        const float length = settings->looping ? step : t1 - t0;
        uint32_t spread = 0;
        running += ComputeEmissionCount(t0, t1, length, spread);
        sum += running;
        t0 = t1;
    }
    runtime->emissionTiming = saved;
    return static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, running + sum + kPendingCapacityMargin));
}

// The body of the job: adds the scaled frame time to the time owed, simulates whole steps and
// refreshes the bounds. A paused system still gets its bounds computed.
void ParticleSystem::Update(float dt, int32_t budget)
{
    ParticleSystemRuntime& rt = *runtime;
    rt.raycastBudget = budget;
    // A negative simulation speed counts as 0; the step is then 0 and the function leaves without
    // changing particles or bounds.
    const float frame = std::max(0.0f, settings->simulationSpeed) * dt;
    const float step = GetStepDelta(false, frame);
    if (!(step >= kMinStep) || !std::isfinite(step))
        return;
    if (rt.playing)
    {
        rt.accumulatedTime += frame;
        // Emission by distance covers the emitter's movement over the whole frame in one call,
        // ahead of the steps, so these new particles are also simulated by the steps that follow.
        if (ByDistance(emission))
        {
            const float t0 = rt.systemTime;
            const float t1 = WrapTime(t0 + rt.accumulatedTime, *settings);
            uint32_t spread = 0;
            const uint32_t count = ComputeEmissionCount(t0, t1, frame, spread);
            Emit(count, spread, t1, frame, 0.0f);
        }
        UpdateSteps(step);
    }
    ComputeBounds();
}

// Consumes the accumulated time in whole steps and keeps the remainder for the next frame.
void ParticleSystem::UpdateSteps(float step)
{
    ParticleSystemRuntime& rt = *runtime;
    if (rt.startDelayLeft > 0.0f)
    {
        // Both values are read before either is changed, as each is reduced by the other. A delay
        // of 0.5 with 0.2 owed leaves 0.3 and 0; a delay of 0.1 with 0.25 owed leaves 0 and 0.15
        // to simulate.
        const float delay = rt.startDelayLeft, owed = rt.accumulatedTime;
        rt.startDelayLeft = std::max(0.0f, delay - owed);
        rt.accumulatedTime = std::max(0.0f, owed - delay);
    }
    if (rt.accumulatedTime < step)
        return;
    // Counts the steps still to come after the current one. With 0.08 s owed and steps of 0.025 s
    // it runs 2, 1, 0, and Emit uses it to set new particles back along the emitter's path, since
    // the emitter matrix is that of the frame's end.
    int32_t remaining = static_cast<int32_t>(rt.accumulatedTime / step) - 1;
    while (rt.accumulatedTime >= step)
    {
        const float t0 = rt.systemTime;
        AdvanceTime(rt, *settings, step);
        const float t1 = rt.systemTime;
        // The flags are set before the emission test below, so the step that reaches the end of a
        // non-looping system emits nothing by time.
        if (!settings->looping && t1 >= settings->duration)
        {
            rt.stopped = 1;
            rt.emissionStopped = 1;
        }
        // Existing particles are simulated before new ones are emitted; InitNewParticles ages the
        // new ones by their own part of the step, and this order keeps them from being aged twice.
        SimulateStep(0, step);
        if (!ByDistance(emission) && !rt.emissionStopped)
        {
            uint32_t spread = 0;
            const uint32_t count = ComputeEmissionCount(t0, t1, step, spread);
            Emit(count, spread, t1, step, static_cast<float>(remaining));
        }
        rt.accumulatedTime -= step;
        MergeStaging();
        // Bounds are refreshed between steps only when external forces are on and another step
        // follows; the last refresh is left to Update.
        if (rt.accumulatedTime >= step && externalForces->enabled)
            ComputeBounds();
        --remaining;
    }
}

// Simulates the particles from first to the end of the live buffer: modules set the velocities,
// then particles move and age, then they collide. EmitSubEmission passes the index of its first
// new particle so that older ones are not advanced again.
void ParticleSystem::SimulateStep(size_t first, float dt)
{
    UpdateModules(particles, first, particles.Count(), dt);
    IntegrateAndAge(first, dt);
    CollideAndSubEmit(first, dt);
}

// The order matters: velocity and forces come before the speed limit, so that the limit acts on
// their result, and rotation by speed comes last. The range may be a single particle, as in
// InitNewParticles.
void ParticleSystem::UpdateModules(ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    const ParticleSystemSettings& s = *settings;
    const ParticleSystemRuntime& rt = *runtime;
    StartValuesModule::Update(startValues, s, rt, buffer, first, end, dt);
    if (rotationOverLifetime->enabled)
        RotationOverLifetimeModule::Update(*rotationOverLifetime, s, rt, buffer, first, end);
    if (velocityOverLifetime->enabled)
        VelocityOverLifetimeModule::Update(*velocityOverLifetime, s, rt, buffer, first, end);
    if (forceOverLifetime->enabled)
        ForceOverLifetimeModule::Update(*forceOverLifetime, s, rt, buffer, first, end, dt);
    if (externalForces->enabled)
        ExternalForcesModule::Update(*externalForces, s, rt, buffer, first, end, dt);
    if (limitVelocity->enabled)
        LimitVelocityModule::Update(*limitVelocity, s, rt, buffer, first, end);
    if (speedRotation->enabled)
        SpeedRotationModule::Update(*speedRotation, s, rt, buffer, first, end);
}

void ParticleSystem::IntegrateAndAge(size_t first, float dt)
{
    size_t count = particles.Count();
    for (size_t i = first; i < count;)
    {
        particles.lifetime[i] -= dt;
        // A lifetime of exactly 0 survives this step; only a negative one kills.
        if (particles.lifetime[i] < 0.0f)
        {
            // The last particle moves into slot i and is aged next.
            KillParticle(*settings, *runtime, particles, i, count);
            continue;
        }
        ++i;
    }
    // The loop works on a local count that KillParticle lowers, so the buffer is cut to it before
    // the survivors are moved.
    particles.Resize(count);
    Vector3f* position = particles.position.data();
    const Vector3f* velocity = particles.velocity.data();
    const Vector3f* animated = particles.animatedVelocity.data();
    for (size_t i = first; i < count; ++i)
        position[i] += (velocity[i] + animated[i]) * dt;
    if (particles.hasRotationalSpeed)
        for (size_t i = first; i < count; ++i)
            particles.rotation[i] += particles.rotationalSpeed[i] * dt;
}

void ParticleSystem::CollideAndSubEmit(size_t first, float dt)
{
    // The count is read again here because ageing may have removed particles.
    if (subEmitters->enabled)
        SubEmittersModule::UpdateBirth(*subEmitters, *settings, *runtime, particles, first, particles.Count(), dt);
    if (collision->enabled)
        CollisionModule::Update(*collision, *settings, *runtime, particles, first, dt);
}

// Returns how many particles are due between t0 and t1, and in spread how many of them are
// distributed over the interval. It updates the stored emission timing, so calling it twice for
// the same interval does not give the same answer.
uint32_t ParticleSystem::ComputeEmissionCount(float t0, float t1, float dt, uint32_t& spread)
{
    spread = 0;
    if (!emission.enabled)
        return 0;
    return EmissionRateModule::ComputeEmission(runtime->emissionTiming, emission, runtime->emitterVelocity, t0, t1, dt, settings->duration, spread);
}

void ParticleSystem::Emit(uint32_t count, uint32_t spread, float t, float step, float remaining)
{
    if (count == 0)
        return;
    const size_t old = particles.Count();
    // With a maximum of 1000 and 990 live particles, a count of 50 adds only 10. The sum is formed
    // in 64 bits so that a huge count cannot wrap.
    const size_t grown = static_cast<size_t>(std::min<uint64_t>(maxParticles, static_cast<uint64_t>(old) + count));
    if (!CanGrowTo(particles, grown))
        return;
    particles.Resize(grown);
    // Merging staged particles is not held to the maximum, so old may exceed grown. The resize has
    // then dropped the surplus, and first equals the new count, which leaves nothing to
    // initialise.
    const size_t first = std::min(grown, old);
    const Matrix4x4f matrix = settings->localSpace ? Matrix4x4f::identity : runtime->emitterMatrix;
    InitNewParticles(runtime->emissionTiming, runtime->emitterVelocity, matrix, particles, first, step, t, spread, remaining);
}

// Turns the slots from first on into new particles: start values, shape, speed, then a catch-up
// over the part of the step each has already lived. Emit and EmitSubEmission share it, so timing,
// velocity and matrix come as arguments instead of being read from the runtime.
void ParticleSystem::InitNewParticles(ParticleEmissionTiming& timing, const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix,
                                      ParticleBuffer& buffer, size_t first, float dt, float t, uint32_t spread, float remaining)
{
    StartValuesModule::InitParticles(startValues, startValuesRandom, *settings, buffer, emitterMatrix, first, t);
    if (shape.enabled)
        EmitterShapeModule::InitParticles(shape, *settings, *runtime, buffer, emitterMatrix, first);
    const float nt = settings->duration > 0.0f ? t / settings->duration : 0.0f;
    size_t count = buffer.Count();
    const Vector3f inherited = emitterVelocity * emitterVelocityScale;
    for (size_t i = first; i < count; ++i)
    {
        // The random value derives from the particle's own seed, so it belongs to the particle and
        // not to its slot.
        const float speed = startValues.speed.Evaluate(nt, ParticleRandom(buffer.randomSeed[i]));
        buffer.velocity[i] = buffer.velocity[i] * speed + inherited;
    }
    // k advances only when a particle survives. After a kill the last particle sits in slot i and
    // is handled with the same k.
    for (size_t k = 0; first + k < count;)
    {
        const size_t i = first + k;
        // The first spread particles are born at different moments: with an interval of 0.25 and a
        // carry of 0.5, the first two have lived 0.125 and 0.375 of the step. Particles beyond
        // spread get 0 and start at the end of the step.
        const float fraction = k < spread ? std::clamp((static_cast<float>(k) + timing.carry) * timing.interval, 0.0f, 1.0f) : 0.0f;
        const float age = fraction * dt;
        UpdateModules(buffer, i, i + 1, age);
        // The particle starts where the emitter was at its moment of birth within the frame.
        buffer.position[i] -= emitterVelocity * ((remaining + fraction) * dt);
        buffer.lifetime[i] -= age;
        if (buffer.lifetime[i] < 0.0f && count > 0)
        {
            KillParticle(*settings, *runtime, buffer, i, count);
            continue;
        }
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * (fraction * dt);
        if (buffer.hasRotationalSpeed)
            buffer.rotation[i] += buffer.rotationalSpeed[i] * fraction * dt;
        if (subEmitters->enabled)
            SubEmittersModule::UpdateBirth(*subEmitters, *settings, *runtime, buffer, i, i + 1, age);
        ++k;
    }
    buffer.Resize(count);
}

// Creates the particles of one record in the child, oriented along the recorded velocity, and
// brings them forward by the record's forward time. It changes the child's buffers and may change
// the update list.
void ParticleSystem::EmitSubEmission(ParticleSystem& child, const SubEmission& record, bool intoStaging)
{
    if (record.count < 1)
        return;
    const Vector3f velocity = record.velocity;
    const float length = Magnitude(velocity);
    // A velocity too small to normalise gives a zero direction instead of a division by almost
    // nothing.
    const Vector3f d = length > 1e-5f ? velocity / length : Vector3f::zero;
    const float along = std::fabs(d.z);
    // The up hint shifts from Y for a velocity along Z to Z for one at right angles to it, so in
    // both extremes it stands across the direction.
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * along + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - along);
    Quaternionf rotation;
    if (!LookRotationToQuaternion(d, up, rotation))
        rotation = Quaternionf::identity;
    Matrix4x4f matrix;
    matrix.SetTR(record.position, rotation);
    Vector3f passed = velocity;
    if (child.settings->localSpace)
    {
        const Matrix4x4f inverse(child.runtime->emitterInverseRotation);
        MultiplyMatrices3x4(inverse, matrix, matrix);
        passed = child.runtime->emitterInverseRotation.MultiplyVector3(velocity);
    }
    const float step = GetStepDelta(true, record.forwardTime);
    float t = record.childTime;
    if (child.settings->looping && child.settings->duration > 0.0f)
        t = std::fmod(t, child.settings->duration);
    ParticleBuffer& target = intoStaging ? child.stagingParticles : child.particles;
    const size_t old = target.Count();
    const size_t grown = static_cast<size_t>(std::min<uint64_t>(child.maxParticles, static_cast<uint64_t>(old) + static_cast<uint32_t>(record.count)));
    if (!CanGrowTo(target, grown))
        return;
    target.Resize(grown);
    const size_t first = std::min(grown, old);
    // The spread follows the interval and carry stored in the record, so the child's own emission
    // timing is left untouched.
    ParticleEmissionTiming timing{record.interval, record.carry};
    child.InitNewParticles(timing, passed, matrix, target, first, record.deltaTime, t, static_cast<uint32_t>(std::max(record.spreadCount, 0)), 0.0f);
    // Particles arriving in an empty buffer put the child to work: it has to be in the update list
    // to be simulated and finished.
    if (first == 0)
        child.ActivateAsChild();
    // SimulateStep works on the live buffer, so staged particles are not brought forward. A
    // forward time of 0.05 with a fixed step of 0.02 gives two steps and drops the remaining 0.01.
    // The lower limit on the step keeps the loop from running almost endlessly.
    if (step > 1e-4f && std::isfinite(step) && &target == &child.particles)
        for (float forward = record.forwardTime; forward >= step; forward -= step)
            child.SimulateStep(first, step);
}

// Emits the queued records on the main thread. Kinds 0, 1 and 2 are birth, collision and death, in
// the same order as in BuildSubEmitterTables; a record whose kind or child index no longer fits
// the current children is skipped.
void ParticleSystem::ProcessPendingSubEmissions()
{
    ParticleSystem* children[3][SubEmittersModule::kMaxChildrenPerKind] = {};
    const int counts[3] = {SubEmittersModule::GetBirthChildren(*subEmitters, children[0]),
                           SubEmittersModule::GetCollisionChildren(*subEmitters, children[1]),
                           SubEmittersModule::GetDeathChildren(*subEmitters, children[2])};
    for (const SubEmission& record : runtime->pendingSubEmissions)
    {
        if (record.kind < 0 || record.kind > 2 || record.childIndex < 0 || record.childIndex >= counts[record.kind])
            continue;
        ParticleSystem* child = children[record.kind][record.childIndex];
        if (child != nullptr)
            EmitSubEmission(*child, record, false);
    }
    runtime->pendingSubEmissions.clear();
}

// Emission stays stopped, so the child lives on its parent's records alone, and EndUpdateAll
// unlists it once its particles are gone.
void ParticleSystem::ActivateAsChild()
{
    runtime->playing = 1;
    runtime->emissionStopped = 1;
    AddToParticleSystemUpdateList(*this);
}

// Moves the staged particles behind the live ones. If the growth is refused they remain staged,
// and the next merge tries again.
void ParticleSystem::MergeStaging()
{
    const size_t staged = stagingParticles.Count();
    if (staged == 0)
        return;
    const size_t live = particles.Count();
    if (!CanGrowTo(particles, live + staged))
        return;
    particles.Resize(live + staged);
    particles.Append(stagingParticles, live, particles.hasAxis != 0, particles.extraCount > 0);
    stagingParticles.Resize(0);
}

// The main-thread end of a system's frame, after its job. Queued children are emitted and staged
// particles merged before the bounds are handed to the renderer; the tables and frame data made by
// PreUpdate are released in between.
void ParticleSystem::FinishUpdate()
{
    if (!runtime->pendingSubEmissions.empty())
        ProcessPendingSubEmissions();
    SubEmittersModule::FreeTables(*runtime);
    CollisionModule::FreeFrame(*runtime);
    ExternalForcesModule::FreeFrame(*runtime);
    MergeStaging();
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        MinMaxAABB box;
        ParticleSystemRenderer::UpdateBounds(*this, *renderer, box, true);
        renderer->SetLocalBounds(AABB(box));
    }
}

// Stores the box used for the system, either predicted from the settings, which needs no pass over
// the particles, or measured from their positions. Both ways end with a margin for particle size.
void ParticleSystem::ComputeBounds()
{
    ParticleSystemRuntime& rt = *runtime;
    const size_t count = particles.Count();
    if (count == 0)
    {
        rt.boundsMin = rt.boundsMax = Vector3f::zero;
        return;
    }
    MinMaxAABB box;
    const ParticleSystemRenderer* renderer = GetRenderer();
    const bool stretched = renderer != nullptr && renderer->GetRenderMode() == kParticleRenderStretched;
    // Stretched particles are measured because their tails depend on actual velocities;
    // sub-emitter children are too, as their particles need not start at the emitter.
    if (!stretched && rt.usePredictedBounds && !rt.neverPredictBounds)
    {
        float lifeMin, lifeMax, speedMin, speedMax;
        startValues.lifetime.GetValueRange(lifeMin, lifeMax);
        startValues.speed.GetValueRange(speedMin, speedMax);
        const float L = lifeMax;
        box = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        // Without a shape the particles fly along Z. A longest lifetime of 5 with speeds from 2 to
        // 4 reaches 10 and 20, and since the box starts at the origin it spans 0 to 20.
        box.Encapsulate(Vector3f(0.0f, 0.0f, L * speedMin));
        box.Encapsulate(Vector3f(0.0f, 0.0f, L * speedMax));
        if (shape.enabled)
        {
            Vector3f shapeMin, shapeMax;
            EmitterShapeModule::GetBounds(shape, shapeMin, shapeMax);
            box.m_Min += Scale(shapeMin, rt.emitterScale);
            box.m_Max += Scale(shapeMax, rt.emitterScale);
        }
        // The distance fallen over the longest lifetime, half of gravity times its square: 2 s at
        // -9.81 gives -19.62. The lines below extend the box only towards the side of the fall.
        const Vector3f fall = StartValuesModule::GetGravity(startValues, *settings, rt) * (0.5f * L * L);
        box.m_Max += Max(fall, Vector3f::zero);
        box.m_Min += Min(fall, Vector3f::zero);
        // Each module answers its own (minimum, maximum) offsets, which widen the box.
        MinMaxAABB offsets;
        if (velocityOverLifetime->enabled)
        {
            VelocityOverLifetimeModule::GetBounds(*velocityOverLifetime, offsets, rt.emitterMatrix, L);
            box.m_Min += offsets.m_Min;
            box.m_Max += offsets.m_Max;
        }
        if (forceOverLifetime->enabled)
        {
            ForceOverLifetimeModule::GetBounds(*forceOverLifetime, offsets, rt.emitterMatrix, L);
            box.m_Min += offsets.m_Min;
            box.m_Max += offsets.m_Max;
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(particles.position[i]);
        if (stretched)
        {
            // The tails reach back along the velocity.
            const ParticleRendererSettings& drawn = renderer->settings;
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                const float lengthSquared = SqrMagnitude(v);
                // The speed test avoids dividing by almost zero. With a velocity scale of 0.1, a
                // length scale of 2, size 0.5 and speed 4, the factor is 0.1 + 1 / 4 = 0.35, so
                // the tail is 1.4 long.
                if (lengthSquared > 1e-5f)
                    box.Encapsulate(particles.position[i] - v * (drawn.velocityScale + drawn.lengthScale * particles.size[i] / std::sqrt(lengthSquared)));
            }
        }
    }
    float sizeMin, sizeMax;
    startValues.size.GetValueRange(sizeMin, sizeMax);
    float largest = 0.71f * sizeMax;
    if (sizeOverLifetime->enabled)
    {
        float lo, hi;
        sizeOverLifetime->curve.GetValueRange(lo, hi);
        // The upper ends of the curves are multiplied together, so the margin covers a particle at
        // which every size factor peaks at once.
        largest *= hi;
    }
    if (speedSize->enabled)
    {
        float lo, hi;
        speedSize->curve.GetValueRange(lo, hi);
        largest *= hi;
    }
    const float margin = std::max(rt.largestParticleSize, largest);
    rt.boundsMin = box.m_Min - Vector3f(margin, margin, margin);
    rt.boundsMax = box.m_Max + Vector3f(margin, margin, margin);
}
