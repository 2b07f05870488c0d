using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // One GUI event: the script side of the engine's event record, which it owns (m_Ptr).
    // While an OnGUI call runs, Event.current is the master event, whose record the engine has
    // made the GUI state's current event and filled with the event being delivered.
    public sealed class Event
    {
        // The native record (an InputEvent), made by Init and freed by Cleanup.
        IntPtr m_Ptr = IntPtr.Zero;

        static Event s_Current;
        static Event s_MasterEvent;

        public Event()
        {
            Init();
        }

        ~Event()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        // Makes the record the GUI state's current event (the engine fills it per event).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNativeEvent(IntPtr ptr);

        // Called by the engine before every event it delivers.
        static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        // The event being delivered; null outside the engine's delivery.
        public static Event current
        {
            get { return s_Current; }
        }

        // The type as the current control sees it: Ignore for what the GUI's enabled state and
        // the clip filter out.
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The stored type, unfiltered.
        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Marks the event used: later controls and scripts see EventType.Used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();
    }
}
