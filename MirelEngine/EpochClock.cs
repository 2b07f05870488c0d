using System;

namespace MirelEngine
{
    // The wall clock the GUI's repeat timing reads: the local date and time. Tests fix it to a
    // moment of their own to step the repeat delays without waiting.
    internal static class EpochClock
    {
        static bool s_Fixed;
        static DateTime s_FixedNow;

        internal static DateTime now
        {
            get { return s_Fixed ? s_FixedNow : DateTime.Now; }
        }

        // From now on the clock answers this moment, until Release.
        internal static void Fix(DateTime moment)
        {
            s_FixedNow = moment;
            s_Fixed = true;
        }

        internal static void Release()
        {
            s_Fixed = false;
        }
    }
}
