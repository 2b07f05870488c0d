using System;

namespace MirelEngine
{
    // The modifier-key bits of an event's modifiers field.
    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        // The key is on the numeric keypad.
        Numeric = 16,
        CapsLock = 32,
        // The key is a function, arrow or editing key.
        FunctionKey = 64,
    }
}
