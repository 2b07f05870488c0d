using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // An animation event: the script method a playing clip calls when its time passes the event.
    // The event a clip passes to a handler carries the event's values and refers to the engine
    // event (m_Ptr) only while the handler runs: the engine cuts it loose after the call.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
#pragma warning disable 0649
        // The engine event; first field, read and cleared by the engine.
        internal IntPtr m_Ptr;
        // 0: made by a script (an engine event it holds is its own); 1: passed by a firing animation.
        internal int m_Source;
#pragma warning restore 0649
        float m_Time;
        string m_FunctionName = "";
        string m_StringParameter = "";
        float m_FloatParameter;
        int m_IntParameter;
        Object m_ObjectReferenceParameter;

        ~AnimationEvent()
        {
            if (m_Source == 0)
                Destroy();
        }

        // Frees an engine event the object owns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        // Seconds from the clip start.
        public float time { get { return m_Time; } set { m_Time = value; } }
        // The script method the event calls.
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }
        public Object objectReferenceParameter { get { return m_ObjectReferenceParameter; } set { m_ObjectReferenceParameter = value; } }
        // Whether a firing animation passed the event and its handler still runs.
        public bool isFiredByAnimation { get { return m_Source == 1 && m_Ptr != IntPtr.Zero; } }
    }
}
