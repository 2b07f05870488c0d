#pragma once
// AudioListener (class 81): the ears of the scene. While enabled on an active GameObject it is in
// the audio manager's listener list: it hands its position, velocity and orientation to the
// kit's listener and connects the filters of its GameObject to the master group, so they process
// the whole mix. Stores nothing beyond the Behaviour part. Main thread only.
#include "Runtime/Audio/AudioSource.h"

class AudioListener : public AudioBehaviour
{
public:
    static constexpr int kClassID = ClassID(AudioListener);

    AudioListener(MemLabelId label, ObjectCreationMode mode);
    // Leaves the manager's list.
    ~AudioListener() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // "OnDidAddComponent" connects the filters.
    static void InitializeClass();
    static void CleanupClass() {}

    void AddToManager() override;
    void RemoveFromManager() override;

    // The audio hooks the manager calls: the velocity update mode is decided on the first call;
    // the attributes are handed over per frame in mode 2 and per fixed step in mode 1.
    void AudioUpdate();
    void AudioFixedUpdate();
    // Position, velocity (from the last position and the step's inverse delta time), forward
    // and up to kit listener 0.
    void UpdateAttributes();
    // Every filter DSP of the GameObject onto the master group.
    void ApplyFilters();
    // Built-in filters release their DSPs (kit shutdown).
    void ReleaseFilters();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    AudioListNode<AudioListener>& ListNode() { return m_Node; }

private:
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_VelocityUpdateMode = 0;   // 0 undecided, 1 fixed step, 2 per frame
    AudioListNode<AudioListener> m_Node{this};
};
