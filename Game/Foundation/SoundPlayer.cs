using System;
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
        public const int Idle = RequestSlot.Idle;
        public const int Executing = RequestSlot.Executing;
        public const int KindLoad = 2;
        public const int KindPlay = 3;
        public const int KindStop = 4;
        // A requester polls every 5 ms, 100 times at most (0.5 s).
        public const int PollCount = 100;

        static AudioClip[] clips = new AudioClip[SlotCount];
        // Every loaded slot refers to the same scene object, AudioObjectName.
        static GameObject[] sources = new GameObject[SlotCount];

        // The request slot; each request's arguments are an Arguments object.
        static readonly RequestSlot slot = new RequestSlot(KindLoad, KindStop, Run, (e, posted) => {
            Debug.LogError("Sound request of slot " + ((Arguments)posted).number + " failed: " + e.GetType().Name + ": " + e.Message);
            return null;
        });

        sealed class Arguments
        {
            public int number;
            public string name;
            public float volume;
        }

        public static int SlotState
        {
            get { return slot.State; }
        }

        // Tests: the request slot.
        internal static RequestSlot Slot
        {
            get { return slot; }
        }

        // The clip of the resource into the slot, and an audio source added to the audio object.
        public static void Load(string name, int slot)
        {
            if (!RequestSlot.OnMainThread())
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
            if (!RequestSlot.OnMainThread())
            {
                Request(KindPlay, slot, null, volume, "play of sound slot " + slot);
                return;
            }
            sources[slot].audio.PlayOneShot(clips[slot], volume);
        }

        // Stops the audio object's source; a slot never loaded does nothing.
        public static void Stop(int slot)
        {
            if (!RequestSlot.OnMainThread())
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
            slot.Pump();
        }

        static object Run(int kind, object posted)
        {
            Arguments request = (Arguments)posted;
            switch (kind)
            {
            case KindLoad: Load(request.name, request.number); break;
            case KindPlay: Play(request.volume, request.number); break;
            default: Stop(request.number); break;
            }
            return null;
        }

        // Tests: empties every slot and the request slot.
        internal static void Reset()
        {
            slot.Reset();
            clips = new AudioClip[SlotCount];
            sources = new GameObject[SlotCount];
        }

        // Posts the request and polls until the pump has run it. A busy slot drops the request;
        // a timeout leaves it posted (the pump still runs it later).
        static void Request(int kind, int number, string name, float volume, string what)
        {
            Arguments request = new Arguments();
            request.number = number;
            request.name = name;
            request.volume = volume;
            object pending;
            long ticket = slot.Claim(kind, request, 0, out pending);
            if (ticket == 0)
            {
                Debug.LogError("Sound request (" + what + ") refused: another sound request is pending");
                return;
            }
            object unused;
            int polled;
            if (slot.Await(ticket, PollCount, RequestSlot.OnTimeout.LeavePosted, out unused, out polled))
                Debug.Log("Sound request (" + what + ") done after " + polled * RequestSlot.PollMilliseconds + " ms");
            else
                Debug.LogError("Sound request (" + what + ") timed out after " + PollCount * RequestSlot.PollMilliseconds + " ms");
        }
    }
}
