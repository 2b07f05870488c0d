using System.Threading;
using Game.Foundation;

namespace GameTests
{
    // Stored records and resource streams on this thread (the main thread) or from worker
    // threads through the request slots, which this thread pumps (or, for the timeouts, does not)
    // until the workers are done. A record comes back as its bytes, null as null.
    public static class StoreProbe
    {
        public static void NameMainThread()
        {
            ImageProbe.NameMainThread();
        }

        public static void Save(string key, sbyte[] data)
        {
            NameMainThread();
            LocalStore.Save(key, data);
        }

        public static sbyte[] Load(string key)
        {
            NameMainThread();
            return LocalStore.Load(key);
        }

        public static void SaveByte(string key, int value)
        {
            NameMainThread();
            ScreenMath.SaveByte(key, value);
        }

        public static int LoadByte(string key)
        {
            NameMainThread();
            return ScreenMath.LoadByte(key);
        }

        // A worker saves the record, then loads it back, while this thread pumps: what it loaded,
        // then the slot's state as the last byte.
        public static sbyte[] WorkerRoundTrip(string key, sbyte[] data)
        {
            NameMainThread();
            sbyte[] loaded = null;
            Thread worker = new Thread(() => { LocalStore.Save(key, data); loaded = LocalStore.Load(key); });
            worker.Start();
            while (!worker.Join(1))
                LocalStore.Pump();
            return Append(loaded, LocalStore.SlotState);
        }

        // A first worker's save of (firstKey, 01) is pending when a second worker saves (kind 2)
        // or loads (kind 3) secondKey: the second returns at once, refused. Then the first is
        // pumped. Answers: the second's load (null for a save, or refused), then the slot's state
        // after the second returned and at the end.
        public static sbyte[] SecondRequestWhileBusy(string firstKey, string secondKey, int secondKind)
        {
            NameMainThread();
            Thread first = new Thread(() => LocalStore.Save(firstKey, new sbyte[] { 1 }));
            first.Start();
            while (LocalStore.SlotState == LocalStore.Idle)
                Thread.Yield();
            sbyte[] loaded = null;
            Thread second = new Thread(() => {
                if (secondKind == LocalStore.KindSave)
                    LocalStore.Save(secondKey, new sbyte[] { 2 });
                else
                    loaded = LocalStore.Load(secondKey);
            });
            second.Start();
            second.Join();
            int during = LocalStore.SlotState;
            while (!first.Join(1))
                LocalStore.Pump();
            return Append(Append(loaded, during), LocalStore.SlotState);
        }

        // A worker's save or load (kind 2 or 3) that nobody pumps for its 500 polls: its load's
        // answer, the slot's state after the worker gave up, then the state after one pump.
        public static sbyte[] Unpumped(string key, int kind)
        {
            NameMainThread();
            sbyte[] loaded = null;
            Thread worker = new Thread(() => {
                if (kind == LocalStore.KindSave)
                    LocalStore.Save(key, new sbyte[] { 0x5A });
                else
                    loaded = LocalStore.Load(key);
            });
            worker.Start();
            worker.Join();
            int after = LocalStore.SlotState;
            LocalStore.Pump();
            return Append(Append(loaded, after), LocalStore.SlotState);
        }

        // The reads over the bytes: a value per read (Byte, UnsignedByte, Bool, Short,
        // UnsignedShort, Int, Available, Into:<n> giving the count), as ints.
        public static int[] StreamReads(sbyte[] bytes, string[] reads)
        {
            DataStream stream = new DataStream(bytes);
            return Run(stream, reads);
        }

        // The resource opened on this thread, or an exception's class name.
        public static string OpenHere(string name, string[] reads)
        {
            NameMainThread();
            try
            {
                return Describe(DataStream.OpenResource(name), reads);
            }
            catch (System.Exception failure)
            {
                return "!" + failure.GetType().Name;
            }
        }

        // The resource opened by a worker while this thread pumps: the reads, then the slot's
        // state.
        public static string OpenFromWorker(string name, string[] reads)
        {
            NameMainThread();
            DataStream stream = null;
            Thread worker = new Thread(() => { stream = DataStream.OpenResourceAnyThread(name); });
            worker.Start();
            while (!worker.Join(1))
                DataStream.Pump();
            return Describe(stream, reads) + " state " + DataStream.SlotState;
        }

