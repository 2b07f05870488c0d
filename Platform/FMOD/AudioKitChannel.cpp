// Channels (voices known by slot and generation), channel groups, DSP units, reverbs, and the
// texts of the result codes.
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
// Codes with a text of their own come first. Other values from 1 to 95 share one general text and
// the rest, negative ones included, fall to the last line, so 37 names the invalid parameter, 38
// gives the general text and 96 or -1 gives "Unknown error.". The pointer is a string literal, so
// it stays valid and must not be freed.
const char* FMOD_ErrorString(Result result)
{
    switch (result)
    {
        case kOK: return "No errors.";
        case kErrBadFile: return "Error loading file. ";
        case kErrCannotSeek: return "Couldn't perform seek operation. ";
        case kErrEndOfFile: return "End of file or the end of data was reached. ";
        case kErrFileNotFound: return "File not found. ";
        case kErrFormat: return "Unsupported file or audio format. ";
        case kErrInitialization: return "The audio system is not initialised, or was initialised twice. ";
        case kErrInvalidHandle: return "An invalid object handle was used. ";
        case kErrInvalidParam: return "An invalid parameter was passed to this function. ";
        case kErrMemory: return "Not enough memory or resources. ";
        case kErrNotReady: return "Operation could not be performed because specified sound is not ready. ";
        case kErrOutputInit: return "Error initializing output device. ";
        case kErrUnsupported: return "A command issued was not supported by this object. ";
        default: break;
    }
    if (result > 0 && result <= 95)
        return "The audio kit reported an error. ";
    return "Unknown error.";
}

// ---------------------------------------------------------------------------------------------
// Playing
namespace
{
// A free voice: a finished one, else the least important playing one is stolen.
Voice* TakeVoice(System::State& state, uint32_t& index)
{
    // A larger priority number means a less important voice. The comparison is strict, so among
    // equals the lowest slot is taken: with priorities 128, 200, 200 and no free slot, index ends
    // as 1. Null comes back only when there are no voices at all, and index is then left as it
    // was. The caller must already hold the system's lock.
    Voice* best = nullptr;
    for (uint32_t i = 0; i < state.voices.size(); ++i)
    {
        Voice& voice = state.voices[i];
        if (!voice.active)
        {
            index = i;
            return &voice;
        }
        if (best == nullptr || voice.priority > best->priority)
        {
            best = &voice;
            index = i;
        }
    }
    // The old sound or DSP is ended before the slot is handed over, so the caller fills in a
    // finished voice and handles to the stolen one stop working.
    if (best != nullptr)
        FinishVoice(state, *best);
    return best;
}
} // namespace

// Claims a voice, resets what depends on the sound and returns a handle of slot and generation.
// The AL source is only prepared here, not started. The handle is emptied before the later checks,
// so a caller that ignores the result still holds a null channel after those failures.
Result System::playSound(Sound* sound, bool paused, Channel* channel)
{
    if (channel == nullptr || sound == nullptr)
        return kErrInvalidParam;
    *channel = Channel();
    KitLock lock(*m_State);
    if (!m_State->initialised)
        return kErrInitialization;
    Sound::State& s = *sound->GetState();
    // The decoder belongs to the sound, not to the voice, so two voices would pull frames from the
    // same read position. Any voice still on this stream is therefore finished before the decoder
    // goes back to frame 0.
    if (s.stream)
    {
        // A stream plays on one voice at a time: a new play restarts it.
        for (Voice& voice : m_State->voices)
            if (voice.active && voice.sound == sound)
                FinishVoice(*m_State, voice);
        s.decoder->Seek(0);
    }
    uint32_t index = 0;
    Voice* voice = TakeVoice(*m_State, index);
    if (voice == nullptr)
        return kErrMemory;
    voice->active = true;
    voice->sound = sound;
    voice->paused = paused;
    // Every new voice starts in the master group; a caller that wants another one calls
    // setChannelGroup afterwards, which is easiest while the channel is still paused.
    voice->group = m_State->master;
    voice->mode = s.mode;
    voice->frequency = float(s.frequency);
    // The start clock is the present, so an unpaused voice is due at once. setDelay replaces this
    // value to start it later.
    voice->startClock = ClockNow(*m_State);
    alSourcef(voice->source, AL_SEC_OFFSET, 0.0f);
    // Looping needs the normal bit set and the off bit clear, so a mode with both does not loop.
    // Streams are excluded because AL_LOOPING on a queue of buffers would repeat the queued pieces
    // instead of the whole sound.
    voice->alLooping = !s.stream && (s.mode & kModeLoopNormal) && !(s.mode & kModeLoopOff);
    alSourcei(voice->source, AL_LOOPING, voice->alLooping ? AL_TRUE : AL_FALSE);
    // A sample has its whole audio in one AL buffer, attached here. A stream has no such buffer to
    // attach at this point.
    if (!s.stream)
        alSourcei(voice->source, AL_BUFFER, ALint(s.buffer));
    *channel = MakeChannel(index, voice->generation);
    return kOK;
}

