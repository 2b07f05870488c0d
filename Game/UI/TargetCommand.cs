using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // The ring menu's entry for a tapped map object: the object's own figure stands in for the
    // icon, drawn with its foot half its height below the icon point.
    public class TargetCommand : SoftCommand
    {
        public MapWalker target;

        public TargetCommand(string label, IUiAction action, MapWalker target) : base(label, action)
        {
            this.target = target;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            target.PaintAt(surface, x, y + target.height / 2);
        }
    }
}
