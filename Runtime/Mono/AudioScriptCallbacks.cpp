/*
 * Runs script audio filters inside the FMOD mix and owns the pinned float arrays they work on. The
 * audio manager drives it through the installed hooks: they create the buffers, rebuild or release
 * the DSPs, and tie a source to a filter. On each mix the kit calls the read callback, which finds
 * its filter through the DSP's user data, attaches the thread, copies input into the shared array,
 * invokes the script and copies the result out. Filters register themselves in a main-thread list
 * that the reload and cleanup hooks walk.
 */
#include "Runtime/Mono/AudioScriptCallbacks.h"

#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
ScriptFloatBuffers* s_Buffers = nullptr;
// Every live filter (main thread).
std::vector<AudioCustomFilter*> s_Filters;

// A managed array's length field: the machine word just before its elements (the runtime's array
// header is the object header, the bounds pointer, then the length).
uintptr_t& LengthField(MonoArray* array)
{
    // Index -1 steps back one machine word from the first element, which is 8 bytes on a 64-bit
    // build.
    return reinterpret_cast<uintptr_t*>(ScriptingArrayElements(array, sizeof(float)))[-1];
}

void CreateBuffers(unsigned pcmCapacity, unsigned filterCapacity)
{
    delete s_Buffers;
    s_Buffers = new ScriptFloatBuffers();
    // A failed set-up ends as null rather than as an empty object, so users of the buffers have a
    // single state to test.
    if (!s_Buffers->Init(pcmCapacity, filterCapacity))
    {
        delete s_Buffers;
        s_Buffers = nullptr;
    }
}

void DestroyBuffers()
{
    delete s_Buffers;
    s_Buffers = nullptr;
}
} // namespace

// ---- Threads --------------------------------------------------------------------------------

int AttachScriptingThreadIfNeeded(MonoDomain* domain)
{
    // A null domain also gives 0, and off the main thread MayRunScripts then refuses managed code.
    if (ThreadIdentity::IsMainThread() || domain == nullptr)
        return 0;
    return AttachCurrentThreadToScripting(domain);
}

void DetachScriptingThread(int handle)
{
    if (handle != 0)
        DetachCurrentThreadFromScripting();
}

// ---- Buffers --------------------------------------------------------------------------------

bool ScriptFloatBuffers::Make(Pinned& pinned, unsigned capacity)
{
    // A capacity of zero counts as a failure, which makes the whole Init fail.
    MonoArray* array = capacity != 0 ? ScriptingArrayNew(mono_get_single_class(), static_cast<int>(capacity)) : nullptr;
    // The length is written in place for every request: the field must be where it is read.
    if (array == nullptr || LengthField(array) != capacity || static_cast<unsigned>(ScriptingArrayLength(array)) != capacity)
        return false;
    pinned.array = array;
    // The 1 asks for a pinned handle: it keeps the array alive and at a fixed address, which the
    // raw sample pointers and the in-place length writes depend on.
    pinned.handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), 1);
    pinned.capacity = capacity;
    return true;
}

void ScriptFloatBuffers::Free(Pinned& pinned)
{
    if (pinned.array != nullptr)
    {
        // The array gets its allocated length back before the collector may reclaim it, as the
        // last request may have left it shorter.
        LengthField(pinned.array) = pinned.capacity;
        mono_gchandle_free(pinned.handle);
    }
    pinned.array = nullptr;
    pinned.handle = 0;
    pinned.capacity = 0;
}

bool ScriptFloatBuffers::Init(unsigned pcmCapacity, unsigned filterCapacity)
{
    Release();
    if (!Make(m_PCM, pcmCapacity) || !Make(m_Filter, filterCapacity))
    {
        ErrorString(FormatString("Could not make the script audio buffers (%u and %u floats)", pcmCapacity, filterCapacity));
        Release();
        return false;
    }
    return true;
}

void ScriptFloatBuffers::Release()
{
    Free(m_PCM);
    Free(m_Filter);
}