// Follows the same steps as playSound, but the voice gets a DSP and no sound, and its AL source is
// left alone. Channel methods that need a sound test for that null pointer; setPosition, for
// example, answers kErrUnsupported.
Result System::playDSP(DSP* dsp, bool paused, Channel* channel)
{
    if (channel == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    *channel = Channel();
    KitLock lock(*m_State);
    if (!m_State->initialised)
        return kErrInitialization;
    uint32_t index = 0;
    Voice* voice = TakeVoice(*m_State, index);
    if (voice == nullptr)
        return kErrMemory;
    voice->active = true;
    voice->dsp = dsp;
    voice->paused = paused;
    voice->group = m_State->master;
    // There is no sound to take a mode from, so the voice starts as plain 2D.
    voice->mode = kMode2D;
    voice->startClock = ClockNow(*m_State);
    *channel = MakeChannel(index, voice->generation);
    return kOK;
}

// ---------------------------------------------------------------------------------------------
// Channel
#define FMOD_CHANNEL_VOICE()                                                                       \
    if (m_System == nullptr)                                                                       \
        return kErrInvalidHandle;                                                                  \
    KitLock lock(*m_System->GetState());                                                           \
    Voice* voice = FindVoice(m_System, m_Index, m_Generation);                                     \
    if (voice == nullptr)                                                                          \
        return kErrInvalidHandle;                                                                  \
    ContextScope voiceContext(VoiceContext(*m_System->GetState(), *voice));

// A setter of what the mixer gives the voice's AL source: worked out again before the next block.
#define FMOD_CHANNEL_VOICE_CHANGE()                                                                \
    FMOD_CHANNEL_VOICE();                                                                          \
    voice->paramsChanged = true;

// Ends the voice at once. The handle goes stale with it, so a second stop on the same channel
// answers kErrInvalidHandle.
Result Channel::stop()
{
    // The macro declares the lock and the voice pointer in the method's own scope, so the lock is
    // held until the method returns and the slot cannot be reused under the pointer. It returns
    // early for a null or stale handle, so nothing below it runs without a live voice.
    FMOD_CHANNEL_VOICE();
    FinishVoice(*m_System->GetState(), *voice);
    return kOK;
}

Result Channel::setPaused(bool paused)
{
    FMOD_CHANNEL_VOICE();
    voice->paused = paused;
    // Pausing reaches the AL source immediately, while a DSP voice needs only the flag. Clearing
    // alPlaying keeps a second pause from touching the source again and records that it has to be
    // started anew.
    if (paused && voice->alPlaying && voice->sound != nullptr)
    {
        alSourcePause(voice->source);
        voice->alPlaying = false;
    }
    // Unpausing starts the AL source at the next block (or at its start delay).
    return kOK;
}

Result Channel::getPaused(bool* paused)
{
    if (paused == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *paused = voice->paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // NaN has to be caught first because std::clamp would let it through, its comparisons all
    // being false. The old volume then stays and the call still succeeds; 1.5 becomes 1 and -0.2
    // becomes 0.
    voice->volume = std::isnan(volume) ? voice->volume : std::clamp(volume, 0.0f, 1.0f);
    return kOK;
}

Result Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *volume = voice->volume;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // Infinity and NaN are ignored and the call still succeeds. There is no other range check, so
    // any finite rate is stored as given.
    if (std::isfinite(frequency))
        voice->frequency = frequency;
    return kOK;
}

Result Channel::getFrequency(float* frequency)
{
    if (frequency == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *frequency = voice->frequency;
    return kOK;
}

Result Channel::setPan(float pan)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // As with the volume, NaN keeps the old pan; other values are clamped, so 2 becomes 1, the end
    // of the range.
    if (!std::isnan(pan))
        voice->pan = std::clamp(pan, -1.0f, 1.0f);
    return kOK;
}

Result Channel::setDelay(unsigned startHigh, unsigned startLow, unsigned endHigh, unsigned endLow)
{
    FMOD_CHANNEL_VOICE();
    // Each clock arrives as two 32-bit halves: high 1 and low 0 give 4294967296. The cast comes
    // before the shift because shifting a 32-bit value by 32 is undefined. Both clocks are
    // replaced on every call, so giving only a start resets an earlier end to 0.
    voice->startClock = uint64_t(startHigh) << 32 | startLow;
    voice->endClock = uint64_t(endHigh) << 32 | endLow;
    return kOK;
}

Result Channel::setMute(bool mute)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // Kept apart from the volume, so unmuting brings back the level set before, or one set while
    // muted.
    voice->mute = mute;
    return kOK;
}

