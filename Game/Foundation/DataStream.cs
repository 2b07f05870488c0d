using System;
using System.Threading;
using Game.Net;
using MirelEngine;

namespace Game.Foundation
{
    // Typed reads over a stored record or one of the game's byte tables (a text asset among the
    // resources). Loading a resource touches the engine, so other threads ask for it through the
    // resource slot, which the update hook pumps (Pump).
    public class DataStream
    {
        // Slot states: idle, executing, an open requested.
        public const int Idle = RequestSlot.Idle;
        public const int Executing = RequestSlot.Executing;
        public const int KindOpen = 2;
        // A requester polls every 5 ms, 500 times at most (2.5 s), to get the slot and again for
        // the result.
        const int PollCount = 500;

        // The slot; its lock guards the fields below: the claim, the pump's take-over and result.
        static readonly RequestSlot slot = new RequestSlot();
        static string slotName;

        // The reader over the bytes; null once closed.
        public ByteReader reader;

        public DataStream(sbyte[] bytes)
        {
            reader = new ByteReader(bytes);
        }

        // Over the named resource; fails (FileNotFoundException) when there is no such text asset.
        public DataStream(string name)
        {
            reader = ByteReader.CreateFromResource(name);
        }

        public static int SlotState
        {
            get { lock (slot.Lock) return slot.State; }
        }

        // Main thread only.
        public static DataStream OpenResource(string name)
        {
            return new DataStream(name);
        }

        // From any thread: directly on the main thread, else through the slot. Waits up to 500
        // polls for a busy slot, then up to 500 for the result; null (and an error line) when
        // either runs out or the resource cannot be opened.
        public static DataStream OpenResourceAnyThread(string name)
        {
            if (RequestSlot.OnMainThread())
                return OpenResource(name);
            if (!Claim(name))
                return null;
            object opened;
            if (slot.AwaitIdle(PollCount, out opened))
                return (DataStream)opened;
            lock (slot.Lock)
            {
                Debug.LogError("Opening the resource " + name + " timed out");
                slot.State = Idle;
                return null;
            }
        }

        // Once per frame on the main thread: opens a requested resource. A resource that cannot
        // be opened gives the requester null (the failure is logged), so the slot never stays
        // executing. A requester that timed out has set the slot idle (or a new requester has
        // claimed it): then the result is dropped.
        public static void Pump()
        {
            string name;
            lock (slot.Lock)
            {
                if (slot.State != KindOpen)
                    return;
                slot.State = Executing;
                name = slotName;
            }
            DataStream result = null;
            try
            {
                result = OpenResource(name);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            lock (slot.Lock)
            {
                if (slot.State != Executing)
                    return;
                slot.Result = result;
                slot.State = Idle;
            }
        }

        public sbyte ReadByte() { return reader.ReadByte(); }
        public int ReadUnsignedByte() { return reader.ReadByte() & 0xFF; }
        public bool ReadBool() { return reader.ReadBool(); }
        public short ReadShort() { return reader.ReadShort(); }
        public int ReadUnsignedShort() { return reader.ReadUnsignedShort(); }
        public int ReadInt() { return reader.ReadInt(); }
        public string ReadString() { return reader.ReadString(); }
        public int ReadInto(sbyte[] target) { return reader.ReadInto(target); }
        public int ReadBytes(sbyte[] target) { return reader.ReadInto(target); }
        public int Available() { return reader.Available(); }

        // Close and Release both drop the reader's bytes.
        public void Close() { reader.Close(); }
        public void Release() { reader.Close(); }

        // Claims the slot for name, after waiting up to 500 polls while it is busy; the claim is
        // made under the lock in the same look that finds it idle.
        static bool Claim(string name)
        {
            for (int poll = 0; ; poll++)
            {
                lock (slot.Lock)
                {
                    if (slot.State == Idle)
                    {
                        slot.Result = null;
                        slotName = name;
                        slot.State = KindOpen;
                        return true;
                    }
                    if (poll == PollCount)
                    {
                        Debug.LogError("Opening the resource " + name + " refused: the resource " + slotName + " is still being opened");
                        return false;
                    }
                }
                Thread.Sleep(RequestSlot.PollMilliseconds);
            }
        }
    }
}
