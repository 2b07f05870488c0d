/*
 * Turns events in a particle's life into emissions of child systems and removes dead particles
 * from the buffer. UpdateBirth and KillParticle walk a child table in the runtime and call
 * EmitParticleEvent for each child; it asks the child's emission settings for a count and builds a
 * record, which goes straight to the child system or waits in the runtime's pending list. The
 * tables and the pending list live in the runtime, and FreeTables releases them together. The
 * tables must be filled before the passes run, since a count of 0 produces no event.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SubEmittersModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>

namespace
{
// Packs the resolved children to the front, so an index in out is not the reference's slot: with
// slot 0 empty and slot 1 set, that child lands at out[0]. The caller's array needs room for
// kMaxChildrenPerKind pointers.
int GetChildren(const PPtr<ParticleSystem> (&references)[SubEmittersModule::kMaxChildrenPerKind], ParticleSystem** out)
{
    int n = 0;
    for (const PPtr<ParticleSystem>& reference : references)
        if (ParticleSystem* child = reference.IsNull() ? nullptr : reference.Get())
            out[n++] = child;
    return n;
}

// Deaths and collisions emit the child's bursts at time 0 and its rate for 1e-4 s of a cycle
// of 1 s.
constexpr float kEventDelta = 1e-4f;
constexpr float kEventCycle = 1.0f;

void FreeChildTable(SubEmitterTable& table)
{
    // The entries hold copies of the children's emission settings (curves with keys of their own).
    for (int i = 0; i < table.count; ++i)
        table.children[i].~SubEmitterChild();
    if (table.children != nullptr)
        MIREL_FREE(kMemParticles, table.children);
    // Clearing the pointer and the count makes a second call on the same table do nothing.
    table.children = nullptr;
    table.count = 0;
}
}

int SubEmittersModule::CountBirthChildren(const SubEmittersModule& module, bool skip)
{
    if (skip)
        return 0;
    ParticleSystem* found[kMaxChildrenPerKind];
    return GetChildren(module.birth, found);
}

int SubEmittersModule::GetBirthChildren(const SubEmittersModule& module, ParticleSystem** out)
{
    return GetChildren(module.birth, out);
}

int SubEmittersModule::GetCollisionChildren(const SubEmittersModule& module, ParticleSystem** out)
{
    return GetChildren(module.collision, out);
}

int SubEmittersModule::GetDeathChildren(const SubEmittersModule& module, ParticleSystem** out)
{
    return GetChildren(module.death, out);
}

void SubEmittersModule::UpdateBirth(const SubEmittersModule&, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                                    ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    const SubEmitterTable& table = runtime.birthSubEmitters;
    // One carry channel per birth child; a buffer with fewer channels feeds only those.
    const int n = std::min<int>(table.count, particles.extraCount);
    for (int i = 0; i < n; ++i)
    {
        SubEmitterChild& child = table.children[i];
        for (size_t j = first; j < end; ++j)
        {
            // Lifetime has already been reduced for this step, so dt is taken off again to get the
            // age at its start. With startLifetime 5, lifetime 3.9 and dt 0.1 the age is 1.0; a
            // delay of 0.25 then gives u = 0.75.
            const float age = std::max(particles.startLifetime[j] - particles.lifetime[j] - dt, 0.0f);
            const float u = age - child.delay;
            // Written as a negated test so that a NaN age is skipped too.
            if (!(u >= 0.0f && u < child.cycleLength))
                continue;
            ParticleEmissionTiming timing{0.0f, particles.extra[i][j]};
            EmitParticleEvent(timing, child, settings, runtime, particles, SubEmission::kBirth, i, j, u, dt, child.cycleLength);
            particles.extra[i][j] = timing.carry;
        }
    }
}

void SubEmittersModule::FreeTable(SubEmitterTable& table)
{
    FreeChildTable(table);
}

void SubEmittersModule::FreeTables(ParticleSystemRuntime& runtime)
{
    FreeChildTable(runtime.birthSubEmitters);
    FreeChildTable(runtime.collisionSubEmitters);
    FreeChildTable(runtime.deathSubEmitters);
    runtime.pendingSubEmissions.clear_dealloc();
    // With capacity 0, deferred events are dropped until the capacity is set again.
    runtime.pendingCapacity = 0;
}

void GetParticleWorldState(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, const ParticleBuffer& particles,
                           size_t index, Vector3f& position, Vector3f& velocity)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (settings.localSpace)
    {
        // The position takes the matrix's translation, the velocity does not.
        position = runtime.emitterMatrix.MultiplyPoint3(position);
        velocity = runtime.emitterMatrix.MultiplyVector3(velocity);
    }
}

uint32_t EmitParticleEvent(ParticleEmissionTiming& timing, SubEmitterChild& child, const ParticleSystemSettings& settings,
                           ParticleSystemRuntime& runtime, const ParticleBuffer& particles, int32_t kind, int32_t childIndex, size_t index,
                           float childTime, float dt, float cycleLength)
{
    SubEmission record;
    // Filled before the count is known because the emission calculation reads the world velocity.
    GetParticleWorldState(settings, runtime, particles, index, record.position, record.velocity);
    uint32_t withoutBursts = 0;
    // The window stops at the cycle's end: childTime 0.95, dt 0.1 and cycle 1 give 0.95 to 1.
    const uint32_t count = EmissionRateModule::ComputeEmission(timing, child.emission, record.velocity, childTime,
                                                               std::min(cycleLength, childTime + dt), dt, cycleLength, withoutBursts);
    if (count == 0)
        return 0;
    record.interval = timing.interval;
    record.carry = timing.carry;
    record.kind = kind;
    record.childIndex = childIndex;
    record.count = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
    record.spreadCount = static_cast<int32_t>(std::min<uint32_t>(withoutBursts, INT32_MAX));
    record.deltaTime = dt;
    record.childTime = childTime;
    record.forwardTime = 0.0f;
    if (!runtime.deferSubEmissions)
    {
        if (child.system != nullptr)
            ParticleSystem::EmitSubEmission(*child.system, record, true);
    }
    else if (runtime.pendingSubEmissions.size() < runtime.pendingCapacity)
        runtime.pendingSubEmissions.push_back(record);
    return count;
}

void KillParticle(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime, ParticleBuffer& particles, size_t index, size_t& count)
{
    // Death events come first, while slot index still holds the dying particle; the copy below
    // overwrites it.
    SubEmitterTable& deaths = runtime.deathSubEmitters;
    for (int i = 0; i < deaths.count; ++i)
    {
        ParticleEmissionTiming timing{0.0f, 0.0f};
        EmitParticleEvent(timing, deaths.children[i], settings, runtime, particles, SubEmission::kDeath, i, index, 0.0f, kEventDelta, kEventCycle);
    }
    if (count == 0)
        return;
    // Slot index now holds the former last particle, so a loop going forward must visit the same
    // index again. The arrays keep their length; count is the caller's own.
    particles.Copy(index, count - 1);
    --count;
}
