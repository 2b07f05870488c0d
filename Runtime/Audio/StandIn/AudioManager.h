#pragma once
// Stand-in for what the player uses of the audio system: the audio manager of manager-table
// slot 3, its fixed-step and per-frame updates and the pause of all sources. No audio source
// exists yet; the pause state is kept. The audio area replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"

class AudioManager
{
public:
    void FixedUpdate() {}
    void Update() {}
    // Pauses or resumes every audio source.
    void SetPause(bool pause) { m_Paused = pause; }
    bool IsPaused() const { return m_Paused; }

private:
    bool m_Paused = false;
};

// The audio manager while slot 3 holds one, else null.
inline AudioManager* GetAudioManagerPtr()
{
    static AudioManager manager;
    return FindGameManager(kAudioManagerSlot) != nullptr ? &manager : nullptr;
}
