#pragma once
// The thirteen modules a system refers to. Those without a unit of their own yet are only their
// head (one word and the enabled byte): their fields and passes come with the modules' own
// units, which take their records from here. A new system has every one of them, disabled.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/LimitVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedRotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedSizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubEmittersModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/TextureSheetModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

struct ExternalForcesModule : ParticleSystemModule {};
struct CollisionModule : ParticleSystemModule {};