MonoArray* ScriptFloatBuffers::Resized(Pinned& pinned, unsigned count)
{
    if (pinned.array == nullptr)
        return nullptr;
    // With a capacity of 4096, a request for 5000 gives an array of length 4096, so the length
    // never runs past the allocation.
    LengthField(pinned.array) = std::min(count, pinned.capacity);
    return pinned.array;
}

ScriptFloatBuffers* GetScriptFloatBuffers()
{
    return s_Buffers;
}

// ---- Filters --------------------------------------------------------------------------------

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour) : m_Behaviour(behaviour)
{
    // Registered before Init, so a filter whose DSP could not be made yet is still found by
    // ReloadAll.
    s_Filters.push_back(this);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
    s_Filters.erase(std::remove(s_Filters.begin(), s_Filters.end(), this), s_Filters.end());
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Init()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
        // Without a running kit this is no error: m_DSP stays null and a later GetOrCreateDSP or
        // ReloadAll tries again.
        if (system != nullptr)
        {
            FMOD::DSPDescription description;
            description.read = &AudioCustomFilter::ReadCallback;
            // ReadCallback and SetFilterPlayingSource get from the DSP back to this object through
            // this pointer, so the DSP must be released before the filter goes away.
            description.userData = this;
            const FMOD::Result result = system->createDSP(&description, &m_DSP);
            if (result != FMOD::kOK)
            {
                ErrorString(FormatString("Could not create the script filter of %s: %s", m_Behaviour.GetName(), FMOD::FMOD_ErrorString(result)));
                m_DSP = nullptr;
            }
            else
                m_DSP->setBypass(true);
        }
    }
    // Taken even when the DSP already exists, so a reload picks up the domain that is current
    // then.
    m_Domain = mono_domain_get();
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP != nullptr)
    {
        if (AudioSource* source = m_PlayingSource)
        {
            // Cleared before Stop, so code that Stop reaches no longer sees this source as playing
            // the filter.
            m_PlayingSource = nullptr;
            source->Stop();
        }
        const FMOD::Result result = m_DSP->release();
        if (result != FMOD::kOK)
            ErrorString(FormatString("Could not release the script filter of %s: %s", m_Behaviour.GetName(), FMOD::FMOD_ErrorString(result)));
        m_DSP = nullptr;
    }
}

void AudioCustomFilter::SetEnabled(bool enabled)
{
    m_Enabled.store(enabled, std::memory_order_relaxed);
    if (m_DSP != nullptr)
        m_DSP->setBypass(!enabled);
}

FMOD::Result AudioCustomFilter::ReadCallback(FMOD::DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&userData) != FMOD::kOK || userData == nullptr)
        return FMOD::kOK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(userData);
    // The channel test also protects the division below from a zero divisor.
    if (!filter.m_Enabled.load(std::memory_order_relaxed) || inChannels <= 0)
        return FMOD::kOK;
    filter.m_InCallback.store(true, std::memory_order_relaxed);
    const bool mainThread = ThreadIdentity::IsMainThread();
    const int attached = AttachScriptingThreadIfNeeded(filter.m_Domain);
    MonoBehaviour& behaviour = filter.m_Behaviour;
    ScriptingMethod* method = behaviour.GetCachedMethod(MonoScript::kAudioFilterRead);
    ScriptFloatBuffers* buffers = s_Buffers;
    if (MayRunScripts(attached, mainThread) && method != nullptr && buffers != nullptr && behaviour.GetInstance() != nullptr)
    {
        // Filters share one array, so the lock is held over the whole run of pieces, script calls
        // included.
        std::lock_guard<std::mutex> lock(buffers->FilterLock());
        const unsigned channels = static_cast<unsigned>(inChannels);
        // Rounding down keeps a frame's channels together: 4096 floats with 6 channels give 682
        // frames, so a block of 1024 frames runs as 682 and then 342.
        const unsigned framesPerPiece = buffers->GetFilterCapacity() / channels;
        // More channels than the array holds gives zero frames per piece, and the second condition
        // then skips a loop that could not advance.
        for (unsigned frame = 0; frame < length && framesPerPiece != 0;)
        {
            const unsigned frames = std::min(framesPerPiece, length - frame);
            const size_t first = size_t(frame) * channels, count = size_t(frames) * channels;
            MonoArray* array = buffers->GetFilterArray(static_cast<unsigned>(count));
            float* samples = static_cast<float*>(ScriptingArrayElements(array, sizeof(float)));
            std::memcpy(samples, in + first, count * sizeof(float));
            ScriptingInvocation invocation(method);
            invocation.object = behaviour.GetInstance();
            invocation.objectInstanceIDContextForException = &behaviour;
            invocation.arguments.AddObject(reinterpret_cast<MonoObject*>(array));
            invocation.arguments.AddInt(inChannels);
            MonoException* exception = nullptr;
            invocation.InvokeChecked(&exception);
            // The script edits the array in place, so its samples reach the output only after a
            // call that did not throw.
            if (exception == nullptr)
                std::memcpy(out + first, samples, count * sizeof(float));
            frame += frames;
        }
    }
    DetachScriptingThread(attached);
    filter.m_InCallback.store(false, std::memory_order_relaxed);
    return FMOD::kOK;
}

