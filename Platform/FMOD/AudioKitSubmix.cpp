// Submixes: a group (other than the master) with a DSP unit processes its own mix only. Its
// voices play on a loopback device of their own, rendered beside the main one in every block;
// the result runs through the group's units and is added to the mix above it. A voice moves
// between devices (a new AL source, the same sample offset) when its group's place changes.
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include <algorithm>
#include <cstring>

namespace FMOD
{
namespace
{
// A 0 here makes SampleBufferFor give up before it touches AL.
ALenum FloatFormatOf(int channels)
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

// Turns the z axis round for the listener. Sources go through the same turn in ToAL, and the two
// must agree, or front and back would swap.
void ToALVector(const Vector& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Compares the pointer with the system's list and does not follow it, so it can be asked about a
// unit that was released a moment ago.
bool IsLive(const System::State& state, DSP* dsp)
{
    return std::find(state.dsps.begin(), state.dsps.end(), dsp) != state.dsps.end();
}

// A bypassed unit still counts: the group keeps its submix while the unit is in its list and
// alive.
bool HasUnit(const System::State& state, const ChannelGroup* group)
{
    for (DSP* dsp : group->GetState()->dsps)
        if (IsLive(state, dsp))
            return true;
    return false;
}

// The nearest group at or above `group` (never the master) with a unit, or null.
ChannelGroup* RootOf(const System::State& state, ChannelGroup* group)
{
    // The bound of 64 ends the walk even if the parents formed a ring.
    for (int depth = 0; group != nullptr && group != state.master && depth < 64; ++depth)
    {
        if (HasUnit(state, group))
            return group;
        group = group->GetState()->parent;
    }
    return nullptr;
}

Submix* SubmixOf(const System::State& state, const ChannelGroup* group)
{
    // Has to come first: idle submixes also have a null group, and one of them would match.
    if (group == nullptr)
        return nullptr;
    for (const std::unique_ptr<Submix>& submix : state.submixes)
        if (submix->group == group)
            return submix.get();
    return nullptr;
}

// A group without a parent has depth 1, its child 2. FinishSubmixes sorts by this number.
int DepthOf(const ChannelGroup* group)
{
    int depth = 0;
    for (; group != nullptr && depth < 64; ++depth)
        group = group->GetState()->parent;
    return depth;
}

// Writes to whichever context is current, so callers set that first. AL keeps these values per
// context, which is why a new submix device needs its own set.
void ApplyListener(System::State& state)
{
    ALfloat p[3], v[3], f[3], u[3];
    ToALVector(state.listenerPosition, p);
    ToALVector(state.listenerVelocity, v);
    ToALVector(state.listenerForward, f);
    ToALVector(state.listenerUp, u);
    // AL takes the orientation as six floats, the forward vector followed by the up vector.
    const ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(state.dopplerScale);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_VELOCITY, v);
    alListenerfv(AL_ORIENTATION, orientation);
}

// Opens the device when a voice first needs it and keeps it for later groups. The main context's
// attributes are used again, so both mixes have the same rate and channel layout and can be added
// sample by sample. A failure leaves the device null, so the next call tries afresh.
bool OpenDevice(System::State& state, Submix& submix)
{
    if (submix.device != nullptr)
        return submix.context != nullptr;
    submix.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (submix.device == nullptr)
        return false;
    submix.context = alcCreateContext(submix.device, state.contextAttributes.data());
    if (submix.context == nullptr)
    {
        alcCloseDevice(submix.device);
        submix.device = nullptr;
        return false;
    }
    ContextScope scope(submix.context);
    ApplyListener(state);
    return true;
}

// The voice's AL source on the target device, at the same sample and in the same state.
void MoveVoice(System::State& state, Voice& voice, Submix* target)
{
    Sound::State* sound = voice.sound != nullptr ? voice.sound->GetState() : nullptr;
    ALint offset = 0, sourceState = AL_INITIAL;
    {
        // The old device's context is needed here, and voice.submix still names the old device at
        // this point.
        ContextScope scope(VoiceContext(state, voice));
        if (sound != nullptr && !sound->stream)
            alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
        alGetSourcei(voice.source, AL_SOURCE_STATE, &sourceState);
        // A stream is excepted because its source also stops when it merely ran dry.
        if (sourceState == AL_STOPPED && voice.alPlaying && !voice.alLooping && (sound == nullptr || !sound->stream))
        {
            // It has ended: it finishes rather than moves.
            FinishVoice(state, voice);
            return;
        }
        // The source is stopped and emptied before the deletes, since AL refuses to delete buffers
        // in use. Sources and buffers belong to one device, so none of them can be carried over.
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        if (!voice.streamBuffers.empty())
            alDeleteBuffers(ALsizei(voice.streamBuffers.size()), voice.streamBuffers.data());
        alDeleteSources(1, &voice.source);
    }
    voice.streamBuffers.clear();
    voice.source = 0;
    // Set before the next ContextScope, so that VoiceContext leads to the new device.
    voice.submix = target;
    // The new source holds AL's defaults. Clearing this makes ApplyParams send the full set, which
    // PrepareVoices does later in the same block.
    voice.appliedValid = false;
    voice.reverbSend = false;
    ContextScope scope(VoiceContext(state, voice));
    alGenSources(1, &voice.source);
    if (sound == nullptr)
        return;
    if (!sound->stream)
    {
        alSourcei(voice.source, AL_BUFFER, ALint(SampleBufferFor(state, voice.sound, target)));
        alSourcei(voice.source, AL_LOOPING, voice.alLooping ? AL_TRUE : AL_FALSE);
        alSourcei(voice.source, AL_SAMPLE_OFFSET, offset);
    }
    else
        voice.streamEnded = false;   // what was queued on the old device is not heard
    // AL pauses a source only while it plays, so a paused voice is started first and then paused.
    if (sourceState == AL_PLAYING || sourceState == AL_PAUSED)
        alSourcePlay(voice.source);
    if (sourceState == AL_PAUSED)
        alSourcePause(voice.source);
}
} // namespace

// Switches the thread's context and remembers the one before, so scopes can be nested. A null
// context, or one already current, changes nothing and leaves nothing to restore.
ContextScope::ContextScope(ALCcontext* context) : m_Previous(alcGetThreadContext()), m_Set(context != nullptr && context != m_Previous)
{
    if (m_Set)
        alcSetThreadContext(context);
}

ContextScope::~ContextScope()
{
    if (m_Set)
        alcSetThreadContext(m_Previous);
}

void UpdateSubmixes(System::State& state)
{
    // The devices voices play on change only with the groups, their units and the channels'
    // groups (a new play starts on the main device in the master group).
    if (!state.routingChanged)
        return;
    // Cleared before the work, because a device that fails to open sets it again further down.
    state.routingChanged = false;
    std::vector<ChannelGroup*> roots;
    for (ChannelGroup* group : state.groups)
        if (group != state.master && HasUnit(state, group))
            roots.push_back(group);
    // Submixes whose group lost its units are freed first, so the next loop can give them, with
    // their open device, to a new root. The objects stay in place, which keeps the voices'
    // pointers to them good until the voices are moved.
    for (std::unique_ptr<Submix>& submix : state.submixes)
        if (std::find(roots.begin(), roots.end(), submix->group) == roots.end())
            submix->group = nullptr;
    for (ChannelGroup* root : roots)
    {
        // A root that has a submix keeps it, so its voices need not change device.
        if (SubmixOf(state, root) != nullptr)
            continue;
        Submix* free = nullptr;
        for (std::unique_ptr<Submix>& submix : state.submixes)
            if (submix->group == nullptr)
            {
                free = submix.get();
                break;
            }
        if (free == nullptr)
        {
            state.submixes.push_back(std::make_unique<Submix>());
            free = state.submixes.back().get();
        }
        free->group = root;
    }
    // Worked out again for every submix in use, since a group may have been given another parent.
    for (std::unique_ptr<Submix>& submix : state.submixes)
        if (submix->group != nullptr)
            submix->depth = DepthOf(submix->group);
    for (Voice& voice : state.voices)
    {
        if (!voice.active || voice.sound == nullptr)
            continue;
        // With units on both a group and its parent, the voice goes to the group's submix; the
        // parent's units reach it when FinishSubmixes adds that mix upwards.
        Submix* target = SubmixOf(state, RootOf(state, voice.group));
        if (target != nullptr && !OpenDevice(state, *target))
        {
            // The voice plays on the main device for now.
            target = nullptr;
            state.routingChanged = true;   // tried again next block
        }
        if (voice.submix != target)
            MoveVoice(state, voice, target);
    }
}

// Gives the sample's buffer on the device in question. AL buffers cannot cross devices, so a
// submix gets a copy of its own, made on first use and kept in submixBuffers until the samples
// change or the sound is released. Returns 0 if no copy can be made.
ALuint SampleBufferFor(System::State& state, Sound* sound, Submix* submix)
{
    Sound::State& s = *sound->GetState();
    if (submix == nullptr)
        return s.buffer;
    for (const auto& [owner, buffer] : s.submixBuffers)
        if (owner == submix)
            return buffer;
    const int bytes = BytesPerSample(s.format);
    if (bytes == 0 || FloatFormatOf(s.channels) == 0)
        return 0;
    const size_t samples = s.pcm.size() / size_t(bytes);
    std::vector<float> floats(samples);
    NativeToFloat(s.format, s.pcm.data(), floats.data(), samples);
    // One silent frame, as in UploadSample, because AL refuses an empty buffer.
    if (floats.empty())
        floats.assign(size_t(s.channels), 0.0f);
    ContextScope scope(submix->context);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, FloatFormatOf(s.channels), floats.data(), ALsizei(floats.size() * sizeof(float)), s.frequency);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    s.submixBuffers.emplace_back(submix, buffer);
    return buffer;
}

