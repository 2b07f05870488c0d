#pragma once
// The audio kit the engine drives: a system that mixes channels of sounds through channel groups
// and DSP units on a mixer thread of its own, and hands the mix to an output (an SDL2 device, a
// WAV file, or nothing). Every operation returns a result code, 0 for success (FMOD_ErrorString
// gives its text). Behind it: OpenAL Soft on a loopback device renders each block, libsndfile
// decodes sampled formats and libopenmpt tracker modules.
//
// Threads: every operation may be called from any thread (one recursive lock per system). The
// mixer thread calls the rolloff callback, DSP read callbacks and, for streams, the PCM read
// callbacks; a sound that is not a stream calls its PCM read callback on the creating thread,
// during creation. Callbacks may call back into the kit.
#include <cstdint>

namespace FMOD
{
using Result = int;

// Result codes (the texts are in FMOD_ErrorString).
enum : Result
{
    kOK = 0,
    kErrBadFile = 19,          // the data is not what its header says
    kErrCannotSeek = 20,       // a seek was refused
    kErrEndOfFile = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,           // unsupported file or audio format
    kErrInitialization = 27,   // the system is not initialised, or initialised twice
    kErrInvalidHandle = 36,    // a channel that has finished, or no object
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,         // the data has not arrived yet
    kErrOutputInit = 60,       // the output could not be opened
    kErrUnsupported = 69,      // the operation is not available here
};

// Mode bits of sounds and channels.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeAccurateTime = 0x4000,
    kModeMPEGSearch = 0x8000,
    kModeUnicode = 0x1000000,
    kModeIgnoreTags = 0x2000000,
    kMode3DCustomRolloff = 0x4000000,
    kModeOpenMemoryPoint = 0x10000000,
};

// Sound types (the kit's numbering of the ones the engine names).
enum : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeUser = 19,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
    kSoundTypeAudioQueue = 24,
};

// Sample formats: signed little-endian integer PCM of 8, 16, 24, 32 bits, and 32-bit float.
enum : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

// Output types. 0 picks the SDL2 device; 2 mixes into nothing; 3 writes the mix to a WAV file.
enum : int
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 2,
    kOutputWavWriter = 3,
};

// Units of lengths and positions.
enum : unsigned
{
    kTimeUnitMs = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
};

// Speaker modes (1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1, 7 the system's own).
enum : int
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeSystem = 7,
};

// System callback types.
enum : int
{
    kSystemCallbackDeviceListChanged = 0,
};

class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;
class Channel;

const char* FMOD_ErrorString(Result result);

using SystemCallback = Result (*)(System* system, int type, void* data1, void* data2);
// The gain a 3D channel plays at for its distance to the listener (custom rolloff sounds).
using RolloffCallback = float (*)(Channel channel, float distance);
// PCM callbacks of a user sound: fill `length` bytes of data in the sound's format.
using PCMReadCallback = Result (*)(Sound* sound, void* data, unsigned length);
using PCMSetPositionCallback = Result (*)(Sound* sound, int subsound, unsigned position, unsigned unit);
// File callbacks: open answers a size and a handle; read answers the bytes read in *bytesRead.
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned position, void* userData);

// The most memory a sound decoded whole at creation (a sample, compressed or not) may take, all
// its copies counted: its native samples, the float copy made for the mixer and the mixer's own.
// A sample whose declared length needs more is refused at once with kErrMemory, and one whose
// length is not known is refused once its decoded samples reach it. Longer audio plays as a
// stream.
constexpr uint64_t kMaximumDecodedSampleBytes = uint64_t(256) << 20;

// What createSound is told beyond the name or data; fields left 0 are not used.
struct CreateSoundInfo
{
    unsigned length = 0;            // bytes of data in memory, of the file window, or of a user sound
    unsigned fileOffset = 0;        // where the file window starts
    int numChannels = 0;            // user, raw and callback-fed sounds
    int defaultFrequency = 0;
    int format = kFormatNone;
    unsigned decodeBufferSize = 0;  // frames a stream decodes at a time
    int suggestedSoundType = kSoundTypeUnknown;
    PCMReadCallback pcmReadCallback = nullptr;
    PCMSetPositionCallback pcmSetPositionCallback = nullptr;
    FileOpenCallback userOpen = nullptr;
    FileCloseCallback userClose = nullptr;
    FileReadCallback userRead = nullptr;
    FileSeekCallback userSeek = nullptr;
    void* userData = nullptr;       // the sound's user data, and the file callbacks'
    int audioQueuePolicy = 0;       // hardware decoder preference (no such decoder here)
};

// A DSP unit's read callback: `length` frames of `inChannels` interleaved floats in, the same
// count of `outChannels` floats out (the kit passes inChannels == outChannels).
struct DSPState
{
    DSP* instance;
};
using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

struct DSPDescription
{
    char name[32] = {};
    int channels = 0;               // 0: the mix's channel count
    DSPReadCallback read = nullptr;
    void* userData = nullptr;
};

struct Vector
{
    float x = 0, y = 0, z = 0;
};

// The I3DL2 reverb model, 20 four-byte values in the kit's order. Levels in millibels (0 is
// unity, -10000 silence), times in seconds, diffusion and density in percent; environment -1
// turns the reverb off.
struct ReverbProperties
{
    int instance = 0;
    int environment = -1;
    float environmentDiffusion = 1.0f;
    int room = -10000;
    int roomHF = -10000;
    int roomLF = 0;
    float decayTime = 1.0f;
    float decayHFRatio = 1.0f;
    float decayLFRatio = 1.0f;
    int reflections = -2602;
    float reflectionsDelay = 0.007f;
    int reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float diffusion = 0.0f;
    float density = 0.0f;
    unsigned flags = 0x33F;
};
static_assert(sizeof(ReverbProperties) == 80);