Result Channel::setPriority(int priority)
{
    FMOD_CHANNEL_VOICE();
    // The range is 0 to 256, both included, and 0 is the most important: TakeVoice steals the
    // voice with the largest number first.
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    voice->priority = priority;
    return kOK;
}

// Turns the position into a frame number, checks it, then moves either the stream's decoder or the
// AL source's offset. A DSP voice has no position to move.
Result Channel::setPosition(unsigned position, unsigned unit)
{
    FMOD_CHANNEL_VOICE();
    if (voice->sound == nullptr)
        return kErrUnsupported;
    Sound::State& s = *voice->sound->GetState();
    uint64_t frame = 0;
    switch (unit)
    {
        case kTimeUnitPCM: frame = position; break;
        // The product is formed in 64 bits because 32 would overflow after about 97 seconds at
        // 44100 Hz. For example, 1500 ms at 44100 Hz is frame 66150.
        case kTimeUnitMs: frame = uint64_t(position) * uint64_t(s.frequency) / 1000; break;
        // Bytes are divided by the size of a frame and rounded down: 16-bit stereo has 4 bytes a
        // frame, so byte 1002 is frame 250. The lower bound of 1 prevents a division by zero when
        // the format has no sample size.
        case kTimeUnitPCMBytes: frame = position / std::max(1u, unsigned(BytesPerSample(s.format) * s.channels)); break;
        default: return kErrInvalidParam;
    }
    // Frames count from 0, so a sound of 1000 frames accepts 999 and refuses 1000. When the frame
    // count is 0 the test is skipped and the position goes on unchecked.
    if (s.frames > 0 && frame >= s.frames)
        return kErrInvalidParam;
    if (s.stream)
    {
        // The order matters: AL refuses to change the buffer of a source that is playing or
        // paused, so it is stopped first. Setting buffer 0 then drops everything queued, or audio
        // from the old position would still be heard after the seek.
        alSourceStop(voice->source);
        alSourcei(voice->source, AL_BUFFER, 0);
        voice->streamEnded = false;
        if (!s.decoder->Seek(frame))
            return kErrCannotSeek;
        // The source was stopped above, so it is marked as not playing and has to be started again
        // with data from the new position.
        voice->alPlaying = false;
        return kOK;
    }
    alSourcei(voice->source, AL_SAMPLE_OFFSET, ALint(frame));
    return kOK;
}

