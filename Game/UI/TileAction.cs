using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // Runs the trigger of the tapped tile, or else of the first neighbour that has one: right,
    // left, below, above (a tile, 24 map pixels, away).
    public class TileAction : IUiAction
    {
        public void Run()
        {
            int s = UiComponent.Unit;
            int px = World.tapPoint.X / s, py = World.tapPoint.Y / s;
            World world = GameController.World;
            if (world == null)
                return;
            if (world.HandleTileTrigger(px, py) || world.HandleTileTrigger(px + 24, py) || world.HandleTileTrigger(px - 24, py) ||
                world.HandleTileTrigger(px, py + 24))
                return;
            world.HandleTileTrigger(px, py - 24);
        }
    }
}
