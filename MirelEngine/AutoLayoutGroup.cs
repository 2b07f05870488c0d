using System.Collections.Generic;

namespace MirelEngine
{
    // An entry that stacks a list of entries. So far what the pass driver reads: the children,
    // the window whose content the group is (-1 for an OnGUI owner) and the cursor; stacking,
    // spacing, margins and the group's own measuring and placing passes come with the controls
    // of the automatic layout.
    internal class AutoLayoutGroup : AutoLayoutEntry
    {
        public List<AutoLayoutEntry> entries = new List<AutoLayoutEntry>();
        public int windowID = -1;
        // Reset after a free group is laid out.
        public int cursor;

        public AutoLayoutGroup()
            : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        public void RewindCursor()
        {
            cursor = 0;
        }
    }
}
