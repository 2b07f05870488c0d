namespace MirelEngine
{
    // How a control takes part in keyboard focus when it asks for its control ID.
    public enum FocusType
    {
        // Takes the next control name; Tab skips it.
        Plain = 0,
        // Takes the next control name; Tab focuses it.
        Keyboard = 1,
        // Neither.
        Passive = 2,
    }
}