Result Channel::getPosition(unsigned* position, unsigned unit)
{
    if (position == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    ALint offset = 0;
    // AL counts this offset in frames, whatever the channel count, and the units below are worked
    // out from it.
    if (voice->sound != nullptr && !voice->sound->GetState()->stream)
        alGetSourcei(voice->source, AL_SAMPLE_OFFSET, &offset);
    const Sound::State* s = voice->sound != nullptr ? voice->sound->GetState() : nullptr;
    switch (unit)
    {
        case kTimeUnitPCM: *position = unsigned(offset); break;
        // The reverse of setPosition, rounded down: frame 66150 at 44100 Hz is 1500 ms. Without a
        // sound, or with a rate of 0, the answer is 0 and nothing is divided.
        case kTimeUnitMs: *position = s != nullptr && s->frequency > 0 ? unsigned(uint64_t(offset) * 1000 / uint64_t(s->frequency)) : 0; break;
        case kTimeUnitPCMBytes: *position = s != nullptr ? unsigned(offset) * unsigned(BytesPerSample(s->format) * s->channels) : 0; break;
        default: return kErrInvalidParam;
    }
    return kOK;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // A null group means the master group, not "no group". The routing flag is raised as well
    // because the voice now feeds a different mix.
    voice->group = group != nullptr ? group : m_System->GetState()->master;
    m_System->GetState()->routingChanged = true;
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *group = voice->group;
    return kOK;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // Either pointer may be null, which keeps the value set before; position and velocity can so
    // be updated separately.
    if (position != nullptr)
        voice->position = *position;
    if (velocity != nullptr)
        voice->velocity = *velocity;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // The tests are written as negated comparisons so that NaN, for which every comparison is
    // false, is refused too. Equal distances are accepted, and a refused call leaves both old
    // values in place.
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    return kOK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // The angles must satisfy 0 <= inside <= outside <= 360, so 30 and 90 pass while 90 and 30 do
    // not. All three values are checked before any is stored, so the cone is never half changed.
    if (!(insideAngle >= 0.0f && insideAngle <= 360.0f && outsideAngle >= insideAngle && outsideAngle <= 360.0f && outsideVolume >= 0.0f && outsideVolume <= 1.0f))
        return kErrInvalidParam;
    voice->coneInside = insideAngle;
    voice->coneOutside = outsideAngle;
    voice->coneOutsideVolume = outsideVolume;
    return kOK;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    if (orientation == nullptr)
        return kErrInvalidParam;
    voice->coneOrientation = *orientation;
    return kOK;
}

Result Channel::set3DSpread(float angle)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // The negated range test also refuses NaN, as do the two setters below.
    if (!(angle >= 0.0f && angle <= 360.0f))
        return kErrInvalidParam;
    voice->spread = angle;
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    voice->panLevel = level;
    return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    if (!(level >= 0.0f && level <= 5.0f))
        return kErrInvalidParam;
    voice->dopplerLevel = level;
    return kOK;
}

// The answer is set to false before the handle is checked, so a finished channel gives both false
// and kErrInvalidHandle, and callers may look at either. A paused voice, or one waiting for its
// start clock, still counts as playing.
Result Channel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return kErrInvalidParam;
    *playing = false;
    FMOD_CHANNEL_VOICE();
    *playing = true;
    return kOK;
}

// Changes only the voice's own copy of the mode; the sound and its other voices keep theirs. Bits
// other than 2D, 3D and the two loop bits are ignored, and a pair that is not mentioned stays as
// it is.
Result Channel::setMode(uint32_t mode)
{
    FMOD_CHANNEL_VOICE_CHANGE();
    // The two bits exclude each other, so setting one clears the other: a voice at 0xA (2D,
    // looping) given 0x10 becomes 0x12. If both are passed, 3D wins.
    if (mode & kMode3D)
        voice->mode = (voice->mode & ~kMode2D) | kMode3D;
    else if (mode & kMode2D)
        voice->mode = (voice->mode & ~kMode3D) | kMode2D;
    if (mode & (kModeLoopOff | kModeLoopNormal))
    {
        // Off wins when both loop bits are passed, which matches the choice made in playSound.
        voice->mode = (voice->mode & ~(kModeLoopOff | kModeLoopNormal)) | (mode & kModeLoopOff ? kModeLoopOff : kModeLoopNormal);
        // Only a sample loops through its AL source; for a stream, the changed bits in the voice's
        // mode are all that is recorded here.
        if (voice->sound != nullptr && !voice->sound->GetState()->stream)
        {
            voice->alLooping = !(mode & kModeLoopOff);
            alSourcei(voice->source, AL_LOOPING, voice->alLooping ? AL_TRUE : AL_FALSE);
        }
    }
    return kOK;
}

