using System.Collections;

namespace MirelEngine
{
    // The layout of one OnGUI owner or window, kept across the events of a frame: the root
    // group, the stack of groups open during the layout event (the root at the bottom) and the
    // group holding one group per window of the owner.
    internal sealed class AutoLayoutCache
    {
        public AutoLayoutGroup topLevel = new AutoLayoutGroup();
        // Of AutoLayoutGroup.
        public Stack layoutGroups = new Stack();
        public AutoLayoutGroup windows = new AutoLayoutGroup();

        public AutoLayoutCache()
        {
            layoutGroups.Push(topLevel);
        }
    }
}
