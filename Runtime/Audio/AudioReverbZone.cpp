#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>

namespace
{
// instance, environment, environment diffusion, room, room HF, room LF, decay time, decay HF
// ratio, decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time,
// modulation depth, HF reference, LF reference, diffusion, density, flags.
const FMOD::ReverbProperties kPresets[AudioReverbZone::kPresetCount] = {
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000, 250, 0, 0, 0x33F},   // off
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},   // generic
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},   // padded cell
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},     // room
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000, 250, 100, 60, 0x3F},   // bathroom
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},  // living room
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},     // stone room
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},     // auditorium
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},      // concert hall
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x1F},       // cave
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},      // arena
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},   // hangar
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},  // carpeted hallway
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},  // hallway
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},    // stone corridor
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F},   // alley
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000, 250, 79, 100, 0x3F}, // forest
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000, 250, 50, 100, 0x3F}, // city
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000, 250, 27, 100, 0x1F},   // mountains
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x3F}, // quarry
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000, 250, 21, 100, 0x3F},  // plain
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x1F},    // parking lot
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000, 250, 80, 60, 0x3F},    // sewer pipe
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000, 250, 100, 100, 0x3F}, // underwater
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x1F},      // drugged
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000, 250, 100, 100, 0x1F}, // dizzy
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000, 250, 100, 100, 0x1F},     // psychotic
};
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Node.owner = this;
}

AudioReverbZone::~AudioReverbZone()
{
    Cleanup();
    m_Node.RemoveFromList();
}

void AudioReverbZone::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "AudioReverbZone", sizeof(AudioReverbZone), &ProduceObject<AudioReverbZone>, false);
}

AudioReverbZone* AudioReverbZone::FromListNode(ListElement& node)
{
    return static_cast<Node&>(node).owner;
}

const FMOD::ReverbProperties& AudioReverbZone::GetPreset(int preset)
{
    return kPresets[preset >= 0 && preset < kPresetCount ? preset : 0];
}

FMOD::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (preset >= 0 && preset < kPresetCount)
        return kPresets[preset];
    FMOD::ReverbProperties p;
    p.instance = 0;
    p.environment = -1;
    p.environmentDiffusion = 1.0f;
    p.room = m_Custom.room;
    p.roomHF = m_Custom.roomHF;
    p.roomLF = m_Custom.roomLF;
    p.decayTime = m_Custom.decayTime;
    p.decayHFRatio = m_Custom.decayHFRatio;
    p.decayLFRatio = 1.0f;
    p.reflections = m_Custom.reflections;
    p.reflectionsDelay = m_Custom.reflectionsDelay;
    p.reverb = m_Custom.reverb;
    p.reverbDelay = m_Custom.reverbDelay;
    p.modulationTime = 0.25f;
    p.modulationDepth = 0.0f;
    p.hfReference = m_Custom.hfReference;
    p.lfReference = m_Custom.lfReference;
    p.diffusion = m_Custom.diffusion;
    p.density = m_Custom.density;
    p.flags = 0x33F;
    return p;
}

void AudioReverbZone::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MinDistance = std::max(distance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MaxDistance = std::max(distance, m_MinDistance);
}

void AudioReverbZone::AddToManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
    Init();
}

void AudioReverbZone::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    Cleanup();
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (m_Reverb == nullptr && system != nullptr)
    {
        const int result = system->createReverb(&m_Reverb);
        if (result != FMOD::kOK)
        {
            ErrorString(std::string("FMOD failed to create a reverb zone: ") + FMOD::FMOD_ErrorString(result));
            m_Reverb = nullptr;
        }
    }
    if (m_Reverb == nullptr)
        return;
    m_Reverb->setActive(true);
    UpdateReverb();
}

void AudioReverbZone::UpdateReverb()
{
    if (m_Reverb == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
    {
        const Vector3f p = transform->GetPosition();
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
        {
            const FMOD::Vector position{p.x, p.y, p.z};
            m_Reverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
        }
    }
    const FMOD::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    m_Reverb->setProperties(&properties);
}

void AudioReverbZone::Cleanup()
{
    if (m_Reverb != nullptr)
        m_Reverb->release();
    m_Reverb = nullptr;
}
