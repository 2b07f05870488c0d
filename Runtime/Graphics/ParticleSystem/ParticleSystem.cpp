#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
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
    block->~T();
    MIREL_FREE(kMemParticles, block);
    block = nullptr;
}

dynamic_array<ParticleSystem*>& UpdateList()
{
    static dynamic_array<ParticleSystem*> list = [] {
        dynamic_array<ParticleSystem*> systems(kMemParticles);
        systems.reserve(32);
        return systems;
    }();
    return list;
}
}

ParticleSystem::ParticleSystem(uint32_t randomSeed)
    : settings(NewBlock<ParticleSystemSettings>()),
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
    shape.random = ParticleRandomSequence::FromSeed(randomSeed + 1u);
}

ParticleSystem::~ParticleSystem()
{
    RemoveFromParticleSystemUpdateList(*this);
    SubEmittersModule::FreeTables(*runtime);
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
    list[index] = last;
    last->updateListIndex = index;
    list.pop_back();
    system.updateListIndex = -1;
}
