using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using MirelEngine;

namespace MirelTests
{
    // Receives messages by name and notes what arrived ("<tag>.<method>(<value>)").
    public class MessageProbe : MonoBehaviour
    {
        static List<string> s_Log = new List<string>();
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
        }

        void NoArgs() { Note("NoArgs()"); }
        // Floating-point text needs a native library the player does not ship: hundredths.
        static string Hundredths(double value) { return ((long)Math.Round(value * 100)).ToString() + "/100"; }

        void TakeFloat(float value) { Note("TakeFloat(" + Hundredths(value) + ")"); }
        void TakeInt(int value) { Note("TakeInt(" + value + ")"); }
        void TakeDouble(double value) { Note("TakeDouble(" + Hundredths(value) + ")"); }
        void TakeString(string value) { Note("TakeString(" + value + ")"); }
        void TakeObject(object value) { Note("TakeObject(" + value + ")"); }
        void TakeComponent(Component value) { Note("TakeComponent(" + (value != null) + ")"); }
        void TakeTwo(int a, int b) { Note("TakeTwo"); }
        // Engine messages.
        void OnControllerColliderHit(string hit) { Note("Hit(" + hit + ")"); }
        void OnWillRenderObject() { Note("WillRender"); }
        IEnumerator Counting()
        {
            Note("Counting0");
            yield return null;
            Note("Counting1");
        }
        void Destroy()
        {
            Note("Destroy()");
            DestroyOwnGameObject(this);
        }

        // Destroys the game object of the component at once; registered by the test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyOwnGameObject(MonoBehaviour component);
    }

    // Raises from OnGUI: an exit of the GUI pass, wrapped or not, or a plain error.
    public class GUIProbe : MonoBehaviour
    {
        public static int mode;
        public static int calls;

        void OnGUI()
        {
            calls++;
            if (mode == 1)
                throw new GUIPassExitException();
            if (mode == 2)
                throw new Exception("wrapped", new GUIPassExitException());
            if (mode == 3)
                throw new InvalidOperationException("plain failure in OnGUI");
        }
    }

    // Holds one engine object in a script field.
    public class AssetHolder : MonoBehaviour
    {
        public MirelEngine.Object held;
    }
}

namespace MirelTests
{
    // A tag name through the engine's conversion, as a tag binding would pass it.
    public static class TagProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int TagNumber(string name);

        public static string Try(string name)
        {
            try
            {
                return TagNumber(name).ToString();
            }
            catch (MirelException e)
            {
                return "raised: " + e.Message;
            }
        }
    }
}
