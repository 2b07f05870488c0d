using System;
using System.Threading;
using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // The requests of the game's areas. An area request starts with the current area's map byte
    // and zone byte (AreaBase.CurrentMap, CurrentZone, read when it is begun), so that the server
    // knows which area it is meant for; a plain one has no such bytes. Commands 21, 49, 64 and 65
    // have more than one body; the server tells them apart by the area and by the area bytes.
    // Guarded requests write their body inside one handler that logs a failure and still sends
    // what was written before it. Main thread only.
    public class AreaRequests : RequestBase
    {
        // The log text of the guarded requests that name their failure.
        public const string CountsFailed = "Area request failed";
        // The separator SendCmd65 writes between runs of slots of different kinds.
        public const sbyte RunSeparator = -1;
        public const int SlotCount = 10;
        public const int GridSize = 8;

        // One of SendCmd65's ten slots: kind 0 is empty.
        public class Slot
        {
            public sbyte kind;
            public sbyte value;
        }

        static AreaRequests instance;

        public static AreaRequests GetInstance()
        {
            if (instance == null)
                instance = new AreaRequests();
            return instance;
        }

        AreaRequests()
        {
        }

        // For tests: a builder over another transport.
        internal AreaRequests(INetTransport transport)
            : base(transport)
        {
        }

        // Begin, then the two area bytes.
        public void BeginAreaMessage(sbyte command)
        {
            Begin(command);
            try
            {
                message.GetWriter().WriteByte(AreaBase.CurrentMap);
                message.GetWriter().WriteByte(AreaBase.CurrentZone);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // An area request whose body is written inside one guard; sent in any case.
        void GuardedArea(sbyte command, Fields fields, string failureText)
        {
            BeginAreaMessage(command);
            try
            {
                fields();
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                if (failureText != null)
                    DebugLog.LogWithException(failure, failureText);
                else
                    DebugLog.LogException(failure);
            }
            Send();
        }

        void GuardedArea(sbyte command, Fields fields) { GuardedArea(command, fields, null); }

        void Plain(sbyte command)
        {
            Begin(command);
            Send();
        }

        void Area(sbyte command)
        {
            BeginAreaMessage(command);
            Send();
        }

        public void SendCmd6() { Plain(6); }

        public void SendCmd7(int value)
        {
            Begin(7);
            WriteByte(value);
            Send();
        }

        public void SendCmd56(int value) { GuardedArea(56, delegate { WriteByte(value); }); }

        public void SendCmd8(int a, int b, string text)
        {
            Guarded(8, delegate
            {
                WriteByte(a);
                WriteByte(b);
                WriteString(text);
            });
        }

        public void SendCmd28() { Plain(28); }
        public void SendCmdM18() { Plain(-18); }

        // a, b, a count byte and each item.
        public void SendCmd21(int a, int b, sbyte[] items)
        {
            Guarded(21, delegate
            {
                WriteByte(a);
                WriteByte(b);
                WriteByte(items.Length);
                foreach (sbyte item in items)
                    WriteByte(item);
            });
        }

        public void SendCmd49() { Area(49); }
        public void SendCmd53() { Area(53); }

        public void SendCmd21Variant3(int a, int b)
        {
            GuardedArea(21, delegate
            {
                WriteByte(a);
                WriteByte(b);
            });
        }

        // e, f first, then a, b, c, d.
        public void SendCmd22(int a, int b, int c, int d, int e, int f)
        {
            GuardedArea(22, delegate
            {
                WriteByte(e);
                WriteByte(f);
                WriteByte(a);
                WriteByte(b);
                WriteByte(c);
                WriteByte(d);
            });
        }

        public void SendCmd21Variant4(int value) { GuardedArea(21, delegate { WriteByte(value); }); }
        public void SendCmd63() { Area(63); }

        // The low byte of each value, then last.
        public void SendCmd64(int[] values, int last)
        {
            GuardedArea(64, delegate
            {
                foreach (int value in values)
                    WriteByte(value);
                WriteByte(last);
            });
        }

        // The value bytes of the filled slots, with the separator between runs of different kinds
        // and after a run that an empty slot ends.
        public void SendCmd65(Slot[] slots)
        {
            GuardedArea(65, delegate
            {
                int prev = -1;
                foreach (Slot slot in slots)
                {
                    if (slot.kind != 0)
                    {
                        if (slot.kind != prev && prev != -1)
                            WriteByte(RunSeparator);
                        prev = slot.kind;
                        WriteByte(slot.value);
                    }
                    else if (prev != -1)
                    {
                        WriteByte(RunSeparator);
                        prev = -1;
                    }
                }
            });
        }

        // The low byte of each value that is not -1.
        public void SendCmd67(int[] values)
        {
            GuardedArea(67, delegate
            {
                foreach (int value in values)
                    if (value != -1)
                        WriteByte(value);
            });
        }

        // first, then at most five values up to the first -1.
        public void SendCmd68(int[] values, int first)
        {
            GuardedArea(68, delegate
            {
                WriteByte(first);
                for (int i = 0; i < values.Length && i < 5 && values[i] != -1; i++)
                    WriteByte(values[i]);
            });
        }

        public void SendCmd9(string text) { GuardedArea(9, delegate { WriteString(text); }); }
        public void SendCmd15() { Area(15); }
        public void SendCmd16(bool flag) { GuardedArea(16, delegate { WriteBool(flag); }); }

        // The two further bytes are not written.
        public void SendCmd11(int value, int unusedA, int unusedB) { GuardedArea(11, delegate { WriteInt(value); }); }

        // The index (row times 8 plus column) of every marked cell, row after row; each mark is
        // cleared as it is written.
        public void SendCmd64Variant2(bool[][] grid)
        {
            GuardedArea(64, delegate
            {
                for (int r = 0; r < GridSize; r++)
                    for (int c = 0; c < GridSize; c++)
                        if (grid[r][c])
                        {
                            grid[r][c] = false;
                            WriteByte(r * GridSize + c);
                        }
            });
        }

        public void SendCmd21Variant5(int a, int b)
        {
            GuardedArea(21, delegate
            {
                WriteByte(a);
                WriteByte(b);
            });
        }

        public void SendCmd49Variant2() { Area(49); }
        public void SendCmd24() { Area(24); }

        // The count of each entry (ItemEntry) in order, each reset to 0 once written.
        public void SendItemCounts(ObjectList entries, int unusedA, int unusedB)
        {
            GuardedArea(21, delegate
            {
                for (int i = 0; i < entries.Count(); i++)
                {
                    ItemEntry entry = (ItemEntry)entries.Get(i);
                    WriteByte(entry.count);
                    entry.count = 0;
                }
            }, CountsFailed);
        }

        public void SendCmd65Variant2(int a, int b, int c, int d)
        {
            Begin(65);
            try
            {
                WriteByte(a);
                WriteByte(b);
                WriteByte(c);
                WriteByte(d);
            }
            catch (Exception failure)
            {
                DebugLog.LogWithException(failure, CountsFailed);
            }
            Send();
        }

        public void SendCmd49Variant3(int unusedA, int unusedB) { Area(49); }
    }
}
