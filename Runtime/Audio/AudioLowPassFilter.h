#pragma once
// AudioLowPassFilter (class 169): the low-pass filter component a source's 3D update drives. Each
// update of a source on the same GameObject sets the filter's cutoff from its level curve at the
// source's distance to the listener (relative to the maximum distance), then runs the filter's
// per-frame audio hook. No concrete low-pass filter is part of this player: like its base
// (BuiltinAudioFilter, 181) the class registers only when a derived class asks for it.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Audio/BuiltinAudioFilter.h"

class AudioLowPassFilter : public BuiltinAudioFilter
{
public:
    static constexpr int kClassID = ClassID(AudioLowPassFilter);

    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : BuiltinAudioFilter(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Abstract, base BuiltinAudioFilter (registered first when missing).
    static void RegisterClass();

    // The level over the relative distance; the hook acts only when it has more than one key.
    AnimationCurve& GetLowpassLevelCustomCurve() { return m_LowpassLevelCustomCurve; }
    // Hz.
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float hz) { m_CutoffFrequency = hz; }
    // The per-frame audio hook, run by the source's 3D update right after it set the cutoff: the
    // concrete filter hands its settings to its DSP.
    virtual void AudioUpdate() = 0;

private:
    AnimationCurve m_LowpassLevelCustomCurve;
    float m_CutoffFrequency = 5000.0f;
};

// The GameObject's first component derived from class 169, or null (also while no such class is
// registered).
AudioLowPassFilter* FindAudioLowPassFilter(GameObject& gameObject);
