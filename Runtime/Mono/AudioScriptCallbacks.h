#pragma once
// Scripts in the audio mix: a script with "OnAudioFilterRead" becomes a DSP unit of the audio kit
// whose samples pass through managed code (AudioCustomFilter), and clips made by scripts read
// their samples from managed readers (the clip binding's callbacks). Both run on the kit's
// threads: they attach the thread to the managed runtime for the call and hand the samples over
// in two managed float arrays kept pinned for the kit's whole life (ScriptFloatBuffers), whose
// length field is set to each request's count in place, so a callback allocates nothing.
#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class MonoBehaviour;
class AudioSource;

// Attaches a kit thread to the domain for one callback: 0 on the main thread (nothing to do) and
// when no attach slot is free (the caller then must not run managed code), else a handle that
// DetachScriptingThread takes back. Nests per thread.
int AttachScriptingThreadIfNeeded(MonoDomain* domain);
void DetachScriptingThread(int handle);
// True when the calling thread may run managed code in the domain now: the main thread, or one
// that `handle` attached.
inline bool MayRunScripts(int handle, bool mainThread) { return mainThread || handle != 0; }

// The two sample arrays: one for clip readers, one for filters. Requests larger than an array's
// capacity are served by the callers in pieces of at most the capacity. Each array has its lock:
// two callbacks never use one array at the same time.
class ScriptFloatBuffers
{
public:
    // Makes both arrays of "System"."Single" in the current domain, pinned. False (logged) when
    // the runtime refuses one; nothing is kept then.
    bool Init(unsigned pcmCapacity, unsigned filterCapacity);
    void Release();
    ~ScriptFloatBuffers() { Release(); }

    unsigned GetPCMCapacity() const { return m_PCM.capacity; }
    unsigned GetFilterCapacity() const { return m_Filter.capacity; }
    // The array with its length set to count (at most the capacity); null without arrays.
    MonoArray* GetPCMArray(unsigned count) { return Resized(m_PCM, count); }
    MonoArray* GetFilterArray(unsigned count) { return Resized(m_Filter, count); }
    std::mutex& PCMLock() { return m_PCM.lock; }
    std::mutex& FilterLock() { return m_Filter.lock; }

private:
    struct Pinned
    {
        MonoArray* array = nullptr;
        uint32_t handle = 0;
        unsigned capacity = 0;
        std::mutex lock;
    };
    static bool Make(Pinned& pinned, unsigned capacity);
    static void Free(Pinned& pinned);
    static MonoArray* Resized(Pinned& pinned, unsigned count);

    Pinned m_PCM;
    Pinned m_Filter;
};

// The buffers of the running kit system; null before its set-up and after its shutdown.
ScriptFloatBuffers* GetScriptFloatBuffers();

// A script behaviour's filter in the kit's mix: its DSP unit calls the behaviour's
// "OnAudioFilterRead" (float[] data, int channels) on the mixer thread. Owned by its
// MonoBehaviour (MonoBehaviour::GetAudioCustomFilterDSP makes it). The DSP is bypassed while the
// behaviour is disabled. Made, enabled and destroyed on the main thread.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    // Cleanup.
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    FMOD::DSP* GetDSP() const { return m_DSP; }
    FMOD::DSP* GetOrCreateDSP();
    // Makes the DSP when there is none (a failure logs the kit's text), bypassed; takes the
    // calling thread's domain.
    void Init();
    // Stops the source that plays this filter as its sound, then releases the DSP (a failure
    // logs the kit's text).
    void Cleanup();
    // The source that plays this filter as its sound (no clip), or null.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    // The behaviour was enabled or disabled: the DSP's bypass follows.
    void SetEnabled(bool enabled);
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_relaxed); }
    MonoBehaviour& GetBehaviour() const { return m_Behaviour; }

    // The DSP's read callback: a disabled behaviour leaves the output as it is; otherwise the
    // input goes through the script, in pieces of the filter array's capacity. An exception is
    // logged against the behaviour and leaves that piece's output as it is. Always 0.
    static FMOD::Result ReadCallback(FMOD::DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

    // Every live filter: releases the DSPs before the kit closes; makes them again after a
    // reload, bypassed where the behaviour is disabled.
    static void CleanupAll();
    static void ReloadAll();

private:
    MonoBehaviour& m_Behaviour;
    FMOD::DSP* m_DSP = nullptr;
    MonoDomain* m_Domain = nullptr;
    std::atomic<bool> m_InCallback {false};
    std::atomic<bool> m_Enabled {false};
    AudioSource* m_PlayingSource = nullptr;
};

// Connects the audio manager's script hooks to this layer (and makes the buffers when the kit is
// already set up); null hooks again on removal.
void InstallAudioScriptCallbacks();
void RemoveAudioScriptCallbacks();
