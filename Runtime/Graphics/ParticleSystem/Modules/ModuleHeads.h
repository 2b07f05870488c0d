#pragma once
// The thirteen modules a system refers to. Those without a unit of their own yet are only their
// head (one word and the enabled byte): their fields and passes come with the modules' own
// units, which take their records from here. A new system has every one of them, disabled.
#include "Runtime/Graphics/ParticleSystem/Modules/ForceOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/LimitVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

struct SizeOverLifetimeModule : ParticleSystemModule {};
struct RotationOverLifetimeModule : ParticleSystemModule {};
struct ColorOverLifetimeModule : ParticleSystemModule {};
struct TextureSheetModule : ParticleSystemModule {};
struct ExternalForcesModule : ParticleSystemModule {};
struct SpeedSizeModule : ParticleSystemModule {};
struct SpeedRotationModule : ParticleSystemModule {};
struct SpeedColorModule : ParticleSystemModule {};
struct CollisionModule : ParticleSystemModule {};
struct SubEmittersModule : ParticleSystemModule {};
