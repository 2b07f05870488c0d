using System;
using System.Threading;
using MirelEngine;

namespace Game.Foundation
{
    // Twenty numbered slots, each a clip that can be loaded, played at a volume and stopped. The
    // audio calls run on the main thread; other threads post one request at a time into the
    // sound slot, which the update hook pumps (Pump).
    public static class SoundPlayer
    {
        // The scene object that carries the audio sources of every slot.
        public const string AudioObjectName = "GameAudio";
        public const int SlotCount = 20;

        // Request slot states: idle, executing, then the request kinds.
        public const int Idle = 0;
        public const int Executing = 1;
        public const int KindLoad = 2;
        public const int KindPlay = 3;
        public const int KindStop = 4;
        // A requester polls every 5 ms, 100 times at most (0.5 s).
        public const int PollCount = 100;
        const int PollMilliseconds = 5;

        static AudioClip[] clips = new AudioClip[SlotCount];
        // Every loaded slot refers to the same scene object, AudioObjectName.
        static GameObject[] sources = new GameObject[SlotCount];

        // The slot, guarded by slotLock: the claim, the pump's take-over and its return to idle,
        // each poll.
        static readonly object slotLock = new object();
        static int slotState;
        static int slotNumber;
        static string slotName;
        static float slotVolume;

        public static int SlotState
        {
            get { lock (slotLock) return slotState; }
        }

        // The clip of the resource into the slot, and an audio source added to the audio object.
        public static void Load(string name, int slot)
        {
            if (!OnMainThread())
            {
                Request(KindLoad, slot, name, 0f, "load of " + name + " into sound slot " + slot);
                return;
            }
            clips[slot] = (AudioClip)Resources.Load(name, typeof(AudioClip));
            GameObject.Find(AudioObjectName).AddComponent("AudioSource");
            sources[slot] = GameObject.Find(AudioObjectName);
        }

        // The slot's clip once, at that volume scale, on the audio object's source.
        public static void Play(float volume, int slot)
        {
            if (!OnMainThread())
            {
                Request(KindPlay, slot, null, volume, "play of sound slot " + slot);
                return;
            }
            sources[slot].audio.PlayOneShot(clips[slot], volume);
        }

        // Stops the audio object's source; a slot never loaded does nothing.
        public static void Stop(int slot)
        {
            if (!OnMainThread())
            {
                Request(KindStop, slot, null, 0f, "stop of sound slot " + slot);
                return;
            }
            if (sources[slot] != null)
                sources[slot].audio.Stop();
        }

        // Once per frame on the main thread: runs a posted request. A request that fails (a slot
        // out of range, no audio object) is logged and the slot is idle again, so that later
        // requests are still served.
        public static void Pump()
        {
            int kind;
            lock (slotLock)
            {
                kind = slotState;
                if (kind < KindLoad || kind > KindStop)
                    return;
                slotState = Executing;
            }
            try
            {
                switch (kind)
                {
                case KindLoad: Load(slotName, slotNumber); break;
                case KindPlay: Play(slotVolume, slotNumber); break;
                case KindStop: Stop(slotNumber); break;
                }
            }
            catch (Exception e)
            {
                Debug.LogError("Sound request of slot " + slotNumber + " failed: " + e.GetType().Name + ": " + e.Message);
            }
            finally
            {
                lock (slotLock)
                    slotState = Idle;
            }
        }

        // Tests: empties every slot and the request slot.
        internal static void Reset()
        {
            lock (slotLock)
                slotState = Idle;
            clips = new AudioClip[SlotCount];
            sources = new GameObject[SlotCount];
        }

        static bool OnMainThread()
        {
            return Thread.CurrentThread.Name == ScriptHost.MainThreadName;
        }

        // Posts the request and polls until the pump has run it. A busy slot drops the request;
        // a timeout leaves it posted (the pump still runs it later).
        static void Request(int kind, int slot, string name, float volume, string what)
        {
            lock (slotLock)
            {
                if (slotState != Idle)
                {
                    Debug.LogError("Sound request (" + what + ") refused: another sound request is pending");
                    return;
                }
                slotNumber = slot;
                slotName = name;
                slotVolume = volume;
                slotState = kind;
            }
            for (int poll = 1; poll <= PollCount; poll++)
            {
                Thread.Sleep(PollMilliseconds);
                lock (slotLock)
                {
                    if (slotState == Idle)
                    {
                        Debug.Log("Sound request (" + what + ") done after " + poll * PollMilliseconds + " ms");
                        return;
                    }
                }
            }
            Debug.LogError("Sound request (" + what + ") timed out after " + PollCount * PollMilliseconds + " ms");
        }
    }
}
