/*
 * Builds and tears down particle systems, restarts their playback and keeps the global list of the
 * systems to update. The public constructors delegate to the private one, which allocates the
 * blocks and modules and sets the defaults; the destructor waits for running jobs, leaves the list
 * and only then frees what those jobs could use. List and system are tied by updateListIndex,
 * which must match the system's slot while it is listed and be -1 otherwise, so joining and
 * leaving need no search.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"

#include <new>

namespace
{
template<class T>
T* NewBlock()
{
    return new (MIREL_MALLOC(kMemParticles, sizeof(T))) T();
}

template<class T>
void DeleteBlock(T*& block)
{
    if (block == nullptr)
        return;
    // The object was built by placement new in labelled memory, so its destructor runs by hand
    // before the memory goes back under the same label. Because block is a reference, the owner's
    // own pointer becomes null.
    block->~T();
    MIREL_FREE(kMemParticles, block);
    block = nullptr;
}

// Systems the factory makes draw different numbers.
uint32_t NextSeed()
{
    static uint32_t made = 0;
    // The multiplier is odd, so the products repeat only after 2^32 systems: the first gets
    // 0x9E3779B9, the second 0x3C6EF372 after the 32-bit wrap.
    return 0x9E3779B9u * ++made;
}

dynamic_array<ParticleSystem*>& UpdateList()
{
    // The lambda runs once, on the first call, so the label and the reserved capacity are in place
    // before a system is appended.
    static dynamic_array<ParticleSystem*> list = [] {
        dynamic_array<ParticleSystem*> systems(kMemParticles);
        systems.reserve(32);
        return systems;
    }();
    return list;
}
}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode) : ParticleSystem(label, mode, NextSeed())
{
}

ParticleSystem::ParticleSystem(uint32_t randomSeed) : ParticleSystem(kMemBaseObject, kCreateObjectDefault, randomSeed)
{
}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode, uint32_t randomSeed)
    : Component(label, mode),
      settings(NewBlock<ParticleSystemSettings>()),
      runtime(NewBlock<ParticleSystemRuntime>()),
      startValuesRandom(ParticleRandomSequence::FromSeed(randomSeed)),
      sizeOverLifetime(NewBlock<SizeOverLifetimeModule>()),
      rotationOverLifetime(NewBlock<RotationOverLifetimeModule>()),
      colorOverLifetime(NewBlock<ColorOverLifetimeModule>()),
      textureSheet(NewBlock<TextureSheetModule>()),
      velocityOverLifetime(NewBlock<VelocityOverLifetimeModule>()),
      forceOverLifetime(NewBlock<ForceOverLifetimeModule>()),
      externalForces(NewBlock<ExternalForcesModule>()),
      limitVelocity(NewBlock<LimitVelocityModule>()),
      speedSize(NewBlock<SpeedSizeModule>()),
      speedRotation(NewBlock<SpeedRotationModule>()),
      speedColor(NewBlock<SpeedColorModule>()),
      collision(NewBlock<CollisionModule>()),
      subEmitters(NewBlock<SubEmittersModule>())
{
    startValues.enabled = 1;
    startValues.lifetime.scale = 5.0f;
    startValues.speed.scale = 5.0f;
    startValues.size.scale = 1.0f;
    startValues.rotation.scale = 0.0f;
    emission.enabled = 1;
    emission.rate.scale = 10.0f;
    shape.enabled = 1;
    // The shape's generator starts one seed further on, so that it does not repeat the numbers the
    // start values draw.
    shape.random = ParticleRandomSequence::FromSeed(randomSeed + 1u);
}

ParticleSystem::~ParticleSystem()
{
    // No update job may still touch a system that goes away mid-frame.
    if (updateListIndex >= 0 && JobsPending())
        SyncJobs();
    RemoveFromParticleSystemUpdateList(*this);
    // These three release data that hangs off the runtime block, so they must come before that
    // block is deleted below.
    SubEmittersModule::FreeTables(*runtime);
    CollisionModule::FreeFrame(*runtime);
    ExternalForcesModule::FreeFrame(*runtime);
    DeleteBlock(subEmitters);
    DeleteBlock(collision);
    DeleteBlock(speedColor);
    DeleteBlock(speedRotation);
    DeleteBlock(speedSize);
    DeleteBlock(limitVelocity);
    DeleteBlock(externalForces);
    DeleteBlock(forceOverLifetime);
    DeleteBlock(velocityOverLifetime);
    DeleteBlock(textureSheet);
    DeleteBlock(colorOverLifetime);
    DeleteBlock(rotationOverLifetime);
    DeleteBlock(sizeOverLifetime);
    DeleteBlock(runtime);
    DeleteBlock(settings);
}

const dynamic_array<ParticleSystem*>& GetParticleSystemUpdateList()
{
    return UpdateList();
}

void AddToParticleSystemUpdateList(ParticleSystem& system)
{
    if (system.updateListIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = UpdateList();
    system.updateListIndex = static_cast<int32_t>(list.size());
    list.push_back(&system);
}

void RemoveFromParticleSystemUpdateList(ParticleSystem& system)
{
    const int32_t index = system.updateListIndex;
    if (index < 0)
        return;
    dynamic_array<ParticleSystem*>& list = UpdateList();
    ParticleSystem* last = list.back();
    // Removal takes constant time but changes the order: taking A out of [A, B, C] leaves [C, B].
    // When the system is itself the last entry, it is written onto its own slot, and the -1 stored
    // at the end still wins because it comes after the index update.
    list[index] = last;
    last->updateListIndex = index;
    list.pop_back();
    system.updateListIndex = -1;
}

void ParticleSystem::RegisterClass()
{
    Object::RegisterClassInfo(kClassID, ClassID(Component), "ParticleSystem", sizeof(ParticleSystem), &ProduceObject<ParticleSystem>, false);
}

void ParticleSystem::Play()
{
    // Only the clocks, flags and emitter state start over; particles that are already alive stay,
    // also when a playing system is played again.
    runtime->playing = 1;
    runtime->stopped = 0;
    runtime->emissionStopped = 0;
    runtime->systemTime = 0.0f;
    runtime->accumulatedTime = 0.0f;
    runtime->startDelayLeft = settings->startDelay;
    // The emitter starts where its transform is: the first frame's emitter velocity is 0.
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        runtime->emitterMatrix = transform->GetLocalToWorldMatrixNoScale();
    runtime->emitterVelocity = Vector3f::zero;
    AddToParticleSystemUpdateList(*this);
}
