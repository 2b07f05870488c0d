using System;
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

        // The slot; its arguments are the resource name (string).
        static readonly RequestSlot slot = new RequestSlot(KindOpen, KindOpen, (kind, name) => OpenResource((string)name), (failure, name) => {
            DebugLog.LogException(failure);
            return null;
        });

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
            get { return slot.State; }
        }

        // Tests: the resource slot.
        internal static RequestSlot Slot
        {
            get { return slot; }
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
            object pending;
            long ticket = slot.Claim(KindOpen, name, PollCount, out pending);
            if (ticket == 0)
            {
                Debug.LogError("Opening the resource " + name + " refused: the resource " + pending + " is still being opened");
                return null;
            }
            object opened;
            int polled;
            if (slot.Await(ticket, PollCount, RequestSlot.OnTimeout.Withdraw, out opened, out polled))
                return (DataStream)opened;
            Debug.LogError("Opening the resource " + name + " timed out");
            return null;
        }

        // Once per frame on the main thread: opens a requested resource. A resource that cannot
        // be opened gives the requester null (the failure is logged), so the slot never stays
        // executing. The stream goes to the requester that asked for it; one that timed out has
        // withdrawn its request, and the stream is dropped.
        public static void Pump()
        {
            slot.Pump();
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
    }
}