// Creates a system (not initialised). *system is null on failure.
Result System_Create(System** system);
// Process-wide debug level of the kit (kept; nothing logs).
Result Debug_SetLevel(unsigned level);
// Process-wide: whether the auto-detected output looks for an SDL2 audio device (the default).
// Off, it finds no driver without starting SDL's audio (SDL's start-up also takes over SIGINT
// and SIGTERM for its event queue): for a process that mixes into nothing or a WAV file, such as
// the player without a display. Set before the systems are made.
void SetDeviceOutputAvailable(bool available);
// Sets what the kit's mixing library reads from the process environment when it starts (no
// playback back ends: the output is the kit's own); a setting the user made stays. A system's
// construction does it too; a program whose other threads may read the environment meanwhile
// calls it before it starts them, since setenv beside another thread's getenv is unsafe.
void PrepareProcessEnvironment();

// A channel: a voice playing one sound or DSP, known by its slot and the slot's generation; once
// the voice finishes or is stolen every operation answers kErrInvalidHandle. Copy freely.
class Channel
{
public:
    Channel() = default;
    bool IsNull() const { return m_System == nullptr; }
    explicit operator bool() const { return m_System != nullptr; }
    bool operator==(const Channel& other) const = default;

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    // Starts (or ends, with endClock) the channel at a DSP clock value, in output samples.
    Result setDelay(unsigned startHigh, unsigned startLow, unsigned endHigh = 0, unsigned endLow = 0);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setPosition(unsigned position, unsigned unit);
    Result getPosition(unsigned* position, unsigned unit);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DSpread(float angle);
    Result set3DPanLevel(float level);
    Result set3DDopplerLevel(float level);
    Result isPlaying(bool* playing);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setUserData(void* data);
    Result getUserData(void** data);

private:
    friend class System;
    Channel(System* system, uint32_t index, uint32_t generation) : m_System(system), m_Index(index), m_Generation(generation) {}
    System* m_System = nullptr;
    uint32_t m_Index = 0;
    uint32_t m_Generation = 0;
};

class System
{
public:
    Result release();
    Result close();

    Result setOutput(int outputType);
    Result getOutput(int* outputType);
    // The file the WAV writer writes (before init).
    Result setOutputFile(const char* path);
    // Manual clock (before init): the mix advances only by mixFrames, never by itself.
    Result setManualClock(bool manual);
    // Mixes `frames` output samples on the mixer thread and returns when they are done.
    Result mixFrames(unsigned frames);

    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int driver, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    Result setSoftwareFormat(int sampleRate, int format, int numOutputChannels, int maxInputChannels);
    Result getSoftwareFormat(int* sampleRate, int* format, int* numOutputChannels, int* maxInputChannels);
    Result setDSPBufferSize(unsigned bufferLength, int numBuffers);
    Result getDSPBufferSize(unsigned* bufferLength, int* numBuffers);
    Result setSpeakerMode(int speakerMode);
    Result getSpeakerMode(int* speakerMode);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result setStreamBufferSize(unsigned size, unsigned unit);
    Result getStreamBufferSize(unsigned* size, unsigned* unit);
    // platformData: a bool* "silence other audio" (the output's exclusive-use hint), or null.
    Result init(int maxChannels, unsigned flags, void* platformData);
    // Finishes voices that ended and answers the device-list callback; call once per frame.
    Result update();
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up);

    Result createSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound);
    Result createStream(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound)
    {
        return createSound(nameOrData, mode | kModeCreateStream, info, sound);
    }
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createReverb(Reverb** reverb);
    // Plays on a free channel (a finished one, else the one of lowest priority is stolen).
    Result playSound(Sound* sound, bool paused, Channel* channel);
    Result playDSP(DSP* dsp, bool paused, Channel* channel);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result getDSPClock(unsigned* high, unsigned* low);

    // Internal (the layer's own files): the state behind the handles.
    struct State;
    State* GetState() const { return m_State; }
    Channel MakeChannel(uint32_t index, uint32_t generation) { return Channel(this, index, generation); }

private:
    friend Result System_Create(System** system);
    System();
    ~System();
    State* m_State;
};

class Sound
{
public:
    Result release();
    // Up to two regions: [offset, offset+length) and, past the end, the rest from the start.
    Result lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getLength(unsigned* length, unsigned unit);
    Result getFormat(int* type, int* format, int* channels, int* bits);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setUserData(void* data);
    Result getUserData(void** data);
    Result getMemoryUsed(unsigned* bytes);

    struct State;
    State* GetState() const { return m_State; }

private:
    friend class System;
    explicit Sound(State* state) : m_State(state) {}
    ~Sound() = default;
    State* m_State;
};

class ChannelGroup
{
public:
    Result release();
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group);
    Result addDSP(DSP* dsp);

    struct State;
    State* GetState() const { return m_State; }

private:
    friend class System;
    explicit ChannelGroup(State* state) : m_State(state) {}
    ~ChannelGroup() = default;
    State* m_State;
};

class DSP
{
public:
    Result release();
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setUserData(void* data);
    Result getUserData(void** data);

    struct State;
    State* GetState() const { return m_State; }

private:
    friend class System;
    explicit DSP(State* state) : m_State(state) {}
    ~DSP() = default;
    State* m_State;
};

class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);

    struct State;
    State* GetState() const { return m_State; }

private:
    friend class System;
    explicit Reverb(State* state) : m_State(state) {}
    ~Reverb() = default;
    State* m_State;
};
} // namespace FMOD
