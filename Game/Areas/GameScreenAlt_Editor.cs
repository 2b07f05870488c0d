using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // What the room screen and its actions use of the owner's editor: the cells an item takes,
    // the server's editor replies (-74, -66, -43, -46) and the editor's entry and exit. The
    // editor's own algorithms (placement test, freeing cells, painting, move mode, its input and
    // grid) are declared here and fail loudly until the editor is built.
    public partial class GameScreenAlt
    {
        // The catalog (the furnishing kinds of the data cache, MarkerEntry): value is the
        // occupancy kind, listed the placement kind (0 not for sale, 2 wall item), slots the
        // shape, offsetX / offsetY the draw offset, duration and extra the two prices.
        public static ObjectList Catalog { get { return GameDataCache.ObjectKinds; } }

        public static MarkerEntry FindCatalogEntry(int id)
        {
            return GameDataCache.GetInstance().FindEntry(id);
        }

        // The first catalog index with that id; -1 none.
        public static int CatalogIndexOf(int id)
        {
            for (int i = 0; i < Catalog.Count(); i++)
            {
                if (((MarkerEntry)Catalog.Get(i)).id == id)
                    return i;
            }
            return -1;
        }

        static bool IsWallPaint(int cell)
        {
            return World.cellGraphics[cell] >= WallThreshold;
        }

        static bool InGrid(int column, int row)
        {
            return World.tileCodes != null && World.cellGraphics != null && column >= 0 && row >= 0 && column < World.mapWidth && row * World.mapWidth + column < World.tileCodes.Length && row * World.mapWidth + column < World.cellGraphics.Length;
        }

        // Code 79 for occupancy kind 1, 67 for 2, else 88 on every shape cell of the item.
        public void OccupyCells(MapMarker item)
        {
            MarkerEntry entry = FindCatalogEntry(item.entryId);
            int code = entry == null ? WallCode : entry.value == 1 ? 79 : entry.value == 2 ? 67 : WallCode;
            int tx = item.x / Cell, ty = item.y / Cell;
            if (InGrid(tx, ty))
                World.tileCodes[ty * World.mapWidth + tx] = (sbyte)code;
            if (entry == null)
                return;
            for (int i = 0; i < entry.slots.Count(); i++)
            {
                SlotEntry s = (SlotEntry)entry.slots.Get(i);
                if (InGrid(tx + s.X, ty + s.Y))
                    World.tileCodes[(ty + s.Y) * World.mapWidth + tx + s.X] = (sbyte)code;
            }
        }

        // Not for wall items; else a floor cell right under a wall cell.
        public bool IsBesideWall(MapMarker item)
        {
            MarkerEntry entry = FindCatalogEntry(item.entryId);
            if (entry != null && entry.listed == 2)
                return false;
            int tx = item.x / Cell, ty = item.y / Cell;
            if (!InGrid(tx, ty) || !InGrid(tx, ty - 1))
                return false;
            int cell = ty * World.mapWidth + tx;
            return IsWallPaint(cell - World.mapWidth) && !IsWallPaint(cell);
        }

        public void AddItemsToWorld(ObjectList items)
        {
            for (int i = 0; i < items.Count(); i++)
            {
                MapMarker item = (MapMarker)items.Get(i);
                World.objects.Add(item);
                OccupyCells(item);
            }
            World.SortObjects(World.objects);
        }

        // Reply -74: a bought item stands in the room.
        public void OnItemAdded(MapMarker item)
        {
            if (IsBesideWall(item))
                item.y += 1;
            placedItems.Add(item);
            World.objects.Add(item);
            OccupyCells(item);
            World.SortObjects(World.objects);
        }

        // Reply -66: the first item with that cell and id leaves the room; no such item changes
        // nothing (one log line). The map's handler takes over again either way.
        public void OnItemRemoved(int tileX, int tileY, int id)
        {
            MapMarker found = null;
            for (int i = 0; i < placedItems.Count() && found == null; i++)
            {
                MapMarker item = (MapMarker)placedItems.Get(i);
                if (item.entryId == id && item.x / Cell == tileX && item.y / Cell == tileY)
                    found = item;
            }
            if (found == null)
                Debug.LogError("Removal of item " + id + " at " + tileX + "," + tileY + " matches no item in the room");
            else
            {
                World.objects.Remove(found);
                placedItems.Remove(found);
                FreeCells(found);
            }
            GameScreenMessageHandler.Install();
            GameController.HideMessageBox();
        }

        // Reply -43: the paint table.
        public void OnPaintTable(NamedValuePair[] table)
        {
            paintTable = table;
            OpenPaintMenu();
            GameController.HideMessageBox();
        }

        // Reply -46: code 0 asks yes (50) / no (51); otherwise the text, code 2 reverts, and the
        // painting ends.
        public void OnPaintAnswer(short code, string text)
        {
            GameController.HideMessageBox();
            if (code == 0)
            {
                GameController.MessageBox.ShowWithOptions(text, SoftCommand.CreateWithId(RoomTexts.Yes, 50), SoftCommand.CreateWithId(RoomTexts.No, 51));
                return;
            }
            GameController.ShowMessage(text);
            if (code == 2 && paintBackup != null)
                World.cellGraphics = paintBackup;
            paintBackup = null;
            GameScreenMessageHandler.Install();
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.SetPosition(entrance.X, entrance.Y);
            MapCamera.GetInstance().Reset(roomKind + CameraKeyBase);
        }

        // The editor's state back to none; the player back into the world.
        public void CancelEditing()
        {
            selectedItem = -1;
            selectedIndex = -1;
            Editing = false;
            Placing = false;
            LeftCommand = MiddleCommand = RightCommand = null;
            GameCharacter player = GameSettings.Player;
            if (player != null && World.FindCharacterById(player.id) == null)
                ReturnPlayer();
        }

        // Editing starts at the player: the room handler takes the replies, the cursor is the
        // player's position and the player leaves the world.
        public void BeginEditAtPlayer()
        {
            ScreenAltMessageHandler.Install();
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            cursorX = player.x;
            cursorY = player.y;
            World.RemoveObject(player);
        }

        // The cursor and the player to the last accepted cursor, the camera on it.
        public void MoveToLastCursor()
        {
            if (LastCursorX == -1)
                return;
            cursorX = LastCursorX;
            cursorY = LastCursorY;
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.SetPosition(cursorX, cursorY);
            MapCamera.GetInstance().CenterOn(cursorX * Scale, cursorY * Scale);
        }

        // ---- The editor proper (built with the editor) ------------------------------------------

        public void OpenPaintMenu() { throw NotBuilt("GameScreenAlt.OpenPaintMenu"); }
        public void ApplyPaint() { throw NotBuilt("GameScreenAlt.ApplyPaint"); }
        public void FinishPainting() { throw NotBuilt("GameScreenAlt.FinishPainting"); }
        public int IsPlacementBlocked(MarkerEntry entry, int x, int y) { throw NotBuilt("GameScreenAlt.IsPlacementBlocked"); }
        public void FreeCells(MapMarker item) { throw NotBuilt("GameScreenAlt.FreeCells"); }
        public void BeginMoveMode() { throw NotBuilt("GameScreenAlt.BeginMoveMode"); }
        void ProcessEditorInput() { throw NotBuilt("GameScreenAlt.ProcessInput while editing"); }
        void DrawEditGrid(DrawSurface surface) { throw NotBuilt("GameScreenAlt.DrawEditGrid"); }
        void DrawEditCursor(DrawSurface surface) { throw NotBuilt("GameScreenAlt.PaintRoom's editor cursor"); }
    }
}
