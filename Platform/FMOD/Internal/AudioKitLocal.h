#pragma once
// The audio kit layer's internals: the state behind its handles, the decoders and the outputs.
// Only Platform/FMOD and its tests include this.
#include "Platform/FMOD/AudioKit.h"

#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace FMOD
{
// Bytes of one sample of a format; 0 for an unknown format.
int BytesPerSample(int format);
// Native samples to floats and back (values are clamped to the format's range; NaN writes 0).
void NativeToFloat(int format, const void* in, float* out, size_t samples);
void FloatToNative(int format, const float* in, void* out, size_t samples);

// Where encoded bytes come from: memory, a window of a file, or the caller's file callbacks.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Total bytes; the callbacks' estimate for a callback source.
    virtual uint64_t Size() const = 0;
    // Reads up to size bytes at the current position; answers the count (0 at the end).
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    // A result code the source hit while opening or reading (kErrNotReady, ...), else kOK.
    Result LastError() const { return m_LastError; }

protected:
    Result m_LastError = kOK;
};

std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, size_t size);
// Fails with kErrFileNotFound, or kErrBadFile for a window that does not lie inside the file.
Result MakeFileSource(const char* path, uint64_t offset, uint64_t length, std::unique_ptr<ByteSource>& out);
Result MakeCallbackSource(const char* name, const CreateSoundInfo& info, std::unique_ptr<ByteSource>& out);

// Decodes a sound to interleaved samples, frame by frame.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Reads up to frames frames as floats; answers the frames read (0 at the end).
    virtual size_t ReadFloat(float* out, size_t frames) = 0;
    // Reads up to frames frames in the native format.
    virtual size_t ReadNative(void* out, size_t frames);
    virtual bool Seek(uint64_t frame) = 0;

    int type = kSoundTypeUnknown;
    int format = kFormatPCM16;   // the native format samples are kept in
    int channels = 0;
    int frequency = 0;
    uint64_t frames = 0;         // 0 when not known
};

// Opens a decoder over the bytes: sampled formats through libsndfile, tracker modules through
// libopenmpt (tried first when the suggested type is a tracker type). kErrFormat when neither
// reads the data. Raw data is read with the info's channels, frequency and format.
Result OpenDecoder(std::unique_ptr<ByteSource> source, uint32_t mode, const CreateSoundInfo& info, std::unique_ptr<Decoder>& out);
// A user sound's samples come from its PCM read callback.
std::unique_ptr<Decoder> MakeUserDecoder(Sound* sound, const CreateSoundInfo& info);

// The mix's destination.
class Output
{
public:
    virtual ~Output() = default;
    virtual void Write(const float* interleaved, size_t frames) = 0;
    // Frames written but not yet heard (a device's queue); 0 for outputs that do not pace.
    virtual size_t QueuedFrames() const { return 0; }
};
std::unique_ptr<Output> MakeWavOutput(const char* path, int channels, int sampleRate);
std::unique_ptr<Output> MakeSDLOutput(int driver, int channels, int sampleRate, Result& result);
int SDLDriverCount();
int SDLDriverChannels(int driver);

struct Submix;

struct Sound::State
{
    System* system = nullptr;
    uint32_t mode = 0;
    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    int frequency = 0;
    uint64_t frames = 0;
    bool stream = false;
    std::vector<uint8_t> pcm;             // a sample's samples in the native format
    std::vector<uint8_t> encoded;         // a stream's own copy of its bytes in memory
    ALuint buffer = 0;                    // a sample's samples for the mixer
    std::vector<ALuint> retiredBuffers;   // replaced by unlock while a voice played them
    std::unique_ptr<Decoder> decoder;     // a stream's decoder (one voice at a time)
    void* userData = nullptr;
    unsigned decodeFrames = 4096;
    // A sample's copies on submix devices (AL buffers belong to one device), made on demand;
    // retired ones are still played by a voice and go with the sound.
    std::vector<std::pair<Submix*, ALuint>> submixBuffers;
    std::vector<std::pair<Submix*, ALuint>> retiredSubmixBuffers;
};

struct ChannelGroup::State
{
    System* system = nullptr;
    std::string name;
    float volume = 1.0f;
    ChannelGroup* parent = nullptr;
    std::vector<ChannelGroup*> children;
    std::vector<DSP*> dsps;
};

struct DSP::State
{
    System* system = nullptr;
    DSPDescription description;
    bool bypass = false;
    ChannelGroup* group = nullptr;   // the group it processes, or none
    void* userData = nullptr;
};

