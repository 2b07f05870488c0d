using System;
using System.Collections;
using System.Collections.Generic;
using MirelEngine;

namespace MirelTests
{
    public enum AnimationEventKind { First, Second, Third }

    // Receives animation events and notes what arrived ("<tag>.<method>(<value>)").
    public class AnimationEventProbe : MonoBehaviour
    {
        static List<string> s_Log = new List<string>();
        static AnimationEvent s_Kept;
        public string tag = "";

        void Note(string text)
        {
            s_Log.Add(tag + "." + text);
        }

        public static string GetLog()
        {
            return string.Join(",", s_Log.ToArray());
        }

        public static void ClearLog()
        {
            s_Log.Clear();
            s_Kept = null;
        }

        // Whether the last event a handler kept still refers to the firing animation's event.
        public static string KeptEvent()
        {
            return s_Kept == null ? "none" : s_Kept.isFiredByAnimation.ToString();
        }

        static string Hundredths(double value) { return ((long)Math.Round(value * 100)).ToString() + "/100"; }

        void NoArgs() { Note("NoArgs()"); }
        void TakeFloat(float value) { Note("TakeFloat(" + Hundredths(value) + ")"); }
        void TakeInt(int value) { Note("TakeInt(" + value + ")"); }
        void TakeString(string value) { Note("TakeString(" + value + ")"); }
        void TakeEnum(AnimationEventKind kind) { Note("TakeEnum(" + (int)kind + ")"); }
        void TakeObject(MirelEngine.Object value) { Note("TakeObject(" + (value != null) + ")"); }
        void TakeEvent(AnimationEvent e)
        {
            s_Kept = e;
            Note("TakeEvent(" + e.functionName + "," + e.stringParameter + "," + e.intParameter + "," + Hundredths(e.time) + "," + e.isFiredByAnimation + ")");
        }
        void TakeTwo(int a, int b) { Note("TakeTwo"); }
        void TakeDouble(double value) { Note("TakeDouble"); }
        void Throw()
        {
            Note("Throw");
            throw new InvalidOperationException("event failed");
        }
        IEnumerator Counting()
        {
            Note("Counting0");
            yield return null;
            Note("Counting1");
        }
    }
}
