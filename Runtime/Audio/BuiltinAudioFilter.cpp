/*
 * Gives a filter component one DSP, made on first demand, and ties its bypass flag to the
 * component's state. GetOrCreateDSP makes the DSP, AddToManager and RemoveFromManager flip the
 * flag on a DSP that exists, and the destructor releases it. They share m_DSP, where null means
 * not made yet.
 */
#include "Runtime/Audio/BuiltinAudioFilter.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"

BuiltinAudioFilter::~BuiltinAudioFilter()
{
    ReleaseDSP();
}

void BuiltinAudioFilter::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClass();
    if (Object::GetClassInfo(kClassID) == nullptr)
        Object::RegisterClassInfo(kClassID, ClassID(AudioBehaviour), "BuiltinAudioFilter", sizeof(BuiltinAudioFilter), &ProduceNothing, true);
}

void BuiltinAudioFilter::CreateDSP()
{
    if (m_DSP != nullptr || m_DSPType == kNoDSPType)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    // The kit makes DSPs from a description; a typed DSP is one with no read callback of its
    // own here (the kit's built-in effects are not part of this layer).
    FMOD::DSPDescription description;
    // AddToManager does nothing while m_DSP is null, so a DSP made after it has run must take its
    // bypass flag from the current state here. A failed creation leaves null, and the next call
    // tries again.
    if (manager->ValidateFMODResult(system->createDSP(&description, &m_DSP), "FMOD failed to create a filter: "))
        m_DSP->setBypass(!(GetEnabled() && IsAddedToManager()));
    else
        m_DSP = nullptr;
}

FMOD::DSP* BuiltinAudioFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

void BuiltinAudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    // Null again, so a second release does nothing and GetOrCreateDSP can build a new DSP.
    m_DSP = nullptr;
}

void BuiltinAudioFilter::AddToManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void BuiltinAudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

BuiltinAudioFilter* AsBuiltinAudioFilter(Component* component)
{
    if (component == nullptr || Object::GetClassInfo(ClassID(BuiltinAudioFilter)) == nullptr ||
        !component->IsDerivedFrom(ClassID(BuiltinAudioFilter)))
        return nullptr;
    return static_cast<BuiltinAudioFilter*>(component);
}
