using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // The ring menu's entry for the tapped tile: its label and frame 1 of the ring's icon sheet.
    // One class serves both painters.
    public class TileCommand : SoftCommand
    {
        public TileCommand(string label, IUiAction action) : base(label, action) { }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            RadialMenuScreen.Members.IconSheet().DrawFrame(1, x, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }
    }
}
