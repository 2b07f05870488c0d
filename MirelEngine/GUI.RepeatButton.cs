namespace MirelEngine
{
    // The repeat button the scrollbar arrows are made of: true on every repaint while it is held
    // with the pointer over it, and once more when released over it.
    public partial class GUI
    {
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();

        internal static bool RepeatButtonControl(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        current.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    current.Use();
                    return position.Contains(current.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(current.mousePosition);
                default:
                    return false;
            }
        }
    }
}