struct Reverb::State
{
    System* system = nullptr;
    Vector position;
    float minDistance = 0, maxDistance = 0;
    ReverbProperties properties;
    bool active = true;
};

// A group whose units process its own mix only (every group but the master that has a unit):
// the voices below it (up to the next such group) play on a loopback device of its own, rendered
// with the main one block by block; its mix goes through its units and is added to the mix of
// the next such group above it, or to the final mix.
struct Submix
{
    ChannelGroup* group = nullptr;   // none: free for another group
    ALCdevice* device = nullptr;     // made when a voice first plays below the group
    ALCcontext* context = nullptr;
    std::vector<float> mix;          // this block
    int depth = 0;                   // groups above it
    bool orphaned = false;           // its group was released while this block rendered
};

// The reverb the listener hears: the active reverbs' properties (but those at the room level of
// silence, -10000 mB) weighed by the listener's place
// (1 inside a reverb's minimum distance, falling linearly to 0 at its maximum), as the EAX
// reverb parameters of OpenAL's effects extension (millibels as gains, percent as fractions).
// One effect slot on the main device; every main-device voice sends to it.
struct ReverbMix
{
    float weight = 0.0f;          // the slot's gain: the weights' sum, at most 1
    float density = 1.0f, diffusion = 1.0f, gain = 0.32f, gainHF = 0.89f, gainLF = 1.0f;
    float decayTime = 1.49f, decayHFRatio = 0.83f, decayLFRatio = 1.0f;
    float reflectionsGain = 0.05f, reflectionsDelay = 0.007f, lateReverbGain = 1.26f, lateReverbDelay = 0.011f;
    float modulationTime = 0.25f, modulationDepth = 0.0f, hfReference = 5000.0f, lfReference = 250.0f;
    bool decayHFLimit = true;
    bool operator==(const ReverbMix&) const = default;
};
// The EAX reverb parameters of one set of kit properties.
ReverbMix ReverbMixOf(const ReverbProperties& properties);
// The weight of a reverb at the listener's distance.
float ReverbWeight(const Reverb::State& reverb, const Vector& listener);

// What the mixer last gave a voice's AL source (set again only when it changes).
struct ALSourceParams
{
    float gain = 0, pitch = 0, rolloff = 0, referenceDistance = 0, maxDistance = 0;
    float position[3] = {}, velocity[3] = {}, direction[3] = {};
    float coneInner = 0, coneOuter = 0, coneOuterGain = 0;
    int relative = 0;
};

// One voice: the state behind a Channel while its generation matches.
struct Voice
{
    ALSourceParams applied;
    bool appliedValid = false;
    // A setter changed what its AL source is given since the mixer last worked it out; with
    // appliedShared behind System::State::sharedParams, the mixer works it out again.
    bool paramsChanged = true;
    uint64_t appliedShared = 0;
    bool alLooping = false;      // a looping sample never runs out
    uint32_t generation = 1;
    bool active = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ALuint source = 0;
    ChannelGroup* group = nullptr;
    float volume = 1.0f, frequency = 0.0f, pan = 0.0f;
    bool mute = false, paused = false;
    bool alPlaying = false;      // the mixer started the AL source and has not paused it
    bool reverbSend = false;     // its AL source sends to the reverb slot
    bool streamEnded = false;    // a stream's decoder reached its end
    int priority = 128;
    uint32_t mode = 0;
    void* userData = nullptr;
    Vector position, velocity, coneOrientation{0, 0, 1};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float spread = 0.0f, panLevel = 1.0f, dopplerLevel = 1.0f;
    uint64_t startClock = 0;     // the DSP clock at which it starts
    uint64_t endClock = 0;       // 0: no end
    std::vector<ALuint> streamBuffers;
    Submix* submix = nullptr;    // the device its AL source is on (null: the main one); kept across plays
};

struct System::State
{
    std::recursive_mutex lock;
    // Settings before init.
    int outputType = kOutputAutoDetect;
    std::string outputFile = "mirel-audio.wav";
    bool manualClock = false;
    int driver = 0;
    int sampleRate = 44100;
    int maxInputChannels = 6;
    unsigned blockFrames = 1024;
    int numBuffers = 4;
    int speakerMode = kSpeakerModeStereo;
    unsigned streamBufferSize = 16384;
    unsigned streamBufferUnit = kTimeUnitPCMBytes;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    bool initialised = false;
    bool exclusive = false;

