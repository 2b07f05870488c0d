#pragma once
// BuiltinAudioFilter (class 181): the base of the built-in DSP filter components. The filter
// chains of sources (their wet group) and listeners (the master group) walk a GameObject's
// components and take each filter's DSP. No concrete filter class is part of this player; the
// base registers itself only when a derived class asks for it (RegisterClass).
#include "Runtime/Audio/AudioSource.h"

namespace FMOD
{
class DSP;
}

class BuiltinAudioFilter : public AudioBehaviour
{
public:
    static constexpr int kClassID = ClassID(BuiltinAudioFilter);
    static constexpr int kNoDSPType = 0x10000;

    BuiltinAudioFilter(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}
    // Releases the DSP.
    ~BuiltinAudioFilter() override;
    int GetClassID() const override { return kClassID; }
    // Abstract, base AudioBehaviour.
    static void RegisterClass();

    // Nothing when a DSP exists or the type is kNoDSPType; else a DSP of the kit type, bypassed
    // while the filter is disabled.
    void CreateDSP();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    int GetDSPType() const { return m_DSPType; }

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    // A derived filter's kit DSP type.
    void SetDSPType(int type) { m_DSPType = type; }

private:
    int m_DSPType = kNoDSPType;
    FMOD::DSP* m_DSP = nullptr;
};

// The component as a built-in filter (its class derives from 181), or null.
BuiltinAudioFilter* AsBuiltinAudioFilter(Component* component);
