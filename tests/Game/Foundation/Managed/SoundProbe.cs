using System.Collections.Generic;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // The game's sounds on the test level's audio object: the sound table, the bank's rules,
    // the entries and the player's slots, with what the host's audio source then sounds.
    public static class SoundProbe
    {
        // The host on the audio object becomes ScriptHost.Instance; every shared sound state
        // starts afresh: no table, no slots, no options screen, a sound-capable device, the
        // host's source silent at volume 1. This thread is the main thread.
        public static void Setup()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            GameObject holder = GameObject.Find(SoundPlayer.AudioObjectName);
            ScriptHost.Instance = (ScriptHost)holder.GetComponent(typeof(SoundHost));
            ScriptHost.NewerDevice = true;
            SoundBank.Reset();
            SoundPlayer.Reset();
            NoticeScreen.Forget();
            ScriptHost.Instance.audio.Stop();
            ScriptHost.Instance.audio.volume = 1f;
        }

        public static int OneShots()
        {
            return EngineProbe.OneShots(ScriptHost.Instance.audio);
        }

        // After Init: the table's ids in ascending order, then for each 1 when its entry's clip
        // loaded under its resource name, and the count of entries.
        public static int[] Table()
        {
            SoundBank.Init();
            List<int> ids = new List<int>();
            foreach (object key in SoundBank.Sounds.Keys)
                ids.Add((int)key);
            ids.Sort();
            List<int> result = new List<int>(ids);
            foreach (int id in ids)
            {
                SoundEntry entry = (SoundEntry)SoundBank.Sounds[id];
                result.Add(entry.clip != null && entry.clip.name == SoundBank.ResourcePrefix + id && entry.name == entry.clip.name ? 1 : 0);
            }
            result.Add(SoundBank.Sounds.Count);
            return result.ToArray();
        }

        public const int OpPlayEffect = 0, OpPlayMusic = 1, OpStopMusic = 2, OpSetVolume = 3, OpFadeOut = 4, OpStopThenPlayMusic = 5;

        // One bank operation on a device (newer or not) with the options screen's volume
        // (-1: no screen). Before it the table is initialised, one one-shot sounds on the host,
        // track 80 last played at tick 123. Afterwards: the host's one-shots, volume x 100, the
        // fade-in and fade-out flags (0/1), 1 when track 80's last play is still 123, 1 when the
        // table exists.
        public static int[] Operate(bool newer, int volume, int op)
        {
            Setup();
            ScriptHost.NewerDevice = newer;
            SoundBank.Init();
            if (volume >= 0)
                NoticeScreen.GetInstance().Volume = volume;
            ScriptHost.Instance.audio.PlayOneShot((AudioClip)Resources.Load("Sounds/3"));
            if (SoundBank.Sounds != null)
                ((SoundEntry)SoundBank.Sounds[80]).lastPlayTime = 123;
            switch (op)
            {
            case OpPlayEffect: SoundBank.PlayEffect(7); break;
            case OpPlayMusic: SoundBank.PlayMusic(80); break;
            case OpStopMusic: SoundBank.StopMusic(); break;
            case OpSetVolume: SoundBank.SetVolume(0.5f); break;
            case OpFadeOut: SoundBank.FadeOutMusic(); break;
            case OpStopThenPlayMusic: SoundBank.StopMusic(); SoundBank.PlayMusic(80); break;
            }
            bool kept = SoundBank.Sounds != null && ((SoundEntry)SoundBank.Sounds[80]).lastPlayTime == 123;
            return new int[] { OneShots(), (int)System.Math.Round(ScriptHost.Instance.audio.volume * 100), SoundBank.MusicFadeIn ? 1 : 0,
                               SoundBank.MusicFadeOut ? 1 : 0, kept ? 1 : 0, SoundBank.Sounds != null ? 1 : 0 };
        }

        // An entry of the resource, played once: 1 when its clip loaded, the one-shots added,
        // 1 when the play recorded a time (it was 0 before).
        public static int[] PlayEntry(string name)
        {
            Setup();
            SoundEntry entry = new SoundEntry(name);
            int before = OneShots();
            long lastBefore = entry.lastPlayTime;
            entry.Play();
            return new int[] { entry.clip != null ? 1 : 0, OneShots() - before, lastBefore == 0 && entry.lastPlayTime != 0 ? 1 : 0 };
        }

        // The audio object's audio sources.
        public static int SourceCount()
        {
            return GameObject.Find(SoundPlayer.AudioObjectName).GetComponents(typeof(AudioSource)).Length;
        }

        public static void Load(string name, int slot) { SoundPlayer.Load(name, slot); }
        public static void Play(float volume, int slot) { SoundPlayer.Play(volume, slot); }
        public static void Stop(int slot) { SoundPlayer.Stop(slot); }

        // A request from a worker thread while this thread pumps: the slot's state afterwards.
        public static int FromWorker(int kind, string name, float volume, int slot)
        {
            Thread worker = new Thread(() => Request(kind, name, volume, slot));
            worker.Start();
            while (!worker.Join(1))
                SoundPlayer.Pump();
            return SoundPlayer.SlotState;
        }

        // A second worker's request while the first's is posted and not yet pumped: the state
        // seen after the refusal, then once the first is pumped.
        public static int[] BusySlot(string name)
        {
            Thread pending = new Thread(() => SoundPlayer.Load(name, 1));
            pending.Start();
            while (SoundPlayer.SlotState == SoundPlayer.Idle)
                Thread.Yield();
            Thread refused = new Thread(() => SoundPlayer.Play(1f, 1));
            refused.Start();
            refused.Join();
            int whileBusy = SoundPlayer.SlotState;
            int oneShots = OneShots();
            while (!pending.Join(1))
                SoundPlayer.Pump();
            return new int[] { whileBusy, oneShots, SoundPlayer.SlotState };
        }

        // A first worker's load into slot 1 is served, and a second worker asks to play slot 1
        // before the first looks again: the one-shots the host's source then sounded, and the
        // slot's state.
        public static int[] ServedInTurn(string name)
        {
            int before = OneShots();
            SlotInterleaving.SecondClaimsBeforeTheFirstLooks(SoundPlayer.Slot, SoundPlayer.Pump, () => SoundPlayer.Load(name, 1),
                                                            () => SoundPlayer.Play(1f, 1), null);
            return new int[] { OneShots() - before, SoundPlayer.SlotState };
        }

        // A worker's request that nobody pumps: the state after its 100 polls (still posted),
        // then after one pump.
        public static int[] Unpumped(string name)
        {
            Thread worker = new Thread(() => SoundPlayer.Load(name, 2));
            worker.Start();
            worker.Join();
            int after = SoundPlayer.SlotState;
            SoundPlayer.Pump();
            return new int[] { after, SoundPlayer.SlotState };
        }

        static void Request(int kind, string name, float volume, int slot)
        {
            switch (kind)
            {
            case SoundPlayer.KindLoad: SoundPlayer.Load(name, slot); break;
            case SoundPlayer.KindPlay: SoundPlayer.Play(volume, slot); break;
            case SoundPlayer.KindStop: SoundPlayer.Stop(slot); break;
            }
        }
    }
}