    // 3D.
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector listenerPosition, listenerVelocity, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};

    // The mixer.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int outputChannels = 2;
    std::unique_ptr<Output> output;
    std::vector<Voice> voices;
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<DSP*> dsps;
    std::vector<Sound*> sounds;
    std::vector<Reverb*> reverbs;
    std::vector<std::unique_ptr<Submix>> submixes;
    std::vector<ALCint> contextAttributes;   // of the main context, for the submix devices
    bool efx = false;                 // the main device has the effects extension
    ALuint reverbSlot = 0, reverbEffect = 0;
    ReverbMix reverbApplied;          // what the slot holds (weight 0: nothing)
    uint64_t clock = 0;               // output samples mixed since init
    uint64_t renderingTo = 0;         // while a block renders without the lock: its end, else 0
    std::vector<std::pair<ALCdevice*, float*>> renderTargets;   // of the piece rendering
    // Bumped by what every voice's AL source depends on besides its own settings (group gains
    // and the group tree, the rolloff scale and callback): each voice is worked out again.
    uint64_t sharedParams = 1;
    // Set by what moves voices between devices (groups, their units, a channel's group): the
    // submixes are worked out again before the next block.
    bool routingChanged = true;
    std::vector<Submix*> submixOrder;  // the submixes of a block, deepest first
    std::vector<DSP*> unitsOfBlock;    // the units of a group while they run (they may detach)
    std::vector<ALuint> freeStreamBuffers;
    std::vector<float> mix, scratch, dspIn;

    // The mixer thread.
    std::thread thread;
    std::condition_variable_any wake;
    std::condition_variable_any done;
    // Written under the lock; atomic so that the manual clock's hand-over can watch them
    // without it (the mixer for the next request, the caller for the end of its own).
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> requestedFrames{0};   // manual clock: frames still to mix
    int lastDriverCount = -1;
};

// Locks the system and makes its AL context current on this thread.
class KitLock
{
public:
    explicit KitLock(System::State& state);
    ~KitLock();
    KitLock(const KitLock&) = delete;
    KitLock& operator=(const KitLock&) = delete;

private:
    System::State& m_State;
    ALCcontext* m_Previous;
};

// Makes a context current on this thread for a scope (nothing when it already is or is null).
class ContextScope
{
public:
    explicit ContextScope(ALCcontext* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* m_Previous;
    bool m_Set;
};

// The DSP clock as other threads see it: where what they set now takes effect (the end of a
// block while it renders, else the samples mixed).
inline uint64_t ClockNow(const System::State& state)
{
    return state.renderingTo > state.clock ? state.renderingTo : state.clock;
}

// The context a voice's AL source lives in.
inline ALCcontext* VoiceContext(const System::State& state, const Voice& voice)
{
    return voice.submix != nullptr ? voice.submix->context : state.context;
}
// The submixes of this block: one per group (but the master) with a live unit, voices moved to
// the device of the nearest one above their group (under the lock, mixer thread).
void UpdateSubmixes(System::State& state);
// The buffer of a sample on a voice's device (null submix: the main one); 0 when it cannot be made.
ALuint SampleBufferFor(System::State& state, Sound* sound, Submix* submix);
// Drops a sound's submix copies (retired when a voice still plays one). Under the lock.
void DropSubmixBuffers(System::State& state, Sound* sound, bool releasing);
// The mix a group's output goes into: the nearest submix at or above it, else the final mix.
std::vector<float>& TargetMix(System::State& state, ChannelGroup* group);
// Runs the submixes' units deepest first and adds each into the mix above it.
void FinishSubmixes(System::State& state, unsigned frames);
// Listener, distance model and Doppler factor on every context.
void ApplyListenerToContexts(System::State& state);
void DestroySubmixes(System::State& state);
// Blends the active reverbs for the listener and gives the slot what changed; main-device voices
// send to it (the mixer thread, under the lock, main context current).
void UpdateReverbMix(System::State& state);
void DestroyReverbMix(System::State& state);
// Runs a unit in place over frames of interleaved samples.
void RunDSP(DSP* dsp, float* inOut, float* scratch, unsigned frames, int channels);

// Mixes frames into the output (the mixer thread, under the lock).
void MixFrames(System* system, uint64_t frames);
// Stops a voice and frees its slot (under the lock).
void FinishVoice(System::State& state, Voice& voice);
// The voice behind a channel, or null when it has finished.
Voice* FindVoice(System* system, uint32_t index, uint32_t generation);
} // namespace FMOD