Result Channel::getMode(uint32_t* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *mode = voice->mode;
    return kOK;
}

Result Channel::setUserData(void* data)
{
    FMOD_CHANNEL_VOICE();
    voice->userData = data;
    return kOK;
}

Result Channel::getUserData(void** data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    FMOD_CHANNEL_VOICE();
    *data = voice->userData;
    return kOK;
}

#undef FMOD_CHANNEL_VOICE_CHANGE
#undef FMOD_CHANNEL_VOICE

// ---------------------------------------------------------------------------------------------
// Channel groups
Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *group = nullptr;
    if (!m_State->initialised)
        return kErrInitialization;
    // The group is two objects, the handle and its state, and release deletes both. It is entered
    // in the system's list, and the caller gets a plain pointer that is valid until then.
    ChannelGroup* created = new ChannelGroup(new ChannelGroup::State());
    created->GetState()->system = this;
    created->GetState()->name = name != nullptr ? name : "";
    m_State->groups.push_back(created);
    *group = created;
    return kOK;
}

// First removes every pointer to the group under the lock, then deletes it. Children, DSP units
// and channels survive: children lose their parent, units their group, and channels move to the
// master group. The pointer must not be used after the call.
Result ChannelGroup::release()
{
    System::State& sys = *m_State->system->GetState();
    {
        KitLock lock(sys);
        if (m_State->parent != nullptr)
        {
            auto& siblings = m_State->parent->GetState()->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        }
        for (ChannelGroup* child : m_State->children)
            child->GetState()->parent = nullptr;
        for (DSP* dsp : m_State->dsps)
            dsp->GetState()->group = nullptr;
        for (std::unique_ptr<Submix>& submix : sys.submixes)
            if (submix->group == this)
            {
                // Released while its mix renders: that mix joins the final one (its channels
                // now belong to the master group) and the submix is free from the next block.
                submix->group = nullptr;
                submix->orphaned = sys.renderingTo != 0;
            }
        // This comes before the voices are moved: when the master itself is released, they must
        // receive null and not the pointer about to be deleted.
        if (sys.master == this)
            sys.master = nullptr;
        // Finished voices are included on purpose, so that no slot keeps a pointer to the deleted
        // group.
        for (Voice& voice : sys.voices)
            if (voice.group == this)
                voice.group = sys.master;
        ++sys.sharedParams;
        sys.routingChanged = true;
        sys.groups.erase(std::remove(sys.groups.begin(), sys.groups.end(), this), sys.groups.end());
    }
    delete m_State;
    delete this;
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    System::State& sys = *m_State->system->GetState();
    KitLock lock(sys);
    // NaN leaves the volume alone, and other values are clamped to 0 to 1.
    if (!std::isnan(volume))
        m_State->volume = std::clamp(volume, 0.0f, 1.0f);
    // A counter shared by the system stands in for marking each voice, since one group's volume
    // can affect many voices, including those in groups below it.
    ++sys.sharedParams;
    return kOK;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *volume = m_State->volume;
    return kOK;
}

// Moves the given group under this one. All checks come before the first change, so a refused call
// leaves the tree as it was.
Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    // Walks from this group up to the root looking for the new child. If A is the parent of B,
    // B.addGroup(A) visits B, then A, and is refused; otherwise this kind of upward walk would
    // never end.
    for (ChannelGroup* up = this; up != nullptr; up = up->GetState()->parent)
        if (up == group)
            return kErrInvalidParam;   // would make a cycle
    // A group has one parent at most, so it leaves the old list first. Adding it again to the same
    // parent therefore moves it to the end of the list instead of listing it twice.
    if (ChannelGroup* old = group->GetState()->parent)
    {
        auto& siblings = old->GetState()->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    group->GetState()->parent = this;
    m_State->children.push_back(group);
    ++m_State->system->GetState()->sharedParams;
    m_State->system->GetState()->routingChanged = true;
    return kOK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *group = m_State->parent;
    return kOK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    // Leaving the old group first keeps a unit in one list at most, and adding it again puts it
    // last. remove takes the lock a second time, which works because the lock is recursive.
    dsp->remove();
    dsp->GetState()->group = this;
    m_State->dsps.push_back(dsp);
    m_State->system->GetState()->routingChanged = true;
    return kOK;
}

