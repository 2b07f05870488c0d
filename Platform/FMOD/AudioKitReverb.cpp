// The 3D reverb: the active reverbs blended by the listener's distance to each, on one EAX
// reverb effect slot of the main device that every voice there sends to.
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
namespace
{
// Millibels are hundredths of a decibel, so 2000 of them are a factor of 10: 0 gives 1.0 and -2000
// gives 0.1. A result that is not finite becomes silence.
float MillibelsToGain(float millibels, float maximum)
{
    const float gain = std::pow(10.0f, millibels / 2000.0f);
    return std::isfinite(gain) ? std::clamp(gain, 0.0f, maximum) : 0.0f;
}

float Clamped(float value, float low, float high)
{
    // NaN would pass through std::clamp unchanged, so values that are not finite take the low
    // limit first.
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

// Sets all effect parameters first and attaches the effect last. The blend's weight goes to the
// slot's gain, apart from the reverb's own gain.
void Apply(System::State& state, const ReverbMix& mix)
{
    const ALuint e = state.reverbEffect;
    alEffectf(e, AL_EAXREVERB_DENSITY, mix.density);
    alEffectf(e, AL_EAXREVERB_DIFFUSION, mix.diffusion);
    alEffectf(e, AL_EAXREVERB_GAIN, mix.gain);
    alEffectf(e, AL_EAXREVERB_GAINHF, mix.gainHF);
    alEffectf(e, AL_EAXREVERB_GAINLF, mix.gainLF);
    alEffectf(e, AL_EAXREVERB_DECAY_TIME, mix.decayTime);
    alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, mix.decayHFRatio);
    alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, mix.decayLFRatio);
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, mix.reflectionsGain);
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, mix.reflectionsDelay);
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, mix.lateReverbGain);
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, mix.lateReverbDelay);
    alEffectf(e, AL_EAXREVERB_MODULATION_TIME, mix.modulationTime);
    alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, mix.modulationDepth);
    alEffectf(e, AL_EAXREVERB_HFREFERENCE, mix.hfReference);
    alEffectf(e, AL_EAXREVERB_LFREFERENCE, mix.lfReference);
    alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, mix.decayHFLimit ? AL_TRUE : AL_FALSE);
    // The slot takes a copy of the effect: attach it again after a change.
    alAuxiliaryEffectSloti(state.reverbSlot, AL_EFFECTSLOT_EFFECT, ALint(e));
    alAuxiliaryEffectSlotf(state.reverbSlot, AL_EFFECTSLOT_GAIN, mix.weight);
}
} // namespace

// Converts one reverb's properties to the units and ranges of the EAX effect: percentages to 0 to
// 1, millibels to linear gain. Clamping matters because OpenAL rejects a value out of range and
// keeps the old one.
ReverbMix ReverbMixOf(const ReverbProperties& p)
{
    ReverbMix mix;
    // A single reverb counts in full here; UpdateReverbMix sets the blend's weight from the
    // distances.
    mix.weight = 1.0f;
    mix.density = Clamped(p.density / 100.0f, 0.0f, 1.0f);
    mix.diffusion = Clamped(p.diffusion / 100.0f * p.environmentDiffusion, 0.0f, 1.0f);
    mix.gain = MillibelsToGain(float(p.room), 1.0f);
    mix.gainHF = MillibelsToGain(float(p.roomHF), 1.0f);
    mix.gainLF = MillibelsToGain(float(p.roomLF), 1.0f);
    mix.decayTime = Clamped(p.decayTime, 0.1f, 20.0f);
    mix.decayHFRatio = Clamped(p.decayHFRatio, 0.1f, 2.0f);
    mix.decayLFRatio = Clamped(p.decayLFRatio, 0.1f, 2.0f);
    mix.reflectionsGain = MillibelsToGain(float(p.reflections), 3.16f);
    mix.reflectionsDelay = Clamped(p.reflectionsDelay, 0.0f, 0.3f);
    mix.lateReverbGain = MillibelsToGain(float(p.reverb), 10.0f);
    mix.lateReverbDelay = Clamped(p.reverbDelay, 0.0f, 0.1f);
    mix.modulationTime = Clamped(p.modulationTime, 0.04f, 4.0f);
    mix.modulationDepth = Clamped(p.modulationDepth, 0.0f, 1.0f);
    mix.hfReference = Clamped(p.hfReference, 1000.0f, 20000.0f);
    mix.lfReference = Clamped(p.lfReference, 20.0f, 1000.0f);
    mix.decayHFLimit = (p.flags & 0x20u) != 0;
    return mix;
}

// Full strength within the minimum distance, falling in a straight line to zero at the maximum.
// With distances 10 and 30, a listener at 15 gets 0.75.
float ReverbWeight(const Reverb::State& reverb, const Vector& listener)
{
    const float dx = listener.x - reverb.position.x, dy = listener.y - reverb.position.y, dz = listener.z - reverb.position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!std::isfinite(d))
        return 0.0f;
    if (d <= reverb.minDistance)
        return 1.0f;
    // The second test also keeps the division below from a zero or negative range when the two
    // distances are equal or reversed.
    if (d >= reverb.maxDistance || reverb.maxDistance <= reverb.minDistance)
        return 0.0f;
    return (reverb.maxDistance - d) / (reverb.maxDistance - reverb.minDistance);
}

