using Game.Foundation;

namespace Game.Screens
{
    // An entry of the shortcut ring: its label and a frame of the popup menu's icon sheet.
    public class ShortcutRow : SoftCommand
    {
        public readonly int frame;

        public ShortcutRow(string label, int frame, IUiAction action)
            : base(label, action)
        {
            this.frame = frame;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            if (PopupMenu.IconSheet != null)
                PopupMenu.IconSheet.DrawFrame(frame, x, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }
    }
}