// ---------------------------------------------------------------------------------------------
// DSP units
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (dsp == nullptr || description == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *dsp = nullptr;
    if (!m_State->initialised)
        return kErrInitialization;
    DSP* created = new DSP(new DSP::State());
    created->GetState()->system = this;
    // The description is copied, so the caller's may go out of scope after the call. The user data
    // also gets a field of its own, which setUserData changes without touching the copy.
    created->GetState()->description = *description;
    created->GetState()->userData = description->userData;
    m_State->dsps.push_back(created);
    *dsp = created;
    return kOK;
}

// Takes the unit out of its group, finishes the voices that play it and removes it from the
// system's list, all under the lock, and only then deletes it. After that neither a group nor a
// voice refers to it.
Result DSP::release()
{
    System::State& sys = *m_State->system->GetState();
    {
        KitLock lock(sys);
        remove();
        for (Voice& voice : sys.voices)
            if (voice.active && voice.dsp == this)
                FinishVoice(sys, voice);
        sys.dsps.erase(std::remove(sys.dsps.begin(), sys.dsps.end(), this), sys.dsps.end());
    }
    delete m_State;
    delete this;
    return kOK;
}

Result DSP::remove()
{
    KitLock lock(*m_State->system->GetState());
    // A unit in no group is not an error: the call succeeds and leaves the routing flag alone.
    // That lets addDSP and release call it without checking first.
    if (ChannelGroup* group = m_State->group)
    {
        auto& list = group->GetState()->dsps;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_State->group = nullptr;
        m_State->system->GetState()->routingChanged = true;
    }
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    KitLock lock(*m_State->system->GetState());
    // The unit keeps its place in the group while bypassed, so the routing flag is not raised.
    m_State->bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *bypass = m_State->bypass;
    return kOK;
}

Result DSP::setUserData(void* data)
{
    KitLock lock(*m_State->system->GetState());
    m_State->userData = data;
    return kOK;
}

Result DSP::getUserData(void** data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *data = m_State->userData;
    return kOK;
}

// ---------------------------------------------------------------------------------------------
// Reverbs: kept with their settings (the mix applies none).
Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State);
    *reverb = nullptr;
    if (!m_State->initialised)
        return kErrInitialization;
    Reverb* created = new Reverb(new Reverb::State());
    created->GetState()->system = this;
    m_State->reverbs.push_back(created);
    *reverb = created;
    return kOK;
}

// No other object refers to a reverb, so leaving the system's list is enough before the handle and
// its state are deleted.
Result Reverb::release()
{
    System::State& sys = *m_State->system->GetState();
    {
        KitLock lock(sys);
        sys.reverbs.erase(std::remove(sys.reverbs.begin(), sys.reverbs.end(), this), sys.reverbs.end());
    }
    delete m_State;
    delete this;
    return kOK;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    // Refuses NaN and a maximum below the minimum before anything is stored. A null position is
    // allowed and keeps the old one while the distances still change.
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    if (position != nullptr)
        m_State->position = *position;
    m_State->minDistance = minDistance;
    m_State->maxDistance = maxDistance;
    return kOK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    // The whole set is copied without range checks, so getProperties returns exactly the values
    // given here.
    m_State->properties = *properties;
    return kOK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *properties = m_State->properties;
    return kOK;
}

Result Reverb::setActive(bool active)
{
    KitLock lock(*m_State->system->GetState());
    m_State->active = active;
    return kOK;
}

Result Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    KitLock lock(*m_State->system->GetState());
    *active = m_State->active;
    return kOK;
}
} // namespace FMOD
