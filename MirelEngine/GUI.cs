using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The immediate-mode GUI's script state.
    public class GUI
    {
        // The script's place in the GUI's order: lower depths get events first and paint last.
        // Every OnGUI call starts at 1.
        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