// Recomputes the blend and touches OpenAL only when something changed. It creates the slot on
// first need and then connects voices that are not yet sending to it.
void UpdateReverbMix(System::State& state)
{
    if (!state.efx)
        return;
    // The blend: each parameter weighed by its reverb's share; the slot's gain is the sum.
    ReverbMix blend;
    float total = 0.0f;
    bool first = true;
    for (Reverb* reverb : state.reverbs)
    {
        const Reverb::State& r = *reverb->GetState();
        // A room level of -10000 mB is the kit's silence: such a reverb (the "off" preset) adds
        // nothing. Environment -1 alone does not say off: custom properties carry it too.
        if (!r.active || r.properties.room <= -10000)
            continue;
        const float w = ReverbWeight(r, state.listenerPosition);
        // Written this way round so that a NaN weight is skipped as well.
        if (!(w > 0.0f))
            continue;
        const ReverbMix one = ReverbMixOf(r.properties);
        // A running weighted average: after a reverb of weight 0.5, one of 0.25 gets a share of
        // one third, the same as averaging both at once. The first one is taken whole, so the
        // defaults in blend do not leak in.
        const float share = w / (total + w);
        auto mixIn = [&](float& into, float value) { into = first ? value : into + (value - into) * share; };
        mixIn(blend.density, one.density);
        mixIn(blend.diffusion, one.diffusion);
        mixIn(blend.gain, one.gain);
        mixIn(blend.gainHF, one.gainHF);
        mixIn(blend.gainLF, one.gainLF);
        mixIn(blend.decayTime, one.decayTime);
        mixIn(blend.decayHFRatio, one.decayHFRatio);
        mixIn(blend.decayLFRatio, one.decayLFRatio);
        mixIn(blend.reflectionsGain, one.reflectionsGain);
        mixIn(blend.reflectionsDelay, one.reflectionsDelay);
        mixIn(blend.lateReverbGain, one.lateReverbGain);
        mixIn(blend.lateReverbDelay, one.lateReverbDelay);
        mixIn(blend.modulationTime, one.modulationTime);
        mixIn(blend.modulationDepth, one.modulationDepth);
        mixIn(blend.hfReference, one.hfReference);
        mixIn(blend.lfReference, one.lfReference);
        // The limit holds only if every reverb in the blend asks for it.
        blend.decayHFLimit = first ? one.decayHFLimit : (blend.decayHFLimit && one.decayHFLimit);
        total += w;
        first = false;
    }
    // Overlapping reverbs can add up to more than 1, and the slot's gain must not exceed that.
    blend.weight = std::min(total, 1.0f);
    if (total == 0.0f)
        blend = ReverbMix{0.0f};
    if (state.reverbSlot == 0)
    {
        // No slot is made until a reverb can be heard.
        if (blend.weight == 0.0f)
            return;
        alGenAuxiliaryEffectSlots(1, &state.reverbSlot);
        alGenEffects(1, &state.reverbEffect);
        alEffecti(state.reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        // If creation fails, whatever was made is released and efx is cleared, so later updates
        // return at once.
        if (alGetError() != AL_NO_ERROR)
        {
            DestroyReverbMix(state);
            state.efx = false;
            return;
        }
        // A blend holds no negative value here, so this cannot compare equal and the first blend
        // is sure to be applied.
        state.reverbApplied = ReverbMix{-1.0f};
    }
    if (!(blend == state.reverbApplied))
    {
        // For silence it is enough to close the slot's gain; the effect stays attached for the
        // next audible blend.
        if (blend.weight > 0.0f)
            Apply(state, blend);
        else
            alAuxiliaryEffectSlotf(state.reverbSlot, AL_EFFECTSLOT_GAIN, 0.0f);
        state.reverbApplied = blend;
    }
    // Runs even when the blend is unchanged, as voices may have started since. reverbSend marks
    // those already connected, and voices with a submix are passed over.
    for (Voice& voice : state.voices)
        if (voice.active && voice.submix == nullptr && !voice.reverbSend && voice.source != 0)
        {
            alSource3i(voice.source, AL_AUXILIARY_SEND_FILTER, ALint(state.reverbSlot), 0, AL_FILTER_NULL);
            voice.reverbSend = true;
        }
}

// Voices are disconnected first, because OpenAL refuses to delete a slot that a source still uses.
void DestroyReverbMix(System::State& state)
{
    for (Voice& voice : state.voices)
        if (voice.reverbSend && voice.submix == nullptr && voice.source != 0)
        {
            alSource3i(voice.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
            voice.reverbSend = false;
        }
    // The zero tests let this run after a partly failed creation, or when nothing was ever
    // created.
    if (state.reverbSlot != 0)
        alDeleteAuxiliaryEffectSlots(1, &state.reverbSlot);
    if (state.reverbEffect != 0)
        alDeleteEffects(1, &state.reverbEffect);
    // With the names at zero, a later update can build the slot again if efx is still on.
    state.reverbSlot = state.reverbEffect = 0;
    state.reverbApplied = ReverbMix{0.0f};
}
} // namespace FMOD
