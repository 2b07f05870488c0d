using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // One GUI event: the script side of an engine event record (m_Ptr). An event made with new
    // owns its record and frees it when finalised; one made over a native pointer only wraps a
    // record the engine keeps. While an OnGUI call runs, Event.current is the master event, whose
    // record the engine has made the GUI state's current event and filled with the event being
    // delivered.
    public sealed class Event
    {
        // The native record (an InputEvent); first field, read and written by the engine.
        IntPtr m_Ptr = IntPtr.Zero;
        // Set by the engine when it made the record for this object (so Cleanup frees it).
#pragma warning disable 0414
        bool m_OwnsRecord = false;
#pragma warning restore 0414

        static Event s_Current;
        static Event s_MasterEvent;

        // A new record: type Ignore, everything else zero.
        public Event()
        {
            Init();
        }

        // A copy of the other event's record, command name included.
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }

        // Wraps a record the engine keeps.
        public Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(Event other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitPtr(IntPtr ptr);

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

        // The type as scripts see it: Ignore for what the GUI's enabled state and the clip
        // filter out. Setting stores the type unfiltered.
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The stored type, unfiltered.
        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The type as the control with this ID sees it (the hot and keyboard controls see
        // events the others do not).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        // Marks the event used: later controls and scripts see EventType.Used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        // The pointer's position in the current clip's space.
        public Vector2 mousePosition
        {
            get
            {
                Vector2 value;
                Internal_GetMousePosition(out value);
                return value;
            }
            set { Internal_SetMousePosition(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMousePosition(out Vector2 value);

        void Internal_SetMousePosition(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMousePosition(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);

        // The pointer's movement since the last event.
        public Vector2 delta
        {
            get
            {
                Vector2 value;
                Internal_GetMouseDelta(out value);
                return value;
            }
            set { Internal_SetMouseDelta(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMouseDelta(out Vector2 value);

        void Internal_SetMouseDelta(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMouseDelta(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);

        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Modifier-key bits: 1 shift, 2 control, 4 alt, 8 command, 0x10 numeric keypad, 0x20
        // caps lock, 0x40 function key.
        public extern int modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The typed character (one UTF-16 unit).
        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The key code, kept in 16 bits: a larger value keeps its low 16 bits.
        public extern int keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The name of a command event; "" for none. Setting null clears it.
        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
