namespace MirelEngine
{
    // The options scripts hand to the automatic layout.
    public class GUILayout
    {
        // A fixed width: the entry neither shrinks nor stretches along x.
        public static AutoLayoutOption Width(float width)
        {
            return new AutoLayoutOption(AutoLayoutOption.Type.fixedWidth, width);
        }

        // A fixed height.
        public static AutoLayoutOption Height(float height)
        {
            return new AutoLayoutOption(AutoLayoutOption.Type.fixedHeight, height);
        }
    }
}
