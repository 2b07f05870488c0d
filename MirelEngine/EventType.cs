namespace MirelEngine
{
    // The type codes of GUI events (the engine's InputEvent type field).
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        Ignore = 11,
        Used = 12,
        // Command events; they carry a command name.
        ValidateCommand = 13,
        ExecuteCommand = 14,
    }
}
