namespace MirelEngine
{
    // One option of a layout entry or group: its kind and its boxed value (a float for the
    // sizes, an int for the stretch counts and the spacing).
    public sealed class AutoLayoutOption
    {
        internal enum Type
        {
            fixedWidth = 0,
            fixedHeight = 1,
            minWidth = 2,
            maxWidth = 3,
            minHeight = 4,
            maxHeight = 5,
            stretchWidth = 6,
            stretchHeight = 7,
            // 8 to 12 are read by nothing here.
            alignStart = 8,
            alignMiddle = 9,
            alignEnd = 10,
            alignJustify = 11,
            equalSize = 12,
            spacing = 13
        }

        internal Type type;
        internal object value;

        internal AutoLayoutOption(Type type, object value)
        {
            this.type = type;
            this.value = value;
        }
    }
}
