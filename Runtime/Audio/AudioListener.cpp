/*
 * Feeds the kit's listener from a component's Transform and hangs the filters of its GameObject on
 * the master group. AddToManager records the starting position, joins the manager's list and
 * connects the filters. From then on the manager calls AudioUpdate and AudioFixedUpdate, and the
 * one that fits m_VelocityUpdateMode goes on to UpdateAttributes. m_LastPosition carries the
 * position from one update to the next, and the velocity is measured from it.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/BuiltinAudioFilter.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>

namespace
{
void ListenerDidAddComponentMessage(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// Vectors too short to have a direction, and lengths that are NaN or infinite, become zero; (0, 0,
// 2) becomes (0, 0, 1).
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f && std::isfinite(length) ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

bool IsFiniteListenerVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    // Also unlinks when there is no manager, so no list keeps the node of a destroyed listener.
    m_Node.RemoveFromList();
}

void AudioListener::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(AudioBehaviour), "AudioListener", sizeof(AudioListener), &ProduceObject<AudioListener>, false);
}

void AudioListener::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnDidAddComponent, &ListenerDidAddComponentMessage, ClassID(Component));
}

void AudioListener::AddToManager()
{
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        // Seeds the last position, so the first velocity is not measured from the origin: a
        // listener enabled at x = 100 that has not moved gets 0.
        const Vector3f p = transform->GetPosition();
        if (IsFiniteListenerVector(p))
            m_LastPosition = p;
    }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::AudioUpdate()
{
    // The mode is chosen once and kept, so a Rigidbody added to the hierarchy later does not
    // change it.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        UpdateAttributes();
}

void AudioListener::AudioFixedUpdate()
{
    // Whichever hook runs first decides the mode; the test below then lets only one of the two
    // hooks do the work.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f p = transform->GetPosition();
    // A position that is not finite reaches no kit listener and is not kept.
    if (!IsFiniteListenerVector(p))
        return;
    // Moving 0.5 units with an inverse delta time of 50 gives 25 units per second. An infinite or
    // NaN result is replaced by zero below, while the position is still handed over.
    Vector3f velocity = (p - m_LastPosition) * GetTimeManager().GetInvDeltaTime();
    if (!IsFiniteListenerVector(velocity))
        velocity = Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    manager->UpdateListenerAttributes(p, velocity, forward, up);
    m_LastPosition = p;
}

void AudioListener::ApplyFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (gameObject == nullptr || manager == nullptr || manager->GetMasterGroup() == nullptr)
        return;
    const AudioManager::ScriptHooks& hooks = AudioManager::GetScriptHooks();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (BuiltinAudioFilter* filter = AsBuiltinAudioFilter(component))
            dsp = filter->GetOrCreateDSP();
        else if (component != nullptr && component->GetClassID() == ClassID(MonoBehaviour) && hooks.scriptFilterDSP != nullptr)
            dsp = hooks.scriptFilterDSP(*component, true);
        if (dsp == nullptr)
            continue;
        // Taking the DSP out first lets this method run again after a component is added without
        // connecting a filter twice. A failure is logged and the DSP is still added.
        const int removed = dsp->remove();
        if (removed != FMOD::kOK)
            ErrorString(std::string("FMOD failed to remove a filter from the DSP network: ") + FMOD::FMOD_ErrorString(removed));
        manager->GetMasterGroup()->addDSP(dsp);
    }
}

void AudioListener::ReleaseFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Only built-in filters are handled here; CloseFMOD lets script filters go through the
    // cleanupFilters hook.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (BuiltinAudioFilter* filter = AsBuiltinAudioFilter(gameObject->GetComponentPtrAtIndex(i)))
            filter->ReleaseDSP();
}
