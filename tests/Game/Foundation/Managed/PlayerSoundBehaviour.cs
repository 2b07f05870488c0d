using System.Threading;
using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run, as the game's behaviour: gives its object an audio
    // source, fills the sound table from the player's Data folder, plays effect 7 on frame 3
    // and stops the music on frame 6; each frame from 2 to 7 says how many one-shots the host
    // object's audio source sounds, as the engine counts them ("[sound] frame <frame> one-shots
    // <count> table <entries> clip <1 when effect 7's clip loaded>").
    public class PlayerSoundBehaviour : ScriptHost
    {
        int m_Frame;

        new void Start()
        {
            gameObject.AddComponent("AudioSource");
            Instance = this;
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            MainThreadName = Thread.CurrentThread.Name;
            SoundBank.Init();
        }

        new void Update()
        {
            ++m_Frame;
            if (m_Frame == 3)
                SoundBank.PlayEffect(7);
            if (m_Frame == 6)
                SoundBank.StopMusic();
            if (m_Frame < 2 || m_Frame > 7)
                return;
            SoundEntry entry = SoundBank.Sounds != null ? (SoundEntry)SoundBank.Sounds[7] : null;
            Debug.Log("[sound] frame " + m_Frame + " one-shots " + EngineProbe.OneShots(audio) + " table " +
                      (SoundBank.Sounds != null ? SoundBank.Sounds.Count : 0) + " clip " + (entry != null && entry.clip != null ? 1 : 0));
        }
    }
}
