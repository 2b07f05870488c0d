#pragma once
// ParticleAnimator (class 12): ages, moves, colours and grows the particles of the emitter on
// its game object, and can destroy that game object once its particles have all died.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleStruct.h"

class ParticleAnimator : public Component
{
public:
    static constexpr int kClassID = ClassID(ParticleAnimator);
    enum { kColorSteps = 5 };
    enum Autodestruct : int32_t { kAutodestructOff = 0, kAutodestructArmed = 1, kAutodestructSeen = 2 };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void Update(ParticleArray& particles, PrivateParticleInfo& info, float dt);
    bool ShouldAutodestruct(const PrivateParticleInfo& info) const;
    // The per-particle integration; the rotation axis (already in the particles' space) times dt.
    void AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, const Vector3f& rotationAxis, float dt);

    Vector3f m_WorldRotationAxis = Vector3f::zero;
    Vector3f m_LocalRotationAxis = Vector3f::zero;
    Vector3f m_RndForce = Vector3f::zero;
    Vector3f m_Force = Vector3f::zero;
    float m_Damping = 1.0f;         // velocity times damping^dt
    float m_SizeGrow = 0.0f;        // size times (1 + grow)^dt
    ColorRGBA32 m_ColorAnimation[kColorSteps];  // birth to death
    int32_t m_Autodestruct = kAutodestructOff;
    uint8_t m_DoesAnimateColor = 1;
    uint8_t m_StopSimulation = 0;   // frozen: neither moves nor ages
    float m_EmptyTime = 0.0f;       // reset whenever the emitter has no particles
};

// One colour of the animation blend: a + ((b - a) x w >> 8) per channel.
ColorRGBA32 BlendParticleColor(const ColorRGBA32& a, const ColorRGBA32& b, int w);
