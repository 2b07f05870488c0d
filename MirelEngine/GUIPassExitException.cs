using System;

namespace MirelEngine
{
    // Raised inside OnGUI to end the GUI pass early; the engine ends the pass quietly.
    public sealed class GUIPassExitException : Exception
    {
    }
}
