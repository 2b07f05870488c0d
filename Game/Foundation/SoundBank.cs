using System.Collections;
using Game.Areas;
using MirelEngine;

namespace Game.Foundation
{
    // The game's sound effects and music tracks by id, played on the game behaviour's audio
    // source. The controller's per-frame update runs the fades that MusicFadeOut and MusicFadeIn
    // ask for.
    public static class SoundBank
    {
        // The 48 ids of the table: 0-11, 30-54, 56, 70-73 (effects) and 80-85 (music). Each
        // entry's resource is ResourcePrefix + the decimal id.
        public static readonly int[] Ids = {
            0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
            30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
            56, 70, 71, 72, 73,
            80, 81, 82, 83, 84, 85
        };
        public const string ResourcePrefix = "Sounds/";
        // The music tracks whose last-play times StopMusic resets, in its order.
        static readonly int[] MusicIds = { 80, 82, 84, 83, 81, 85 };

        // Boxed int32 id -> SoundEntry; null on a device without sound.
        public static Hashtable Sounds;
        public static bool MusicFadeOut;
        public static bool MusicFadeIn;

        // Fills the table on a sound-capable device; elsewhere the table stays absent.
        public static void Init()
        {
            if (!ScriptHost.NewerDevice)
                return;
            Sounds = new Hashtable();
            foreach (int id in Ids)
                Sounds[id] = new SoundEntry(ResourcePrefix + id);
        }

        // The effect once on the host's source, starting the fade-in.
        public static void PlayEffect(int id)
        {
            if (!MayPlay())
                return;
            MusicFadeIn = true;
            SoundEntry entry = Find(id);
            if (entry != null)
                entry.Play();
        }

        // The track from silence: the host's volume drops to 0, the music stops, the track
        // plays and the fade-in raises the volume again.
        public static void PlayMusic(int id)
        {
            if (!MayPlay())
                return;
            MusicFadeIn = true;
            HostAudio().volume = 0f;
            SoundEntry entry = Find(id);
            StopMusic();
            if (entry != null)
                entry.Play();
        }

        // Stops the host's source and forgets when the tracks last played.
        public static void StopMusic()
        {
            if (!ScriptHost.NewerDevice)
                return;
            HostAudio().Stop();
            if (Sounds == null)
                return;
            foreach (int id in MusicIds)
            {
                SoundEntry entry = (SoundEntry)Sounds[id];
                if (entry != null)
                    entry.lastPlayTime = 0;
            }
        }

        // The host source's volume, 0.0 to 1.0 (the options screen calls it).
        public static void SetVolume(float volume)
        {
            HostAudio().volume = volume;
        }

        public static void FadeOutMusic()
        {
            MusicFadeOut = true;
        }

        // Tests: the table and the flags as before Init.
        internal static void Reset()
        {
            Sounds = null;
            MusicFadeOut = false;
            MusicFadeIn = false;
        }

        // A sound-capable device, and the options screen's volume not 0 (or no screen yet).
        static bool MayPlay()
        {
            if (!ScriptHost.NewerDevice)
                return false;
            return !NoticeScreen.Exists || NoticeScreen.GetInstance().Volume != 0;
        }

        // An id outside the table is a caller's mistake: logged, nothing plays.
        static SoundEntry Find(int id)
        {
            SoundEntry entry = Sounds != null ? (SoundEntry)Sounds[id] : null;
            if (entry == null)
                Debug.LogWarning("Sound " + id + " is not in the sound table");
            return entry;
        }

        static AudioSource HostAudio()
        {
            return ScriptHost.Instance.audio;
        }
    }
}
