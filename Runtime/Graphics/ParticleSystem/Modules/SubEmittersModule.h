#pragma once
// SubEmittersModule: up to two child systems for each of three events of a particle's life: its
// birth (the child emits along the particle's path while it lives), a collision and its death.
// The system builds one SubEmitterChild per child and kind each frame (BuildSubEmitterTables);
// the module's passes turn events into SubEmission records, emitted at once or queued while the
// parent steps in its job (the runtime's defer flag).
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionRateModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;
struct SubEmitterTable;

// One child of one kind, as the frame's table holds it: the child's emission settings, its
// start-lifetime scale, delay, cycle length (the largest float when it loops, else its
// duration) and the child itself.
struct SubEmitterChild
{
    EmissionRateModule emission;
    float startLifetimeScale = 0.0f;
    float delay = 0.0f;
    float cycleLength = 0.0f;
    ParticleSystem* system = nullptr;
};

struct SubEmittersModule : ParticleSystemModule
{
    enum { kMaxChildrenPerKind = 2 };

    // Birth 1, birth 2, collision 1, collision 2, death 1, death 2, by instance ID: an empty
    // reference or one that does not resolve (a child destroyed since) is skipped.
    PPtr<ParticleSystem> birth[kMaxChildrenPerKind];
    PPtr<ParticleSystem> collision[kMaxChildrenPerKind];
    PPtr<ParticleSystem> death[kMaxChildrenPerKind];

    // The birth references that resolve; 0 with skip.
    static int CountBirthChildren(const SubEmittersModule& module, bool skip);
    // The children of a kind in reference order (at most 2) into out; returns how many.
    static int GetBirthChildren(const SubEmittersModule& module, ParticleSystem** out);
    static int GetCollisionChildren(const SubEmittersModule& module, ParticleSystem** out);
    static int GetDeathChildren(const SubEmittersModule& module, ParticleSystem** out);

    // For each birth child i and each particle of first..end-1 whose age at the start of the
    // step, less the child's delay, lies within the child's cycle: the particle's event with the
    // carry of its extra channel i, which keeps the carry that comes back.
    static void UpdateBirth(const SubEmittersModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                            ParticleBuffer& particles, size_t first, size_t end, float dt);
    // Frees the tables and the pending list; counts and capacity become 0.
    static void FreeTables(ParticleSystemRuntime& runtime);
    // Frees one table (its entries' copies too); its count becomes 0.
    static void FreeTable(SubEmitterTable& table);
};

// The particle's event for one child: the count the child's emission gives over (childTime,
// childTime + dt) with the particle's world velocity, as a SubEmission emitted at once (defer
// flag clear) or queued (dropped when the pending list is full). Returns the count.
uint32_t EmitParticleEvent(ParticleEmissionTiming& timing, SubEmitterChild& child, const ParticleSystemSettings& settings,
                           ParticleSystemRuntime& runtime, const ParticleBuffer& particles, int32_t kind, int32_t childIndex, size_t index,
                           float childTime, float dt, float cycleLength);
// The death events of particle index (one per death child), then the last particle moves into
// its slot and count drops by one.
void KillParticle(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime, ParticleBuffer& particles, size_t index, size_t& count);
// The particle's position and velocity plus animated velocity, in world space.
void GetParticleWorldState(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, const ParticleBuffer& particles,
                           size_t index, Vector3f& position, Vector3f& velocity);
