using System;
using System.Collections.Generic;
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

        // The event being delivered; null outside the engine's delivery. Setting an event makes
        // its record the GUI state's current event (the record is shared, not copied); setting
        // null goes back to the master event, and raises NullReferenceException when the engine
        // never made one.
        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value != null ? value : s_MasterEvent;
                if (s_Current == null)
                    throw new NullReferenceException();
                Internal_SetNativeEvent(s_Current.m_Ptr);
            }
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

        // Scripts have no 3D pointer ray here: always straight up from (0, 1, 0).
        public Ray mouseRay
        {
            get { return new Ray(new Vector3(0, 1, 0), new Vector3(0, 1, 0)); }
            set { }
        }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseDrag;
            }
        }

        bool HasModifier(EventModifiers bit)
        {
            return (modifiers & (int)bit) != 0;
        }

        void SetModifier(EventModifiers bit, bool on)
        {
            if (on)
                modifiers |= (int)bit;
            else
                modifiers &= ~(int)bit;
        }

        public bool shift
        {
            get { return HasModifier(EventModifiers.Shift); }
            set { SetModifier(EventModifiers.Shift, value); }
        }

        public bool control
        {
            get { return HasModifier(EventModifiers.Control); }
            set { SetModifier(EventModifiers.Control, value); }
        }

        public bool alt
        {
            get { return HasModifier(EventModifiers.Alt); }
            set { SetModifier(EventModifiers.Alt, value); }
        }

        public bool command
        {
            get { return HasModifier(EventModifiers.Command); }
            set { SetModifier(EventModifiers.Command, value); }
        }

        public bool capsLock
        {
            get { return HasModifier(EventModifiers.CapsLock); }
            set { SetModifier(EventModifiers.CapsLock, value); }
        }

        public bool numeric
        {
            get { return HasModifier(EventModifiers.Numeric); }
            set { SetModifier(EventModifiers.Numeric, value); }
        }

        public bool functionKey
        {
            get { return HasModifier(EventModifiers.FunctionKey); }
        }

        // ---- Key descriptions -------------------------------------------------------------------

        // What a named key does to the event, packed in one int: the key code in the low 16 bits,
        // the character in bits 16 to 23, the function-key action in bits 24 and up.
        const int kKeepFunctionKey = 0;
        const int kSetFunctionKey = 1;
        const int kClearFunctionKey = 2;

        static int KeyName(KeyCode key, char character, int functionKeyAction)
        {
            return (int)key | (character << 16) | (functionKeyAction << 24);
        }

        // Built on the first description parsed; 49 names, lower case.
        static Dictionary<string, int> s_KeyNames;

        static Dictionary<string, int> BuildKeyNames()
        {
            Dictionary<string, int> names = new Dictionary<string, int>();
            for (int digit = 0; digit < 10; digit++)
                names.Add("[" + digit + "]", KeyName(KeyCode.Keypad0 + digit, (char)('0' + digit), kKeepFunctionKey));
            names.Add("[.]", KeyName(KeyCode.KeypadPeriod, '.', kKeepFunctionKey));
            names.Add("[/]", KeyName(KeyCode.KeypadDivide, '/', kKeepFunctionKey));
            names.Add("[-]", KeyName(KeyCode.KeypadMinus, '-', kKeepFunctionKey));
            names.Add("[+]", KeyName(KeyCode.KeypadPlus, '+', kKeepFunctionKey));
            names.Add("[=]", KeyName(KeyCode.KeypadEquals, '=', kKeepFunctionKey));
            names.Add("equals", KeyName(KeyCode.KeypadEquals, '=', kKeepFunctionKey));
            names.Add("enter", KeyName(KeyCode.KeypadEnter, '\n', kKeepFunctionKey));
            names.Add("up", KeyName(KeyCode.UpArrow, '\0', kSetFunctionKey));
            names.Add("down", KeyName(KeyCode.DownArrow, '\0', kSetFunctionKey));
            names.Add("left", KeyName(KeyCode.LeftArrow, '\0', kSetFunctionKey));
            names.Add("right", KeyName(KeyCode.RightArrow, '\0', kSetFunctionKey));
            names.Add("insert", KeyName(KeyCode.Insert, '\0', kSetFunctionKey));
            names.Add("home", KeyName(KeyCode.Home, '\0', kSetFunctionKey));
            names.Add("end", KeyName(KeyCode.End, '\0', kSetFunctionKey));
            names.Add("page up", KeyName(KeyCode.PageUp, '\0', kSetFunctionKey));
            names.Add("pgup", KeyName(KeyCode.PageUp, '\0', kSetFunctionKey));
            names.Add("page down", KeyName(KeyCode.PageDown, '\0', kSetFunctionKey));
            names.Add("pgdown", KeyName(KeyCode.PageDown, '\0', kSetFunctionKey));
            names.Add("backspace", KeyName(KeyCode.Backspace, '\0', kSetFunctionKey));
            names.Add("delete", KeyName(KeyCode.Delete, '\0', kSetFunctionKey));
            names.Add("tab", KeyName(KeyCode.Tab, '\0', kKeepFunctionKey));
            for (int f = 1; f <= 15; f++)
                names.Add("f" + f, KeyName(KeyCode.F1 + (f - 1), '\0', kSetFunctionKey));
            names.Add("escape", KeyName(KeyCode.Escape, '\0', kKeepFunctionKey));
            names.Add("return", KeyName(KeyCode.Return, '\n', kClearFunctionKey));
            names.Add("space", KeyName(KeyCode.Space, ' ', kClearFunctionKey));
            return names;
        }

        // The key-code member named so, in any case; -1 for none.
        static int KeyCodeNamed(string name)
        {
            foreach (string member in Enum.GetNames(typeof(KeyCode)))
                if (string.Equals(member, name, StringComparison.OrdinalIgnoreCase))
                    return (int)(KeyCode)Enum.Parse(typeof(KeyCode), member);
            return -1;
        }

        // A key-down event from a description: modifier characters ('&' alt, '^' control,
        // '%' command, '#' shift) followed by a key name ("up", "[5]", "f3", "return", ...), a
        // single character or a key-code name. An unknown name is logged and leaves key code 0.
        public static Event FromKeyDescription(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (string.IsNullOrEmpty(key))
                return e;

            int start = 0;
            bool prefix = true;
            while (prefix && start < key.Length)
            {
                switch (key[start])
                {
                    case '&': e.modifiers |= (int)EventModifiers.Alt; start++; break;
                    case '^': e.modifiers |= (int)EventModifiers.Control; start++; break;
                    case '%': e.modifiers |= (int)EventModifiers.Command; start++; break;
                    case '#': e.modifiers |= (int)EventModifiers.Shift; start++; break;
                    default: prefix = false; break;
                }
            }
            string name = key.Substring(start).ToLowerInvariant();

            if (s_KeyNames == null)
                s_KeyNames = BuildKeyNames();
            int packed;
            if (s_KeyNames.TryGetValue(name, out packed))
            {
                e.keyCode = packed & 0xFFFF;
                char character = (char)((packed >> 16) & 0xFF);
                if (character != '\0')
                    e.character = character;
                int action = packed >> 24;
                if (action == kSetFunctionKey)
                    e.modifiers |= (int)EventModifiers.FunctionKey;
                else if (action == kClearFunctionKey)
                    e.modifiers &= ~(int)EventModifiers.FunctionKey;
                return e;
            }

            if (name.Length == 1)
            {
                e.character = name[0];
                e.keyCode = name[0];
                if (e.modifiers != 0)
                    e.character = '\0';
                return e;
            }

            int code = KeyCodeNamed(name);
            if (code >= 0)
                e.keyCode = code;
            else
                Debug.LogError("Unable to find a key named " + name);
            return e;
        }

        // ---- Hashing, equality, text ------------------------------------------------------------

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (ushort)keyCode;
            if (isMouse)
                hash = mousePosition.GetHashCode();
            return hash * 37 | modifiers;
        }

        // Events of one type and modifiers: key events with the same key code, mouse events at the
        // same position (within Vector2's tolerance); no other kind is ever equal.
        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKey)
                return keyCode == other.keyCode;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            EventType t = type;
            if (isKey)
            {
                if (character == '\0')
                    return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", t, (EventModifiers)modifiers, (KeyCode)keyCode);
                return "Event:" + t + "   Character:" + (int)character + "   Modifiers:" + (EventModifiers)modifiers + "   KeyCode:" + (KeyCode)keyCode;
            }
            if (isMouse)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", t, mousePosition, (EventModifiers)modifiers);
            if (t == EventType.ValidateCommand || t == EventType.ExecuteCommand)
                return string.Format("Event: {0}  \"{1}\"", t, commandName);
            return "" + t;
        }
    }
}