// Forgets the copies on submix devices, so that SampleBufferFor makes them anew. A copy that a
// voice plays is set aside until the release. With `releasing` the voices must be finished
// already, because then everything is deleted, including what was set aside.
void DropSubmixBuffers(System::State& state, Sound* sound, bool releasing)
{
    Sound::State& s = *sound->GetState();
    auto deleteOn = [](Submix* submix, ALuint buffer) {
        ContextScope scope(submix->context);
        alDeleteBuffers(1, &buffer);
    };
    for (const auto& [submix, buffer] : s.submixBuffers)
    {
        bool used = false;
        // The device must match too: a voice on another device does not hold this copy.
        for (const Voice& voice : state.voices)
            used = used || (voice.active && voice.sound == sound && voice.submix == submix);
        if (used && !releasing)
            s.retiredSubmixBuffers.emplace_back(submix, buffer);
        else
            deleteOn(submix, buffer);
    }
    s.submixBuffers.clear();
    if (releasing)
    {
        for (const auto& [submix, buffer] : s.retiredSubmixBuffers)
            deleteOn(submix, buffer);
        s.retiredSubmixBuffers.clear();
    }
}

// The master, and groups with no unit at or above them, get the final mix.
std::vector<float>& TargetMix(System::State& state, ChannelGroup* group)
{
    Submix* submix = SubmixOf(state, RootOf(state, group));
    return submix != nullptr ? submix->mix : state.mix;
}

