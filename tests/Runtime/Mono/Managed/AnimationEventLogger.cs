using System;
using MirelEngine;

namespace MirelTests
{
    // A player level's script beside an Animation component: logs every animation event that
    // reaches it, one line each, "[anim-event] <int parameter> <string parameter> clip <event
    // time in ms> frame <Time.time in ms>" (times rounded to whole milliseconds).
    public class AnimationEventLogger : MonoBehaviour
    {
        static long Milliseconds(float seconds) { return (long)Math.Round(seconds * 1000.0); }

        void Mark(AnimationEvent e)
        {
            Debug.Log("[anim-event] " + e.intParameter + " " + e.stringParameter + " clip " + Milliseconds(e.time) + " frame " + Milliseconds(Time.time));
        }
    }
}