        // A first worker's open of name is pending (not pumped) when a second worker asks for the
        // same: once the second has found the slot held and looks again, this thread pumps both.
        // The two streams' reads, then the slot's state while the second waited and at the end.
        public static string SecondOpenWaits(string name, string[] reads)
        {
            NameMainThread();
            DataStream first = null, second = null;
            Thread a = new Thread(() => { first = DataStream.OpenResourceAnyThread(name); });
            a.Start();
            while (DataStream.SlotState != DataStream.KindOpen)
                Thread.Yield();
            Thread b = new Thread(() => { second = DataStream.OpenResourceAnyThread(name); });
            SlotInterleaving.StartAndWaitForLooks(DataStream.Slot, b, 2);
            int during = DataStream.SlotState;
            while (!a.Join(1) | !b.Join(1))
                DataStream.Pump();
            return Describe(first, reads) + " / " + Describe(second, reads) + " state " + during + " " + DataStream.SlotState +
                   (first != null && first == second ? " (one stream)" : "");
        }

        // A first worker's open of firstName is served, and a second worker asks for secondName
        // before the first looks again: each stream's reads, then the slot's state at the end.
        public static string OpensServedInTurn(string firstName, string secondName, string[] reads)
        {
            NameMainThread();
            DataStream first = null, second = null;
            SlotInterleaving.SecondClaimsBeforeTheFirstLooks(DataStream.Slot, DataStream.Pump,
                                                            () => { first = DataStream.OpenResourceAnyThread(firstName); },
                                                            () => { second = DataStream.OpenResourceAnyThread(secondName); }, null);
            return Describe(first, reads) + " / " + Describe(second, reads) + " state " + DataStream.SlotState;
        }

        // A first worker's load of firstKey is served, and a second worker loads secondKey before
        // the first looks again: the first's record, the marker 99, the second's record, then the
        // slot's state.
        public static sbyte[] LoadsServedInTurn(string firstKey, string secondKey)
        {
            NameMainThread();
            sbyte[] first = null, second = null;
            SlotInterleaving.SecondClaimsBeforeTheFirstLooks(LocalStore.Slot, LocalStore.Pump, () => { first = LocalStore.Load(firstKey); },
                                                            () => { second = LocalStore.Load(secondKey); }, null);
            sbyte[] answer = Append(first, 99);
            if (second != null)
            {
                sbyte[] both = new sbyte[answer.Length + second.Length];
                answer.CopyTo(both, 0);
                second.CopyTo(both, answer.Length);
                answer = both;
            }
            return Append(answer, LocalStore.SlotState);
        }

        // The slot held by an open of pending that is still executing (as while the pump runs it)
        // for all the 500 polls of a worker that asks for wanted: the worker's answer, then the
        // slot is let go.
        public static string OpenWhileHeld(string pending, string wanted)
        {
            NameMainThread();
            DataStream.Slot.HoldExecuting(pending);
            DataStream stream = new DataStream(new sbyte[1]);
            Thread worker = new Thread(() => { stream = DataStream.OpenResourceAnyThread(wanted); });
            worker.Start();
            worker.Join();
            DataStream.Slot.Reset();
            return (stream == null ? "null" : "a stream") + " state " + DataStream.SlotState;
        }

        static string Describe(DataStream stream, string[] reads)
        {
            if (stream == null)
                return "null";
            string text = "";
            foreach (int value in Run(stream, reads))
                text += (text.Length == 0 ? "" : " ") + value;
            return text;
        }

        static int[] Run(DataStream stream, string[] reads)
        {
            int[] values = new int[reads.Length];
            for (int i = 0; i < reads.Length; i++)
            {
                string[] parts = reads[i].Split(':');
                switch (parts[0])
                {
                case "Byte": values[i] = stream.ReadByte(); break;
                case "UnsignedByte": values[i] = stream.ReadUnsignedByte(); break;
                case "Bool": values[i] = stream.ReadBool() ? 1 : 0; break;
                case "Short": values[i] = stream.ReadShort(); break;
                case "UnsignedShort": values[i] = stream.ReadUnsignedShort(); break;
                case "Int": values[i] = stream.ReadInt(); break;
                case "Available": values[i] = stream.Available(); break;
                case "Into": values[i] = stream.ReadInto(new sbyte[int.Parse(parts[1])]); break;
                case "Bytes": values[i] = stream.ReadBytes(new sbyte[int.Parse(parts[1])]); break;
                case "Close": stream.Close(); break;
                }
            }
            return values;
        }

        static sbyte[] Append(sbyte[] bytes, int value)
        {
            int length = bytes == null ? 0 : bytes.Length;
            sbyte[] longer = new sbyte[length + 1];
            if (bytes != null)
                bytes.CopyTo(longer, 0);
            longer[length] = (sbyte)value;
            return longer;
        }
    }
}