void FinishSubmixes(System::State& state, unsigned frames)
{
    std::vector<Submix*>& order = state.submixOrder;
    order.clear();
    for (std::unique_ptr<Submix>& submix : state.submixes)
    {
        // An orphaned submix was still rendered in this block. It goes into the final mix without
        // units, and the flag is cleared so that this happens once.
        if (submix->orphaned)
        {
            for (size_t i = 0; i < submix->mix.size() && i < state.mix.size(); ++i)
                state.mix[i] += submix->mix[i];
            submix->orphaned = false;
        }
        if (submix->group != nullptr)
            order.push_back(submix.get());
    }
    if (order.empty())
        return;
    // Deepest first: a submix at depth 3 must be added to the one at depth 2 before that one's
    // units run, or they would miss it.
    std::stable_sort(order.begin(), order.end(), [](const Submix* a, const Submix* b) { return a->depth > b->depth; });
    for (Submix* submix : order)
    {
        // A copy: a unit may detach itself while it runs. A unit may also release a group: a
        // submix left without one joins the final mix.
        std::vector<DSP*>& dsps = state.unitsOfBlock;
        dsps.clear();
        if (submix->group != nullptr)
            dsps = submix->group->GetState()->dsps;
        // Checked one at a time, because a unit that ran just before may have released a later one
        // in the copy.
        for (size_t i = 0; i < dsps.size(); ++i)
            if (IsLive(state, dsps[i]))
                RunDSP(dsps[i], submix->mix.data(), state.dspIn.data(), frames, state.outputChannels);
        // Looked up after the units ran, as they may change the groups. The search starts at the
        // parent, because the group itself would lead back to its own mix.
        std::vector<float>& target = submix->group != nullptr ? TargetMix(state, submix->group->GetState()->parent) : state.mix;
        for (size_t i = 0; i < submix->mix.size() && i < target.size(); ++i)
            target[i] += submix->mix[i];
    }
}

void ApplyListenerToContexts(System::State& state)
{
    if (state.context != nullptr)
    {
        ContextScope scope(state.context);
        ApplyListener(state);
    }
    // Idle submixes with an open context are included: when one is used again, OpenDevice returns
    // early and does not set the listener.
    for (std::unique_ptr<Submix>& submix : state.submixes)
        if (submix->context != nullptr)
        {
            ContextScope scope(submix->context);
            ApplyListener(state);
        }
}

// Expects the voices and sounds to be gone, since their sources and buffers live on these devices.
// A context must not be current when it is destroyed, and a device can be closed only after its
// context.
void DestroySubmixes(System::State& state)
{
    for (std::unique_ptr<Submix>& submix : state.submixes)
    {
        if (alcGetThreadContext() == submix->context)
            alcSetThreadContext(nullptr);
        if (submix->context != nullptr)
            alcDestroyContext(submix->context);
        if (submix->device != nullptr)
            alcCloseDevice(submix->device);
    }
    state.submixes.clear();
}
} // namespace FMOD
