using System;
using Game.Areas;

namespace GameTests
{
    // Fuzz target of the options screen's stored record (mirel-managed-fuzz OptionsRecordFuzz):
    // any bytes read as the record must never raise and leave the volume within 0..100 and every
    // value 0 or 1.
    public static class OptionsRecordFuzz
    {
        public static int Run(sbyte[] input)
        {
            NoticeScreen screen = NoticeScreen.GetInstance();
            screen.Volume = 10;
            screen.Values = new int[NoticeScreen.ValueCount];
            screen.ReadOptions(input);
            if (screen.Volume < 0 || screen.Volume > 100)
                throw new Exception("Volume " + screen.Volume + " outside 0..100");
            int ones = 0;
            foreach (int value in screen.Values)
            {
                if (value != 0 && value != 1)
                    throw new Exception("Option value " + value);
                ones += value;
            }
            return screen.Volume / 10 * 8 + ones;
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                new sbyte[] { 50, 1, 0, 1, 0, 1 },
                new sbyte[] { 30, 2, 1, -1, 1, 0 },
                new sbyte[] { 40, 1 },
                new sbyte[0],
                new sbyte[] { -128, 1, 1, 1, 1, 1, 9, 9 },
                new sbyte[] { 127 },
            };
        }
    }
}
