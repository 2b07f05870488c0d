#pragma once
// AudioReverbZone (class 167, a Behaviour): a sphere around its GameObject in which the kit
// applies reverb, chosen from 27 presets (0 off, 1..26 rooms and places) or, for any larger
// preset number, given field by field. While enabled on an active GameObject it is in the audio
// manager's zone list, holds a kit reverb and follows its Transform every frame. It has no
// stored form: zones are made in code. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

#include "Platform/FMOD/AudioKit.h"

class AudioReverbZone;

class AudioReverbZone : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(AudioReverbZone);
    static constexpr int kPresetCount = 27;

    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    // Releases the reverb and leaves the list.
    ~AudioReverbZone() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes and activates the reverb when there is none, then UpdateReverb.
    void Init();
    // The reverb at the Transform with the zone's distances and its properties.
    void UpdateReverb();
    void Cleanup();
    // The manager's per-frame hook.
    void AudioUpdate() { UpdateReverb(); }
    // A preset row for 0..26, else the zone's own values (environment -1, flags 0x33F).
    FMOD::ReverbProperties GetReverbProperties(int preset) const;
    static const FMOD::ReverbProperties& GetPreset(int preset);

    FMOD::Reverb* GetReverb() const { return m_Reverb; }
    ListElement& ListNode() { return m_Node; }
    static AudioReverbZone* FromListNode(ListElement& node);

    // Non-finite values are refused (the stored value stays); the maximum stays at least the
    // minimum.
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    int GetReverbPreset() const { return m_ReverbPreset; }

    // The custom properties (used when the preset is 27 or more).
    struct Custom
    {
        int room = -1000;              // millibels
        int roomHF = -100;
        int roomLF = 0;
        float decayTime = 1.49f;       // seconds
        float decayHFRatio = 0.83f;
        int reflections = -2602;       // millibels
        float reflectionsDelay = 0.007f;
        int reverb = 200;              // millibels
        float reverbDelay = 0.011f;
        float hfReference = 5000.0f;   // Hz
        float lfReference = 250.0f;    // Hz
        float roomRolloffFactor = 0.0f;   // kept, not used
        float diffusion = 100.0f;      // percent
        float density = 100.0f;        // percent
    };
    Custom& GetCustom() { return m_Custom; }

private:
    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    Custom m_Custom;
    FMOD::Reverb* m_Reverb = nullptr;
    struct Node : ListElement
    {
        AudioReverbZone* owner = nullptr;
    } m_Node;
};
