using MirelEngine;

namespace Game.Foundation
{
    // One named clip of the game's resources, played as a one-shot on the audio source of the
    // game behaviour's object.
    public class SoundEntry
    {
        public string name;
        // Null when the resource is missing.
        public AudioClip clip;
        // Tick count (ms) of the last play; 0 before the first.
        public long lastPlayTime;

        // A resource of that name that is not an audio clip fails the cast (InvalidCastException).
        public SoundEntry(string name)
        {
            this.name = name;
            clip = (AudioClip)Resources.Load(name);
        }

        // A missing clip plays nothing (the engine ignores a null clip); the time is recorded
        // all the same.
        public void Play()
        {
            ScriptHost.Instance.audio.PlayOneShot(clip);
            lastPlayTime = ArrayUtil.TickCount();
        }
    }
}
