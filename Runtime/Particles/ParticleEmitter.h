#pragma once
// ParticleEmitter: the base of the older component-based emitters. It owns the particle records
// and emits into them once a frame; the concrete emitter class places and draws the values of
// new particles (SetupParticles). UpdateAllParticleEmitters runs the chain for every listed
// emitter: emission, the game object's ParticleAnimator, its WorldParticleCollider, then the
// queueing of its legacy particle renderer. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Particles/ParticleStruct.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/RandomGeneratorState.h"

class ParticleEmitter;

struct ParticleEmitterNode : ListElement
{
    ParticleEmitter* owner = nullptr;
};
typedef List<ParticleEmitterNode> ParticleEmitterList;

// The four generators of the legacy particles, seeded with 2 to 5 at start-up and at every level
// change: the animator's is the first (seed 2), the emission's the last (seed 5).
extern RandomGeneratorState ParticleRandomStates[4];
RandomGeneratorState& GetParticleAnimatorRandom();
RandomGeneratorState& GetParticleEmissionRandom();
// The next number in [0, 1) of a generator (xorshift128, the low 23 bits of the new w).
float NextParticleRandom(RandomGeneratorState& state);

class ParticleEmitter : public Component
{
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    // Joins or leaves the global list (a listed emitter is updated every frame).
    void AddToUpdateList();
    void RemoveFromUpdateList();
    bool IsInUpdateList() const { return m_Node.IsInList(); }

    // The frame's emission by rate (or the whole maximum emission at once for one shot).
    void TimedEmit(float dt);
    // count new particles; their values from SetupParticles.
    void Emit(int count, float invDeltaTime);
    // Base velocity of new particles and the emitter rotation.
    void ComputeBaseVelocity(Vector3f& baseVelocity, Matrix3x3f& rotation, float invDeltaTime);
    // Previous = current = the emitter position (zero in local space).
    void ResetPositions();

    ParticleArray& GetParticles() { return m_Particles; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }

    Vector3f m_CurrentPosition = Vector3f::zero;
    Vector3f m_PreviousPosition = Vector3f::zero;
    float m_EmissionCarry = 0.0f;
    float m_MaxSize = 1.0f;
    float m_MaxEnergy = 1.0f;
    float m_MinEmission = 0.0f;
    float m_MaxEmission = 0.0f;
    float m_EmitterVelocityScale = 0.0f;
    Vector3f m_WorldVelocity = Vector3f::zero;
    Vector3f m_LocalVelocity = Vector3f::zero;
    uint8_t m_UseWorldSpace = 1;
    uint8_t m_Enabled = 1;
    uint8_t m_Emit = 1;
    uint8_t m_OneShot = 0;
    uint8_t m_ResetPositions = 1;

protected:
    // Fills particles[first..end-1] from the base velocity and the emitter rotation: position,
    // velocity (base plus the class's own random part), size, rotation, angular velocity,
    // energy = start energy, colour.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation, int first) = 0;

private:
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo{};
    ParticleEmitterNode m_Node;
};

ParticleEmitterList& GetParticleEmitterList();
// One emitter's frame: emission, animator, collider, renderer queueing.
void UpdateParticleEmitter(ParticleEmitter& emitter, float dt);
// Every listed emitter in list order with the time manager's delta (or dt); nothing below 1e-4.
void UpdateAllParticleEmitters();
void UpdateAllParticleEmitters(float dt);
// Queues the game object's legacy particle renderer (class 26) for the renderer update.
void QueueLegacyParticleRenderer(GameObject& gameObject);