void AudioCustomFilter::CleanupAll()
{
    for (AudioCustomFilter* filter : s_Filters)
        filter->Cleanup();
}

void AudioCustomFilter::ReloadAll()
{
    for (AudioCustomFilter* filter : s_Filters)
    {
        filter->Init();
        // Init leaves a new DSP bypassed, so the behaviour's present state has to be applied
        // afterwards.
        filter->SetEnabled(filter->m_Behaviour.GetEnabled() && filter->m_Behaviour.IsAddedToManager());
    }
}

// ---- Hooks ----------------------------------------------------------------------------------

namespace
{
FMOD::DSP* ScriptFilterDSP(Component& component, bool create)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    // Without create this only looks, and makes neither a filter nor a DSP.
    if (create)
        return behaviour.GetAudioCustomFilterDSP();
    AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

bool SetFilterPlayingSource(FMOD::DSP* dsp, AudioSource* source)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD::kOK || userData == nullptr)
        return false;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    // The address is compared with the live filters before it is used, because a DSP's user data
    // need not belong to a filter of this layer.
    if (std::find(s_Filters.begin(), s_Filters.end(), filter) == s_Filters.end())
        return false;
    filter->SetPlayingSource(source);
    return true;
}

void CleanupScriptFilter(Component& component)
{
    if (AudioCustomFilter* filter = static_cast<MonoBehaviour&>(component).GetAudioCustomFilter())
        filter->Cleanup();
}
} // namespace

void InstallAudioScriptCallbacks()
{
    AudioManager::ScriptHooks hooks;
    hooks.createFloatBuffers = &CreateBuffers;
    hooks.destroyFloatBuffers = &DestroyBuffers;
    hooks.cleanupFilters = &AudioCustomFilter::CleanupAll;
    hooks.reloadFilters = &AudioCustomFilter::ReloadAll;
    hooks.scriptFilterDSP = &ScriptFilterDSP;
    hooks.setFilterPlayingSource = &SetFilterPlayingSource;
    hooks.cleanupScriptFilter = &CleanupScriptFilter;
    AudioManager::SetScriptHooks(hooks);
    // A kit set up before the runtime started gets its buffers now.
    AudioManager* manager = GetAudioManagerPtr();
    // Existing buffers are kept, since CreateBuffers would delete them first; a PCM capacity of
    // zero could only make Init fail.
    if (manager != nullptr && manager->GetFMODSystem() != nullptr && s_Buffers == nullptr && manager->GetScriptPCMCapacity() != 0)
        CreateBuffers(manager->GetScriptPCMCapacity(), manager->GetScriptFilterCapacity());
}

void RemoveAudioScriptCallbacks()
{
    // The hooks go first, so the manager cannot ask for new buffers after these are destroyed.
    AudioManager::SetScriptHooks(AudioManager::ScriptHooks());
    DestroyBuffers();
}
