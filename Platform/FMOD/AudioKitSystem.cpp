// The system: its settings, the OpenAL Soft loopback device it mixes on, the mixer thread and
// the mix of one block (start delays on the DSP clock, group gains, the rolloff callback,
// streams refilled, DSP units over the mix), and the creation of sounds, groups, DSPs, reverbs.
#include "Platform/FMOD/Internal/AudioKitLocal.h"


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace FMOD
{
namespace
{
unsigned gDebugLevel = 0;

// How long the manual clock's two sides watch for each other before sleeping: the mixer for the
// next request after it finished one, the caller for the end of its request.
constexpr std::chrono::microseconds kMixerWatch{200};
constexpr std::chrono::microseconds kCallerWatch{2000};

// Polls a condition until it holds or the time is up (true when it held). It does not yield:
// on a busy machine a yielded thread gets the processor back only after others had theirs,
// later than a sleeper would be woken.
template <typename Condition>
bool SpinUntil(Condition condition, std::chrono::microseconds limit)
{
    // The steady clock is used so that a change of the system time cannot stretch or cut the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (unsigned polls = 1;; ++polls)
    {
        if (condition())
            return true;
        // Reading the clock costs more than a poll, so it is read once in 32. The condition is
        // thus tested 32 times even with a limit of zero.
        if (polls % 32u == 0 && std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        // Tells the processor that this is a wait loop, which saves power and helps the core's
        // other thread.
        __builtin_ia32_pause();
#endif
    }
}

// Modes without a case here fall back to stereo.
int ChannelsOfSpeakerMode(int mode)
{
    switch (mode)
    {
        case kSpeakerModeMono: return 1;
        case kSpeakerModeQuad:
        case kSpeakerModeSurround: return 4;
        case kSpeakerMode5Point1: return 6;
        case kSpeakerMode7Point1: return 8;
        default: return 2;
    }
}

// Rounds up to the next layout: 3 channels become quad, 5 become 5.1, and 7 or more become 7.1.
int SpeakerModeOfChannels(int channels)
{
    return channels <= 1 ? kSpeakerModeMono : channels <= 2 ? kSpeakerModeStereo : channels <= 4 ? kSpeakerModeQuad : channels <= 6 ? kSpeakerMode5Point1 : kSpeakerMode7Point1;
}

// Stream buffers use this without a test for 0, because createSound has already refused channel
// counts that have no format.
ALenum ALFormatOfChannels(int channels)
{
    switch (channels)
    {
        case 1: return AL_FORMAT_MONO_FLOAT32;
        case 2: return AL_FORMAT_STEREO_FLOAT32;
        case 4: return AL_FORMAT_QUAD32;
        case 6: return AL_FORMAT_51CHN32;
        case 8: return AL_FORMAT_71CHN32;
        default: return 0;
    }
}

// Multiplies the volumes from the group up to the top: 0.5 inside 0.5 gives 0.25, and no group
// gives 1. The result goes into the voice's own gain, so group volumes act before the groups' DSP
// units. The bound of 64 ends the walk on a ring of parents.
float GroupGain(const ChannelGroup* group)
{
    float gain = 1.0f;
    for (int depth = 0; group != nullptr && depth < 64; ++depth)
    {
        gain *= group->GetState()->volume;
        group = group->GetState()->parent;
    }
    return gain;
}

// Right-handed AL space from the kit's left-handed one.
void ToAL(const Vector& v, ALfloat out[3])
{
    // Must stay the same turn as ToALVector makes for the listener.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Fills a stream voice's free AL buffers from the decoder; loops when the mode says so.
void RefillStream(System::State& state, Voice& voice)
{
    // Expects the voice's context to be current. It takes back the buffers AL has played, fills
    // them again and keeps up to three queued, so playback goes on while one is replaced.
    Sound::State& sound = *voice.sound->GetState();
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    std::vector<ALuint>& free = state.freeStreamBuffers;
    // This list is shared by all stream voices to save an allocation, so it holds names for the
    // current call only.
    free.resize(size_t(std::max(processed, 0)));
    if (processed > 0)
        alSourceUnqueueBuffers(voice.source, processed, free.data());
    ALint queued = 0;
    alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
    while (queued < 3 && !voice.streamEnded)
    {
        ALuint buffer = 0;
        if (!free.empty())
        {
            buffer = free.back();
            free.pop_back();
        }
        else
        {
            // Happens while the queue is first built up; later passes use played buffers again.
            // The name is noted in the voice so that FinishVoice or MoveVoice can delete it.
            alGenBuffers(1, &buffer);
            voice.streamBuffers.push_back(buffer);
        }
        const size_t want = sound.decodeFrames;
        state.scratch.resize(want * size_t(sound.channels));
        size_t got = 0;
        // ReadFloat may give fewer frames than asked, so it is asked again for the rest until the
        // buffer is full.
        while (got < want)
        {
            const size_t n = sound.decoder->ReadFloat(state.scratch.data() + got * size_t(sound.channels), want - got);
            if (n == 0)
            {
                if ((sound.mode & kModeLoopNormal) && !(sound.mode & kModeLoopOff) && got > 0 && sound.decoder->Seek(0))
                    continue;
                voice.streamEnded = true;
                break;
            }
            got += n;
        }
        if (got == 0)
        {
            // Nothing was read, so the buffer is not queued. Its name remains in
            // voice.streamBuffers and is deleted with the voice.
            free.push_back(buffer);
            break;
        }
        // Sized by what was read, so a stream's last buffer can be shorter than the others. AL
        // copies the data, which lets the next buffer and the next voice use the same scratch
        // space.
        alBufferData(buffer, ALFormatOfChannels(sound.channels), state.scratch.data(), ALsizei(got * size_t(sound.channels) * sizeof(float)), sound.frequency);
        alSourceQueueBuffers(voice.source, 1, &buffer);
        ++queued;
    }
}

// Gives the AL source what changed since the last block.
void ApplyParams(Voice& voice, const ALSourceParams& p)
{
    // Compares with what the source was last given, because most values stay the same from block
    // to block. This is a reference into the voice, so `applied` may be overwritten only after the
    // last comparison. The voice's context must be current.
    const ALSourceParams& a = voice.applied;
    const bool all = !voice.appliedValid;
    const ALuint s = voice.source;
    auto same3 = [](const float x[3], const float y[3]) { return x[0] == y[0] && x[1] == y[1] && x[2] == y[2]; };
    if (all || a.relative != p.relative)
        alSourcei(s, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
    if (all || a.gain != p.gain)
        alSourcef(s, AL_GAIN, p.gain);
    if (all || a.pitch != p.pitch)
        alSourcef(s, AL_PITCH, p.pitch);
    if (all || a.rolloff != p.rolloff)
        alSourcef(s, AL_ROLLOFF_FACTOR, p.rolloff);
    if (all || a.referenceDistance != p.referenceDistance)
        alSourcef(s, AL_REFERENCE_DISTANCE, p.referenceDistance);
    if (all || a.maxDistance != p.maxDistance)
        alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
    if (all || !same3(a.position, p.position))
        alSourcefv(s, AL_POSITION, p.position);
    if (all || !same3(a.velocity, p.velocity))
        alSourcefv(s, AL_VELOCITY, p.velocity);
    if (all || !same3(a.direction, p.direction))
        alSourcefv(s, AL_DIRECTION, p.direction);
    if (all || a.coneInner != p.coneInner)
        alSourcef(s, AL_CONE_INNER_ANGLE, p.coneInner);
    if (all || a.coneOuter != p.coneOuter)
        alSourcef(s, AL_CONE_OUTER_ANGLE, p.coneOuter);
    if (all || a.coneOuterGain != p.coneOuterGain)
        alSourcef(s, AL_CONE_OUTER_GAIN, p.coneOuterGain);
    voice.applied = p;
    voice.appliedValid = true;
}

// Gains, positions and stream data of every voice before a block.
void PrepareVoices(System* system, System::State& state)
{
    for (uint32_t i = 0; i < state.voices.size(); ++i)
    {
        Voice& voice = state.voices[i];
        if (!voice.active || voice.sound == nullptr)
            continue;
        // The rolloff callback may stop this voice, and its slot may even be taken again. The
        // generation tells whether it is still the same one.
        const uint32_t generation = voice.generation;
        const bool stream = voice.sound->GetState()->stream;
        // The rolloff callback is asked every block; anything else only when it changed.
        const bool customRolloff = (voice.mode & kMode3D) != 0 && (voice.sound->GetState()->mode & kMode3DCustomRolloff) && state.rolloffCallback != nullptr;
        // sharedParams counts changes that concern the whole system, such as set3DSettings, and
        // the voice keeps the count it last saw. A moving listener needs no new parameters here:
        // without a custom rolloff, AL works out the distance itself.
        if (!customRolloff && voice.appliedValid && !voice.paramsChanged && voice.appliedShared == state.sharedParams)
        {
            if (stream)
            {
                // Unchanged parameters do not stop a stream from using up its data.
                ContextScope voiceContext(VoiceContext(state, voice));
                RefillStream(state, voice);
            }
            continue;
        }
        ContextScope voiceContext(VoiceContext(state, voice));
        // Both marks are set before the callback runs, so a change the callback makes is picked up
        // in the next block instead of being wiped.
        voice.paramsChanged = false;
        voice.appliedShared = state.sharedParams;
        ALSourceParams p;
        float gain = voice.mute ? 0.0f : voice.volume * GroupGain(voice.group);
        if ((voice.mode & kMode3D) != 0)
        {
            const float dx = voice.position.x - state.listenerPosition.x, dy = voice.position.y - state.listenerPosition.y,
                        dz = voice.position.z - state.listenerPosition.z;
            // Distance in game units divided by the units per metre: 250 units at a factor of 100
            // give 2.5. The lower bound keeps the division away from zero.
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) / std::max(state.distanceFactor, 1e-6f);
            if (customRolloff)
            {
                const float rolloff = state.rolloffCallback(system->MakeChannel(i, generation), distance);
                if (!voice.active || voice.generation != generation)
                    continue;   // the callback stopped it
                // A value that is infinite or not a number mutes the voice, so that it cannot
                // spoil the mix.
                gain *= std::isfinite(rolloff) ? std::clamp(rolloff, 0.0f, 1.0f) : 0.0f;
                p.referenceDistance = 1.0f;
                p.maxDistance = 1e30f;
            }
            else
            {
                // Here AL's clamped inverse distance model lowers the gain, between the voice's
                // minimum and maximum distance.
                p.rolloff = state.rolloffScale;
                p.referenceDistance = voice.minDistance;
                p.maxDistance = voice.maxDistance;
            }
            ToAL(voice.position, p.position);
            // AL has one Doppler factor for the whole context, so the voice's own level is applied
            // by scaling its velocity. A level of 0 removes the shift caused by the source's
            // motion.
            ToAL(Vector{voice.velocity.x * voice.dopplerLevel, voice.velocity.y * voice.dopplerLevel, voice.velocity.z * voice.dopplerLevel}, p.velocity);
            ToAL(voice.coneOrientation, p.direction);
            p.coneInner = voice.coneInside;
            p.coneOuter = voice.coneOutside;
            p.coneOuterGain = voice.coneOutsideVolume;
        }
        else
        {
            // A 2D voice sits on a unit circle around the listener. Pan 0 is straight ahead at z =
            // -1, pan 1 is fully right at x = 1, and pan 0.6 gives x = 0.6 and z = -0.8. The
            // distance is thus 1 for each pan, equal to the reference distance, and panning does
            // not change the loudness.
            const float pan = std::clamp(voice.pan, -1.0f, 1.0f);
            p.relative = 1;
            p.position[0] = pan;
            p.position[2] = -std::sqrt(1.0f - pan * pan);
            p.referenceDistance = 1.0f;
            p.maxDistance = 1e30f;
            // A full circle on both cones makes the source sound the same in all directions.
            p.coneInner = p.coneOuter = 360.0f;
            p.coneOuterGain = 1.0f;
        }
        // AL does not take a negative gain.
        p.gain = std::max(gain, 0.0f);
        const int rate = voice.sound->GetState()->frequency;
        // A 44100 Hz sound played at 22050 gets pitch 0.5. The ratio is held between 0.01 and 10,
        // and a rate or frequency that is not positive counts as normal speed.
        p.pitch = rate > 0 && voice.frequency > 0 ? std::clamp(voice.frequency / float(rate), 0.01f, 10.0f) : 1.0f;
        ApplyParams(voice, p);
        if (stream)
            RefillStream(state, voice);
    }
}

// Voices whose AL source ran out: finished (a stream only once its decoder ended).
void CollectFinished(System::State& state)
{
    for (Voice& voice : state.voices)
    {
        // A voice that has not started yet is passed over, because its source would not be playing
        // either.
        if (!voice.active || voice.sound == nullptr || !voice.alPlaying || voice.alLooping)
            continue;
        ContextScope voiceContext(VoiceContext(state, voice));
        // Starts as playing, so a query that fails does not end the voice.
        ALint sourceState = AL_PLAYING;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &sourceState);
        if (sourceState != AL_STOPPED)
            continue;
        if (voice.sound->GetState()->stream && !voice.streamEnded)
        {
            alSourcePlay(voice.source);   // ran dry before its refill: go on
            continue;
        }
        FinishVoice(state, voice);
    }
}

// Starts or ends the voices due at the clock.
void StartDueVoices(System::State& state, uint64_t clock)
{
    // The end is tested before the start, so a voice whose end has already passed is finished
    // without being heard. An endClock of 0 means no end, and a startClock in the past means at
    // once.
    for (Voice& voice : state.voices)
    {
        if (!voice.active)
            continue;
        if (voice.endClock != 0 && voice.endClock <= clock)
        {
            FinishVoice(state, voice);
            continue;
        }
        // A voice that plays a DSP has no sound and is left out here; MixBlock handles it after
        // the render.
        if (voice.sound != nullptr && !voice.paused && !voice.alPlaying && voice.startClock <= clock)
        {
            ContextScope voiceContext(VoiceContext(state, voice));
            alSourcePlay(voice.source);
            voice.alPlaying = true;
        }
    }
}

// The next clock value in (clock, end) at which a voice starts or ends, else end.
uint64_t NextEvent(const System::State& state, uint64_t clock, uint64_t end)
{
    // Both tests ask for a value greater than the clock, so each piece has at least one frame and
    // MixBlock's loop moves on. With the clock at 1000, the end at 2024 and a start due at 1300,
    // the answer is 1300. A paused voice can still reach its end.
    uint64_t next = end;
    for (const Voice& voice : state.voices)
    {
        if (!voice.active)
            continue;
        if (!voice.paused && !voice.alPlaying && voice.startClock > clock && voice.startClock < next)
            next = voice.startClock;
        if (voice.endClock > clock && voice.endClock < next)
            next = voice.endClock;
    }
    return next;
}

// The master group's units over the whole mix (every other group's units run on its submix).
void RunMasterDSPs(System::State& state, float* mix, unsigned frames)
{
    if (state.master == nullptr || state.master->GetState()->dsps.empty())
        return;
    // A copy: a unit may detach itself while it runs.
    std::vector<DSP*>& dsps = state.unitsOfBlock;
    dsps = state.master->GetState()->dsps;
    // Each unit is looked up again before it runs, because one that ran earlier may have released
    // it.
    for (size_t i = 0; i < dsps.size(); ++i)
        if (std::find(state.dsps.begin(), state.dsps.end(), dsps[i]) != state.dsps.end())
            RunDSP(dsps[i], mix, state.dspIn.data(), frames, state.outputChannels);
}

// Makes one block: routing and reverb, voice parameters, the render in pieces, channels that play
// a DSP, submixes, master units, then the output. The caller must hold state.lock exactly once. It
// is a recursive mutex, and with a second hold the unlock below would not let other threads in.
void MixBlock(System* system, System::State& state, unsigned frames)
{
    const size_t samples = size_t(frames) * size_t(state.outputChannels);
    state.mix.assign(samples, 0.0f);
    state.dspIn.resize(samples);
    // Comes before PrepareVoices, because a voice that moves to another device gets a new source,
    // which then needs its parameters and stream data.
    UpdateSubmixes(state);
    UpdateReverbMix(state);
    for (std::unique_ptr<Submix>& submix : state.submixes)
        if (submix->group != nullptr)
            submix->mix.assign(samples, 0.0f);
    PrepareVoices(system, state);
    // The block in pieces between start and end events, so that delays are sample-exact. The
    // lock is let go while a piece renders, most of a block's time: other threads set channels
    // meanwhile, for the next block (OpenAL Soft keeps its own calls apart from the render, and
    // what is rendered into, and from which devices, only this thread touches).
    uint64_t clock = state.clock;
    const uint64_t end = state.clock + frames;
    // Holds the block's end while the lock may be free, and goes back to 0 after the render.
    // state.clock itself moves on only when the block is finished.
    state.renderingTo = end;
    while (clock < end)
    {
        StartDueVoices(state, clock);
        const uint64_t next = NextEvent(state, clock, end);
        // Counted in samples: 300 frames into a stereo block is position 600.
        const size_t at = size_t(clock - state.clock) * size_t(state.outputChannels);
        std::vector<std::pair<ALCdevice*, float*>>& targets = state.renderTargets;
        // Gathered while the lock is held, so the render does not walk the list of submixes while
        // another thread may change it.
        targets.clear();
        targets.emplace_back(state.device, state.mix.data() + at);
        for (std::unique_ptr<Submix>& submix : state.submixes)
            if ((submix->group != nullptr || submix->orphaned) && submix->device != nullptr)
                targets.emplace_back(submix->device, submix->mix.data() + at);
        state.lock.unlock();
        for (const auto& [device, out] : targets)
            alcRenderSamplesSOFT(device, out, ALCsizei(next - clock));
        // Other threads may have changed voices meanwhile, so the loop looks for due voices and
        // the next event anew instead of planning the block ahead.
        state.lock.lock();
        clock = next;
    }
    state.renderingTo = 0;
    // Channels that play a DSP: its output at the channel's gain.
    for (uint32_t i = 0; i < state.voices.size(); ++i)
    {
        Voice& voice = state.voices[i];
        // A DSP voice is not cut into pieces: it runs for the whole block in which its startClock
        // falls.
        if (!voice.active || voice.dsp == nullptr || voice.paused || voice.startClock >= end)
            continue;
        std::vector<float>& out = state.scratch;
        out.assign(samples, 0.0f);
        // The unit acts as a generator here, so its input is silence. It is cleared each time,
        // since the same buffer served the unit before.
        std::fill(state.dspIn.begin(), state.dspIn.end(), 0.0f);
        DSP::State& d = *voice.dsp->GetState();
        if (d.bypass || d.description.read == nullptr)
            continue;
        DSPState dspState{voice.dsp};
        d.description.read(&dspState, state.dspIn.data(), out.data(), frames, state.outputChannels, state.outputChannels);
        // The unit may have stopped its own channel, and then its gain and group are gone.
        if (!voice.active)
            continue;
        const float gain = voice.mute ? 0.0f : voice.volume * GroupGain(voice.group);
        std::vector<float>& target = TargetMix(state, voice.group);
        for (size_t s = 0; s < samples; ++s)
            target[s] += out[s] * gain;
    }
    // Runs after the DSP channels, whose output has gone into the group mixes and must pass the
    // groups' units too. The master's units follow, once the final mix holds everything.
    FinishSubmixes(state, frames);
    RunMasterDSPs(state, state.mix.data(), frames);
    state.clock = end;
    CollectFinished(state);
    if (state.output)
        state.output->Write(state.mix.data(), frames);
}

// Holds the lock from start to end, apart from the render, the short watch and the waits. Frames
// come from one of three paces: the callers of mixFrames, the fill of the output's queue, or
// elapsed time.
void MixerThread(System* system)
{
    System::State& state = *system->GetState();
    const auto startTime = std::chrono::steady_clock::now();
    std::unique_lock<std::recursive_mutex> guard(state.lock);
    alcSetThreadContext(state.context);
    while (!state.stopping)
    {
        // On the manual clock a request is split into blocks: 2500 frames with a block of 1024 are
        // mixed as 1024, 1024 and 452. With audio queued in the output, one block is added while
        // fewer than two are waiting.
        uint64_t frames = 0;
        if (state.manualClock)
            frames = std::min<uint64_t>(state.requestedFrames, state.blockFrames);
        else if (state.output && state.output->QueuedFrames() > 0)
            frames = state.output->QueuedFrames() < size_t(state.blockFrames) * 2 ? state.blockFrames : 0;
        else
        {
            // Used without an output, or while its queue is empty. The extra block keeps the mix
            // ahead of real time: at the very start the due count is one block, so mixing begins
            // at once.
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
            const uint64_t due = uint64_t(elapsed * state.sampleRate) + state.blockFrames;
            frames = due > state.clock ? state.blockFrames : 0;
        }
        if (frames == 0)
        {
            if (state.manualClock)
            {
                state.done.notify_all();
                // A caller that mixes block after block asks again at once: watch for that a
                // little while with the lock free before sleeping (waking a sleeping thread
                // costs more than a block's own work on a busy machine).
                guard.unlock();
                // Reads only atomics, since the lock is free at this point.
                SpinUntil([&state] { return state.requestedFrames.load(std::memory_order_acquire) != 0 || state.stopping.load(); }, kMixerWatch);
                guard.lock();
                // Looked at again under the lock: a request may have come between the watch and
                // this line, and its wake-up would be missed by a thread that is not yet waiting.
                if (state.requestedFrames == 0 && !state.stopping)
                    state.wake.wait(guard);
            }
            else
            {
                // Paced by the output: wake again in a quarter of a block.
                state.wake.wait_for(guard, std::chrono::microseconds(uint64_t(state.blockFrames) * 250000u / unsigned(state.sampleRate)));
            }
            continue;
        }
        MixBlock(system, state, unsigned(frames));
        if (state.manualClock)
        {
            // Subtracted after the block is mixed, not before, because mixFrames takes zero to
            // mean that its audio is done.
            state.requestedFrames -= frames;
            if (state.requestedFrames == 0)
                state.done.notify_all();
        }
    }
    // A thread should not end with an AL context still attached to it.
    alcSetThreadContext(nullptr);
}
} // namespace

// Runs the unit in place: the mix is copied to `scratch` as its input, and the unit writes over
// the original. `scratch` needs room for frames * channels floats. A bypassed unit, or one without
// a read callback, leaves the mix as it was.
void RunDSP(DSP* dsp, float* inOut, float* scratch, unsigned frames, int channels)
{
    DSP::State& d = *dsp->GetState();
    if (d.bypass || d.description.read == nullptr)
        return;
    std::memcpy(scratch, inOut, size_t(frames) * size_t(channels) * sizeof(float));
    DSPState dspState{dsp};
    d.description.read(&dspState, scratch, inOut, frames, channels, channels);
}

// ---------------------------------------------------------------------------------------------
KitLock::KitLock(System::State& state) : m_State(state)
{
    // The lock is taken first because the system's context may change until it is held. With it
    // held, the main context becomes current for the AL calls that follow. The mutex is recursive,
    // so functions that use a KitLock can call each other.
    m_State.lock.lock();
    m_Previous = alcGetThreadContext();
    if (m_State.context != nullptr && m_Previous != m_State.context)
        alcSetThreadContext(m_State.context);
}

KitLock::~KitLock()
{
    // The context is read again, not remembered. After init it has just come into being, and the
    // thread gets back what it had before; after close it is null, and nothing is set.
    if (m_State.context != nullptr && m_Previous != m_State.context)
        alcSetThreadContext(m_Previous);
    m_State.lock.unlock();
}

// Returns a slot to its free state: source stopped and emptied, stream buffers deleted, fields
// reset. Calling it for a slot that is already free does nothing.
void FinishVoice(System::State& state, Voice& voice)
{
    if (!voice.active)
        return;
    if (state.context != nullptr && voice.source != 0)
    {
        ContextScope voiceContext(VoiceContext(state, voice));
        alSourceStop(voice.source);
        // Detaches the buffers, which AL requires before they can be deleted.
        alSourcei(voice.source, AL_BUFFER, 0);
        if (!voice.streamBuffers.empty())
            alDeleteBuffers(ALsizei(voice.streamBuffers.size()), voice.streamBuffers.data());
        if (voice.submix != nullptr)
        {
            // A free voice's source is on the main device.
            alDeleteSources(1, &voice.source);
            voice.source = 0;
        }
    }
    // The source on the submix device is gone, so the slot gets a new one on the main device,
    // where the next sound will start.
    if (voice.submix != nullptr && state.context != nullptr)
    {
        ContextScope mainContext(state.context);
        alGenSources(1, &voice.source);
    }
    voice.submix = nullptr;
    voice.streamBuffers.clear();
    // The higher generation makes channel handles for the old playback stop matching in FindVoice.
    // If the count wraps to 0 it becomes 1.
    const uint32_t generation = voice.generation + 1;
    const ALuint source = voice.source;
    voice = Voice{};
    voice.generation = generation == 0 ? 1 : generation;
    // The source is the one thing besides the generation that outlives the reset.
    voice.source = source;
}

// A channel handle is an index and a generation, so a handle to a finished voice finds nothing
// even if its slot plays again. The result holds while the lock does, since the mixer may finish
// the voice afterwards.
Voice* FindVoice(System* system, uint32_t index, uint32_t generation)
{
    System::State& state = *system->GetState();
    if (index >= state.voices.size())
        return nullptr;
    Voice& voice = state.voices[index];
    return voice.active && voice.generation == generation ? &voice : nullptr;
}

const char* FMOD_ErrorString(Result result);

Result Debug_SetLevel(unsigned level)
{
    gDebugLevel = level;
    return kOK;
}

// Makes the object with its default settings. The device, voices and mixer thread come with init,
// after the setters that must run before it.
Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = new System();
    return kOK;
}

namespace
{
// Systems alive, so that process exit can stop their mixer threads before the AL library's own
// clean-up runs (which a mixer still rendering would crash into). Objects stay as they are.
std::mutex s_LiveLock;
std::vector<System*> s_Live;

void StopMixersAtExit()
{
    std::lock_guard<std::mutex> guard(s_LiveLock);
    for (System* system : s_Live)
    {
        System::State& state = *system->GetState();
        {
            // Held just long enough to set the flag and wake the threads. The mixer needs this
            // lock to leave its loop, so joining inside this block would hang.
            std::lock_guard<std::recursive_mutex> stateGuard(state.lock);
            state.stopping = true;
            state.wake.notify_all();
            state.done.notify_all();
        }
        if (state.thread.joinable())
            state.thread.join();
    }
}
} // namespace

void PrepareOpenALEnvironment()
{
    // Only the loopback device is used: OpenAL Soft needs none of its playback back ends (the
    // output is ours), so it starts none (no sound-server connection or thread of its own).
    // A setting the user made stays.
    setenv("ALSOFT_DRIVERS", "null", 0);
}

System::System() : m_State(new State())
{
    PrepareOpenALEnvironment();
    // A function's static is set up once per process, so the handler is registered once however
    // many systems are made.
    static const bool registered = std::atexit(&StopMixersAtExit) == 0;
    (void)registered;
    std::lock_guard<std::mutex> guard(s_LiveLock);
    s_Live.push_back(this);
}

// Closes first, while the state still exists and the system is still listed, so that an exit in
// between can still find its thread.
System::~System()
{
    close();
    {
        std::lock_guard<std::mutex> guard(s_LiveLock);
        s_Live.erase(std::remove(s_Live.begin(), s_Live.end(), this), s_Live.end());
    }
    delete m_State;
}

Result System::release()
{
    delete this;
    return kOK;
}

Result System::close()
{
    {
        KitLock lock(*m_State);
        if (!m_State->initialised)
            return kOK;
        // Set under the lock, which the block then gives up: the mixer has to take it to see the
        // flag, and a join with the lock held would wait for ever.
        m_State->stopping = true;
        m_State->wake.notify_all();
    }
    if (m_State->thread.joinable())
        m_State->thread.join();
    KitLock lock(*m_State);
    DestroyReverbMix(*m_State);
    // Empties each source and brings those on submix devices back to the main one, so the loop
    // below can delete them in one context.
    for (Voice& voice : m_State->voices)
        FinishVoice(*m_State, voice);
    for (Voice& voice : m_State->voices)
        if (voice.source != 0)
            alDeleteSources(1, &voice.source);
    m_State->voices.clear();
    // Objects the caller did not release go with the system.
    while (!m_State->sounds.empty())
        m_State->sounds.back()->release();
    while (!m_State->dsps.empty())
        m_State->dsps.back()->release();
    while (!m_State->groups.empty())
        m_State->groups.back()->release();
    while (!m_State->reverbs.empty())
        m_State->reverbs.back()->release();
    DestroySubmixes(*m_State);
    alcSetThreadContext(m_State->context);
    m_State->master = nullptr;
    m_State->output.reset();
    // The context must not be current when it is destroyed, and the device is closed last.
    alcSetThreadContext(nullptr);
    alcDestroyContext(m_State->context);
    alcCloseDevice(m_State->device);
    m_State->context = nullptr;
    m_State->device = nullptr;
    // Back to the state before init, with the settings kept, so init can be called again.
    m_State->initialised = false;
    m_State->stopping = false;
    m_State->clock = 0;
    m_State->requestedFrames = 0;
    return kOK;
}

Result System::setOutput(int outputType)
{
    KitLock lock(*m_State);
    if (m_State->initialised)
        return kErrInitialization;
    if (outputType != kOutputAutoDetect && outputType != kOutputNoSound && outputType != kOutputWavWriter)
        return kErrInvalidParam;
    m_State->outputType = outputType;
    return kOK;
}

Result System::getOutput(int* outputType)
{
    if (outputType == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *outputType = m_State->outputType;
    return kOK;
}

Result System::setOutputFile(const char* path)
{
    KitLock lock(*m_State);
    if (m_State->initialised || path == nullptr || *path == '\0')
        return m_State->initialised ? kErrInitialization : kErrInvalidParam;
    m_State->outputFile = path;
    return kOK;
}

// Fixed before init, because the mixer thread chooses its pace by it.
Result System::setManualClock(bool manual)
{
    KitLock lock(*m_State);
    if (m_State->initialised)
        return kErrInitialization;
    m_State->manualClock = manual;
    return kOK;
}

// Asks the mixer thread for this many frames and returns when they are mixed or the system stops.
// It takes the plain lock, not a KitLock, because it makes no AL calls and has to let go of the
// lock while it waits.
Result System::mixFrames(unsigned frames)
{
    std::unique_lock<std::recursive_mutex> guard(m_State->lock);
    if (!m_State->initialised || !m_State->manualClock)
        return kErrInitialization;
    if (m_State->stopping)
        return kErrInitialization;
    // Added, not assigned, so requests from several threads add up. Each caller then waits until
    // the common count reaches zero.
    m_State->requestedFrames += frames;
    m_State->wake.notify_all();
    // The mixer usually has a block done sooner than it could be woken from a sleep: watch the
    // request with the lock free first, then sleep on it.
    guard.unlock();
    auto mixed = [this] { return m_State->requestedFrames.load(std::memory_order_acquire) == 0 || m_State->stopping.load(); };
    if (SpinUntil(mixed, kCallerWatch))
        return kOK;
    guard.lock();
    // The condition is tested before sleeping, so a mixer that finished just after the watch is
    // not missed.
    m_State->done.wait(guard, mixed);
    return kOK;
}

// Outputs that use no audio device count as one driver, so a list of drivers is not empty for
// them.
Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *count = m_State->outputType == kOutputAutoDetect ? SDLDriverCount() : 1;
    return kOK;
}

Result System::getDriver(int* driver)
{
    if (driver == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *driver = m_State->driver;
    return kOK;
}

Result System::setDriver(int driver)
{
    KitLock lock(*m_State);
    int count = 0;
    getNumDrivers(&count);
    // Driver 0 is accepted even if no device is found. getNumDrivers takes the lock a second time,
    // which the recursive mutex permits.
    if (driver < 0 || driver >= std::max(count, 1))
        return kErrInvalidParam;
    m_State->driver = driver;
    return kOK;
}

// The rate limits are fixed and match what setSoftwareFormat accepts. Only the speaker mode
// depends on the device; outputs without one report 8 channels, which is 7.1.
Result System::getDriverCaps(int driver, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
    KitLock lock(*m_State);
    if (driver < 0)
        return kErrInvalidParam;
    const int channels = m_State->outputType == kOutputAutoDetect ? SDLDriverChannels(driver) : 8;
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 192000;
    if (speakerMode != nullptr)
        *speakerMode = SpeakerModeOfChannels(channels);
    return kOK;
}

// The sample format is checked but not kept, as the mix is made in floats whatever is asked. A
// channel count of 0 or less leaves the speaker mode as it was, and 0 input channels leave that
// limit alone.
Result System::setSoftwareFormat(int sampleRate, int format, int numOutputChannels, int maxInputChannels)
{
    KitLock lock(*m_State);
    if (m_State->initialised)
        return kErrInitialization;
    if (sampleRate < 8000 || sampleRate > 192000 || maxInputChannels < 0 || maxInputChannels > 16 || (format != kFormatNone && format != kFormatPCMFloat && format != kFormatPCM16))
        return kErrInvalidParam;
    m_State->sampleRate = sampleRate;
    if (maxInputChannels > 0)
        m_State->maxInputChannels = maxInputChannels;
    if (numOutputChannels > 0)
        m_State->speakerMode = SpeakerModeOfChannels(numOutputChannels);
    return kOK;
}

Result System::getSoftwareFormat(int* sampleRate, int* format, int* numOutputChannels, int* maxInputChannels)
{
    KitLock lock(*m_State);
    if (sampleRate != nullptr)
        *sampleRate = m_State->sampleRate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    // Derived from the speaker mode, so a request for 3 channels reads back as 4.
    if (numOutputChannels != nullptr)
        *numOutputChannels = ChannelsOfSpeakerMode(m_State->speakerMode);
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_State->maxInputChannels;
    return kOK;
}

// The block length sets the mixer's step: 1024 frames at 48000 Hz are about 21.3 ms, and
// parameters of playing voices take effect at that pace.
Result System::setDSPBufferSize(unsigned bufferLength, int numBuffers)
{
    KitLock lock(*m_State);
    if (m_State->initialised)
        return kErrInitialization;
    if (bufferLength < 64 || bufferLength > 16384 || numBuffers < 2 || numBuffers > 16)
        return kErrInvalidParam;
    m_State->blockFrames = bufferLength;
    m_State->numBuffers = numBuffers;
    return kOK;
}

Result System::getDSPBufferSize(unsigned* bufferLength, int* numBuffers)
{
    KitLock lock(*m_State);
    if (bufferLength != nullptr)
        *bufferLength = m_State->blockFrames;
    if (numBuffers != nullptr)
        *numBuffers = m_State->numBuffers;
    return kOK;
}

Result System::setSpeakerMode(int speakerMode)
{
    KitLock lock(*m_State);
    if (m_State->initialised)
        return kErrInitialization;
    if (speakerMode < kSpeakerModeMono || speakerMode > kSpeakerModeSystem)
        return kErrInvalidParam;
    m_State->speakerMode = speakerMode;
    return kOK;
}

Result System::getSpeakerMode(int* speakerMode)
{
    if (speakerMode == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *speakerMode = m_State->speakerMode;
    return kOK;
}

Result System::setCallback(SystemCallback callback)
{
    KitLock lock(*m_State);
    m_State->systemCallback = callback;
    return kOK;
}

// The callback runs on the thread that mixes, with the lock held. Raising sharedParams makes
// PrepareVoices work out the 3D voices again, so those that lose their callback get AL's own
// rolloff.
Result System::set3DRolloffCallback(RolloffCallback callback)
{
    KitLock lock(*m_State);
    m_State->rolloffCallback = callback;
    ++m_State->sharedParams;
    return kOK;
}

Result System::setStreamBufferSize(unsigned size, unsigned unit)
{
    KitLock lock(*m_State);
    if (size == 0 || (unit != kTimeUnitMs && unit != kTimeUnitPCM && unit != kTimeUnitPCMBytes))
        return kErrInvalidParam;
    m_State->streamBufferSize = size;
    m_State->streamBufferUnit = unit;
    return kOK;
}

Result System::getStreamBufferSize(unsigned* size, unsigned* unit)
{
    KitLock lock(*m_State);
    if (size != nullptr)
        *size = m_State->streamBufferSize;
    if (unit != nullptr)
        *unit = m_State->streamBufferUnit;
    return kOK;
}

// Builds the output, the loopback device with its context, one source per voice, the master group
// and at last the mixer thread. A failure undoes the steps before it, so init can be tried again
// with other settings.
Result System::init(int maxChannels, unsigned, void* platformData)
{
    KitLock lock(*m_State);
    State& s = *m_State;
    if (s.initialised)
        return kErrInitialization;
    if (maxChannels <= 0 || maxChannels > 4093)
        return kErrInvalidParam;
    s.exclusive = platformData != nullptr && *static_cast<bool*>(platformData);
    s.outputChannels = ChannelsOfSpeakerMode(s.speakerMode);
    // The output first: without it nothing else is made.
    if (s.outputType == kOutputAutoDetect)
    {
        Result result = kOK;
        s.output = MakeSDLOutput(s.driver, s.outputChannels, s.sampleRate, result);
        if (result != kOK)
            return result;
    }
    else if (s.outputType == kOutputWavWriter)
    {
        s.output = MakeWavOutput(s.outputFile.c_str(), s.outputChannels, s.sampleRate);
        if (!s.output)
            return kErrOutputInit;
    }
    // A loopback device plays nothing by itself: it renders when alcRenderSamplesSOFT is called,
    // and so the mixer decides the pace.
    s.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (s.device == nullptr)
    {
        s.output.reset();
        return kErrOutputInit;
    }
    // Indexed by channel count. ChannelsOfSpeakerMode gives 1, 2, 4, 6 or 8, so the zero entries
    // are not reached.
    static const ALCint kChannelFormats[] = {0, ALC_MONO_SOFT, ALC_STEREO_SOFT, 0, ALC_QUAD_SOFT, 0, ALC_5POINT1_SOFT, 0, ALC_7POINT1_SOFT};
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, kChannelFormats[s.outputChannels], ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, s.sampleRate, ALC_MONO_SOURCES, maxChannels, ALC_STEREO_SOURCES, maxChannels, 0};
    s.context = alcIsRenderFormatSupportedSOFT(s.device, s.sampleRate, attributes[1], ALC_FLOAT_SOFT) ? alcCreateContext(s.device, attributes) : nullptr;
    // Kept with the closing zero, as OpenDevice passes the list on unchanged for each submix.
    s.contextAttributes.assign(std::begin(attributes), std::end(attributes));
    if (s.context == nullptr)
    {
        alcCloseDevice(s.device);
        s.device = nullptr;
        s.output.reset();
        return kErrOutputInit;
    }
    // The KitLock above found no context to set, so it is made current here. Its destructor gives
    // the thread its former one back.
    alcSetThreadContext(s.context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    s.efx = alcIsExtensionPresent(s.device, "ALC_EXT_EFX") == ALC_TRUE;
    s.voices.assign(size_t(maxChannels), Voice{});
    for (Voice& voice : s.voices)
        alGenSources(1, &voice.source);
    // One check covers the sources of the whole loop, because AL keeps an error until it is read.
    if (alGetError() != AL_NO_ERROR)
    {
        for (Voice& voice : s.voices)
            if (voice.source != 0)
                alDeleteSources(1, &voice.source);
        s.voices.clear();
        alcSetThreadContext(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        s.output.reset();
        return kErrMemory;
    }
    ChannelGroup* master = new ChannelGroup(new ChannelGroup::State());
    master->GetState()->system = this;
    master->GetState()->name = "FMOD master group";
    // The master is in the list of groups as well, so close releases it with the others, and
    // UpdateSubmixes has to skip it by name.
    s.groups.push_back(master);
    s.master = master;
    s.clock = 0;
    s.routingChanged = true;
    s.initialised = true;
    s.stopping = false;
    s.lastDriverCount = s.outputType == kOutputAutoDetect ? SDLDriverCount() : 1;
    // Started last. The new thread waits for the lock that this call still holds, so it finds the
    // state complete.
    s.thread = std::thread(&MixerThread, this);
    return kOK;
}

// Mixing does not depend on this call. It compares the number of audio devices with the last one
// seen and reports a change to the callback.
Result System::update()
{
    KitLock lock(*m_State);
    if (!m_State->initialised)
        return kErrInitialization;
    if (m_State->outputType == kOutputAutoDetect && m_State->systemCallback != nullptr)
    {
        const int count = SDLDriverCount();
        if (count != m_State->lastDriverCount)
        {
            // Stored before the callback runs, so that a call of update from inside it does not
            // report the same change again.
            m_State->lastDriverCount = count;
            m_State->systemCallback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
        }
    }
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // Written with negations so that a NaN, which fails every comparison, is refused too.
    if (!(distanceFactor > 0.0f) || !(dopplerScale >= 0.0f) || !(rolloffScale >= 0.0f))
        return kErrInvalidParam;
    KitLock lock(*m_State);
    m_State->dopplerScale = dopplerScale;
    m_State->distanceFactor = distanceFactor;
    m_State->rolloffScale = rolloffScale;
    // The rolloff and the distance factor reach the voices through this count; the Doppler scale
    // goes straight to the contexts.
    ++m_State->sharedParams;
    ApplyListenerToContexts(*m_State);
    return kOK;
}

// There is one listener, number 0. A null vector keeps its former value.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    State& s = *m_State;
    if (position != nullptr)
        s.listenerPosition = *position;
    if (velocity != nullptr)
        s.listenerVelocity = *velocity;
    if (forward != nullptr)
        s.listenerForward = *forward;
    if (up != nullptr)
        s.listenerUp = *up;
    // sharedParams stays as it is: AL applies the new listener to its sources by itself, and
    // voices with a rolloff callback are worked out in each block anyway.
    ApplyListenerToContexts(s);
    return kOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *group = m_State->master;
    // Before init there is no master, so the caller gets null together with an error.
    return m_State->master != nullptr ? kOK : kErrInitialization;
}

// Splits the 64-bit frame count in two: 4294967396, which is 2^32 + 100, gives high 1 and low 100.
Result System::getDSPClock(unsigned* high, unsigned* low)
{
    KitLock lock(*m_State);
    const uint64_t clock = ClockNow(*m_State);
    if (high != nullptr)
        *high = unsigned(clock >> 32);
    if (low != nullptr)
        *low = unsigned(clock);
    return kOK;
}

// Mixes on the calling thread, block by block, with a shorter last one. As MixBlock gives up the
// lock while it renders, the caller must hold state.lock once and the voices may have changed on
// return.
void MixFrames(System* system, uint64_t frames)
{
    System::State& state = *system->GetState();
    while (frames > 0)
    {
        const unsigned block = unsigned(std::min<uint64_t>(frames, state.blockFrames));
        MixBlock(system, state, block);
        frames -= block;
    }
}
} // namespace FMOD
