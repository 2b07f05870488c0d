using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm screen's input step: taps on cells move the cursor and walk the player to the
    // tile left of the cell (or mark the cell in marking mode); a tap on the next plot's first
    // tile offers the plot; arriving acts on the cursor cell.
    public partial class FarmScreen
    {
        public override void ProcessInput()
        {
            if (GameController.ActiveDialog != null)
                return;
            HandleTouch();
            base.ProcessInput();
            if (GameController.World != null)
                GameController.World.HandleMapInput();
            GameCharacter player = GameSettings.Player;
            if (workKind == -1 && player != null)
                player.UpdateMoveState();
        }

        // The map tile under the pointer (the world's tap point), or false outside the map.
        static bool PointerTile(out int tx, out int ty)
        {
            MapCamera camera = MapCamera.GetInstance();
            float zoom = UiComponent.Zoom > 0 ? UiComponent.Zoom : 1f;
            int wx = (int)(GameController.PointerX / zoom + camera.x);
            int wy = (int)(GameController.PointerY / zoom + camera.y - GameController.TopOffset);
            int ts = World.tileSize * UiComponent.Unit;
            tx = wx / ts;
            ty = wy / ts;
            return wx >= 0 && wy >= 0 && tx < World.mapWidth && ty < World.mapHeight;
        }

        public void HandleTouch()
        {
            GameCharacter player = GameSettings.Player;
            if (walkingToTap && player != null && player.state == 0 && player.pairMode == 0 && player.x == player.targetX && player.y == player.targetY)
            {
                walkingToTap = false;
                player.facing = MapWalker.faceLead;
                UpdateCursor();
                if (workKind == -1)
                {
                    if (markRun != -1)
                        ActOnMarkedCell();
                    else
                        ActOnCursorCell();
                }
            }
            int tx, ty;
            if (GameController.PointerPressed && PointerTile(out tx, out ty) && TileCodeAt(tx, ty) == CellTileCode)
            {
                int c = CellIndexAt(tx, ty);
                DebugLog.LogValue("Farm: pressed cell " + c + " of " + CellCount());
                if (c == CellCount())
                {
                    RequestPlotPurchase();
                    return;
                }
                pressHeld = true;
                cellPressed = true;
                TimedMapItem cell = CellAt(c);
                if (cell != null)
                    cursor = new SlotEntry(cell.tileX, cell.tileY);
            }
            if (GameController.PointerReleased && pressHeld)
            {
                pressHeld = false;
                cellPressed = false;
                bool inside = PointerTile(out tx, out ty);
                if (MiddleCommand != null && inside && cursor != null && tx == cursor.X && ty == cursor.Y)
                {
                    MiddleCommand.Execute();
                    return;
                }
                if (!inside || TileCodeAt(tx, ty) != CellTileCode)
                    return;
                int c = CellIndexAt(tx, ty);
                TimedMapItem cell = CellAt(c);
                if (cell == null)
                    return;
                cursor = new SlotEntry(cell.tileX, cell.tileY);
                if (markMode)
                {
                    lastMarked = c;
                    GameController.PointerReleased = false;
                    MarkCell(c);
                    return;
                }
                GameController.PointerX -= (int)(World.tileSize * UiComponent.Unit * UiComponent.Zoom);
                GameController.PressX = GameController.PointerX;
                walkingToTap = true;
            }
        }
    }
}
