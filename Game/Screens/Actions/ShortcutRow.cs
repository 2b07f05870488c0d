using Game.Foundation;

namespace Game.Screens
{
    // An entry of the shortcut ring: its label and a frame of the popup menu's icon sheet, a
    // sheet of two columns of n frames each (n its frame count): frames from n on are the second
    // column's, row frame - n.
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
            SpriteSheet sheet = PopupMenu.IconSheet;
            if (sheet == null || sheet.frameCount == 0)
                return;
            int n = sheet.frameCount;
            if (frame >= n)
                sheet.DrawCell(1, frame % n, x, y, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            else
                sheet.DrawCell(0, frame, x, y, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }
    }
}
