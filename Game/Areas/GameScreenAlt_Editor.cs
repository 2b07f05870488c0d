using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The owner's room editor of the room screen: placement tests on the room grid, the cells an
    // item takes and frees, painting cells against the paint table with its backup and the -46
    // question, move mode (press, drag, tap, drop with -71) and the edit grid's cell frames.
    // Cells are 24 x 24 map pixels; placement tests take the cell of (p + 12) / 24, everything
    // else p / 24.
    public partial class GameScreenAlt
    {
        // ---- The room grid and the catalog ---------------------------------------------------

        // The grid lives in World: one paint value and one tile code per cell, row-major.
        static short[] PaintGrid { get { return World.cellGraphics; } }
        static sbyte[] TileCodes { get { return World.tileCodes; } }
        static int GridWidth { get { return World.mapWidth; } }

        // The furnishing catalog: the kinds list of the data cache (MarkerEntry: id, name,
        // frameId the icon, value the occupancy kind, offsetX / offsetY the draw offset, listed
        // the placement kind, slots the shape, duration and extra the two prices).
        public static ObjectList Catalog { get { return GameDataCache.ObjectKinds; } }

        public static MarkerEntry FindCatalogEntry(int id)
        {
            return GameDataCache.GetInstance().FindEntry(id);
        }

        public const int WallItem = 2;

        static int CellIndex(int tx, int ty)
        {
            short[] grid = PaintGrid;
            int w = GridWidth;
            if (grid == null || w <= 0 || tx < 0 || ty < 0 || tx >= w)
                return -1;
            int i = ty * w + tx;
            return i < grid.Length ? i : -1;
        }

        static bool IsWallCell(int tx, int ty)
        {
            int i = CellIndex(tx, ty);
            return i >= 0 && PaintGrid[i] >= WallThreshold;
        }

        static bool IsFloorCell(int tx, int ty)
        {
            int i = CellIndex(tx, ty);
            return i >= 0 && PaintGrid[i] < WallThreshold;
        }

        // A cell outside the grid, or one the code grid does not reach, counts as blocked.
        static int CodeAt(int tx, int ty)
        {
            int i = CellIndex(tx, ty);
            sbyte[] codes = TileCodes;
            return i < 0 || codes == null || i >= codes.Length ? RoomEditor.Blocked : codes[i];
        }

        static void SetCode(int tx, int ty, sbyte code)
        {
            int i = CellIndex(tx, ty);
            sbyte[] codes = TileCodes;
            if (i >= 0 && codes != null && i < codes.Length)
                codes[i] = code;
        }

        public static MarkerEntry CatalogAt(int index)
        {
            ObjectList catalog = Catalog;
            return catalog == null || index < 0 || index >= catalog.Count() ? null : catalog.Get(index) as MarkerEntry;
        }

        public static int CatalogIndexOf(int id)
        {
            ObjectList catalog = Catalog;
            for (int i = 0; catalog != null && i < catalog.Count(); i++)
            {
                MarkerEntry entry = catalog.Get(i) as MarkerEntry;
                if (entry != null && entry.id == id)
                    return i;
            }
            return -1;
        }

        static MarkerEntry EntryOf(MapMarker item)
        {
            return item == null ? null : CatalogAt(CatalogIndexOf(item.entryId));
        }

        MapMarker PlacedAt(int index)
        {
            return index < 0 || index >= placedItems.Count() ? null : placedItems.Get(index) as MapMarker;
        }

        // ---- Cells ---------------------------------------------------------------------------

        static sbyte OccupancyCode(int kind)
        {
            return kind == 1 ? RoomEditor.TakenKind1 : kind == 2 ? RoomEditor.TakenKind2 : RoomEditor.Blocked;
        }

        // The item's own cell and every shape cell get the code of its occupancy kind. The own
        // cell is taken even when the shape does not list (0, 0): a floor item is placed only
        // where its own cell is free floor, and left free that cell would take a second item
        // on top of the first.
        public void OccupyCells(MapMarker item)
        {
            MarkerEntry entry = EntryOf(item);
            if (entry == null)
                return;
            sbyte code = OccupancyCode(entry.value);
            SetCode(item.x / 24, item.y / 24, code);
            for (int i = 0; i < entry.slots.Count(); i++)
            {
                SlotEntry d = entry.slots.Get(i) as SlotEntry;
                if (d != null)
                    SetCode(item.x / 24 + d.X, item.y / 24 + d.Y, code);
            }
        }

        // Frees the item's own and shape cells only when no other placed item stands on its cell.
        public void FreeCells(MapMarker item)
        {
            MarkerEntry entry = EntryOf(item);
            if (entry == null)
                return;
            int tx = item.x / 24, ty = item.y / 24, count = 0;
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker other = PlacedAt(i);
                if (other != null && other.x / 24 == tx && other.y / 24 == ty)
                    count++;
            }
            if (count != 1)
                return;
            SetCode(tx, ty, RoomEditor.FreeFloor);
            for (int i = 0; i < entry.slots.Count(); i++)
            {
                SlotEntry d = entry.slots.Get(i) as SlotEntry;
                if (d != null)
                    SetCode(tx + d.X, ty + d.Y, RoomEditor.FreeFloor);
            }
        }

        // Each item joins World.objects and takes its cells; then the objects are sorted.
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

        // A floor item on a floor cell right under a wall cell.
        public bool IsBesideWall(MapMarker item)
        {
            MarkerEntry entry = EntryOf(item);
            if (entry == null || entry.listed == WallItem)
                return false;
            int tx = item.x / 24, ty = item.y / 24;
            return IsWallCell(tx, ty - 1) && IsFloorCell(tx, ty);
        }

        // 1 when the entry may not go to (x, y), else 0. Floor items need free floor under every
        // cell of their shape (refused silently); wall items need a floor cell right under a
        // wall cell that no other item of the same id uses (refused with a message).
        public int IsPlacementBlocked(MarkerEntry entry, int x, int y)
        {
            if (entry == null)
                return 1;
            int tx = (x + 12) / 24, ty = (y + 12) / 24;
            if (entry.listed != WallItem)
            {
                if (CodeAt(tx, ty) != RoomEditor.FreeFloor)
                    return 1;
                for (int i = 0; i < entry.slots.Count(); i++)
                {
                    SlotEntry d = entry.slots.Get(i) as SlotEntry;
                    if (d != null && CodeAt(tx + d.X, ty + d.Y) != RoomEditor.FreeFloor)
                        return 1;
                }
                return 0;
            }
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker other = PlacedAt(i);
                if (i != selectedItem && other != null && other.entryId == entry.id && other.x / 24 == tx && other.y / 24 == ty)
                {
                    GameController.ShowMessage(RoomEditor.AlreadyThereText);
                    return 1;
                }
            }
            if (IsWallCell(tx, ty - 1) && IsFloorCell(tx, ty))
                return 0;
            GameController.ShowMessage(RoomEditor.WallOnlyText);
            return 1;
        }

        // ---- Painting ------------------------------------------------------------------------

        static bool NotSold(NamedValuePair paint)
        {
            return paint == null || (paint.first == -1 && paint.second == -1);
        }

        NamedValuePair PaintAt(int value)
        {
            return paintTable == null || value < 0 || value >= paintTable.Length ? null : paintTable[value];
        }

        // Reply -43: the paint table, kept for the next paintings; the paint menu opens.
        public void OnPaintTable(NamedValuePair[] table)
        {
            paintTable = table;
            OpenPaintMenu();
            GameController.HideMessageBox();
        }

        // The paint menu: the cursor at the player (who leaves the world), the grid backed up
        // once, the apply (0), finish (1) and paint list (5) commands, and one row per paint
        // that is sold for at least one currency.
        public void OpenPaintMenu()
        {
            BeginEditAtPlayer();
            if (paintBackup == null && PaintGrid != null)
                paintBackup = (short[])PaintGrid.Clone();
            Placing = false;
            MiddleCommand = applyCommand;
            RightCommand = finishCommand;
            LeftCommand = SoftCommand.CreateWithId(RoomTexts.PaintList, 5);
            ObjectList rows = new ObjectList();
            for (int i = 0; paintTable != null && i < paintTable.Length; i++)
            {
                NamedValuePair paint = paintTable[i];
                if (NotSold(paint))
                    continue;
                rows.Add(new PaintOptionCommand(PaintLabel(paint), new SelectPaintAction(this, i), i));
            }
            if (rows.Count() == 0)
                return;
            int size = 50 * Scale;
            GameController.PopupMenu.ShowAt(rows, GameController.CenterX, GameController.ScreenHeight - size - 10, size, size);
        }

        // The paint's name and its two prices.
        static string PaintLabel(NamedValuePair paint)
        {
            return paint.name + RoomTexts.PriceOpen + GameController.FormatAmounts(paint.first, paint.second) + RoomTexts.PriceClose;
        }

        // Command 0: the selected paint onto the cursor's cell, unless the cell's own paint is
        // not sold or the paint is of the other kind (floor onto wall, wall onto floor).
        public void ApplyPaint()
        {
            int p = selectedIndex;
            if (p == -1)
                return;
            int i = CellIndex((cursorX + 12) / 24, (cursorY + 12) / 24);
            if (i < 0)
            {
                GameController.ShowMessage(RoomEditor.NotPaintableText);
                return;
            }
            int current = PaintGrid[i];
            bool wallPaint = p >= WallThreshold, wallCell = current >= WallThreshold;
            if (NotSold(PaintAt(current)) || wallPaint != wallCell)
            {
                GameController.ShowMessage(RoomEditor.NotPaintableText);
                return;
            }
            LastCursorX = cursorX;
            LastCursorY = cursorY;
            PaintGrid[i] = (short)p;
        }

        bool PaintChanged()
        {
            short[] grid = PaintGrid;
            if (grid == null || paintBackup == null)
                return false;
            if (grid.Length != paintBackup.Length)
                return true;
            for (int i = 0; i < grid.Length; i++)
                if (grid[i] != paintBackup[i])
                    return true;
            return false;
        }

        // Command 1: ends painting; a changed grid is put to the server as a question (-46
        // mode 0), an unchanged one sends nothing.
        public void FinishPainting()
        {
            selectedIndex = -1;
            paintMode = -1;
            LastCursorX = LastCursorY = -1;
            if (PaintChanged())
            {
                MapRequests.GetInstance().SendCmdM46(PaintGrid, 0);
                GameController.ShowLoading();
            }
            ReturnPlayer();
            Editing = false;
            LeftCommand = MiddleCommand = RightCommand = null;
        }

        // Reply -46: code 0 asks (yes = command 50, no = command 51); any other code is the
        // server's last word, and 2 undoes the painting.
        public void OnPaintAnswer(short code, string text)
        {
            GameController.HideMessageBox();
            if (code == 0)
            {
                GameController.MessageBox.ShowWithOptions(text, new SoftCommand(RoomEditor.YesText, (sbyte)50, this),
                                                         new SoftCommand(RoomEditor.NoText, (sbyte)51, this));
                return;
            }
            GameController.ShowMessage(text);
            if (code == 2)
                RestorePaintBackup();
            paintBackup = null;
            GameScreenMessageHandler.Install();
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.SetPosition(entrance.X, entrance.Y);
            MapCamera.GetInstance().Reset(roomKind + CameraKeyBase);
        }

        void RestorePaintBackup()
        {
            short[] grid = PaintGrid;
            if (grid != null && paintBackup != null)
                Array.Copy(paintBackup, grid, Math.Min(grid.Length, paintBackup.Length));
        }

        // Command 50: the painting is bought.
        public void CommitPaint()
        {
            if (PaintGrid == null)
                return;
            MapRequests.GetInstance().SendCmdM46(PaintGrid, 1);
            GameController.ShowLoading();
        }

        // Command 51: the painting is dropped.
        public void RevertPaint()
        {
            RestorePaintBackup();
            paintBackup = null;
            GameScreenMessageHandler.Install();
        }

        // The editor's commands (apply, finish painting, end moving, commit, revert); false for ids
        // it does not own.
        public bool OnEditorCommand(int id)
        {
            switch (id)
            {
            case 0: ApplyPaint(); return true;
            case 1: FinishPainting(); return true;
            case 4: EndMoving(); return true;
            case 50: CommitPaint(); return true;
            case 51: RevertPaint(); return true;
            }
            return false;
        }

        // ---- Entering and leaving the editor ------------------------------------------------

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

        // ---- Move mode -----------------------------------------------------------------------

        static int MapX(int pointerX) { return MapCoord(pointerX, MapCamera.instance == null ? 0f : MapCamera.instance.x); }
        static int MapY(int pointerY) { return MapCoord(pointerY, MapCamera.instance == null ? 0f : MapCamera.instance.y); }

        static int MapCoord(int pointer, float camera)
        {
            float zoom = UiComponent.Zoom > 0f ? UiComponent.Zoom : 1f;
            int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
            return (int)((pointer / zoom + camera) / unit);
        }

        // One frame of move mode: press, drag, and the release that picks or drops an item.
        public void ProcessMoveInput()
        {
            int mapX = MapX(GameController.PointerX), mapY = MapY(GameController.PointerY);
            if (GameController.PointerPressed)
            {
                cursorX = mapX;
                cursorY = mapY;
                dragOffsetX = cursorX % 24;
                dragOffsetY = cursorY % 24;
                editorDragging = true;
                MapMarker touched = PlacedAt(touchedItem);
                if (touchedItem == -1)
                    GameController.PointerPressed = false;
                else if (touched != null && mapX - touched.x >= 0 && mapX - touched.x <= 24 && mapY - touched.y >= 0 && mapY - touched.y <= 24)
                {
                    GameController.PointerPressed = false;
                    dragOnItem = true;
                }
            }
            bool moved = false;
            if (editorDragging)
            {
                int dx = Math.Abs(GameController.PressX - GameController.PointerX);
                int dy = Math.Abs(GameController.PressY - GameController.PointerY);
                if (GameController.PointerHeld && ((dragOnItem && dx > RoomEditor.DragSlop) || dy > RoomEditor.DragSlop))
                {
                    cursorX = mapX;
                    cursorY = mapY;
                    moved = PlacedAt(touchedItem) != null;
                }
                if (GameController.PointerReleased)
                {
                    dragOnItem = false;
                    if (dx < RoomEditor.DragSlop && dy < RoomEditor.DragSlop)
                    {
                        if (selectedItem == -1)
                            moved = PickAt(GameController.PointerX, GameController.PointerY) || moved;
                        else
                            DropTouched();
                        RightCommand = new SoftCommand(RoomEditor.FinishText, (sbyte)4);
                    }
                    editorDragging = false;
                }
            }
            MapMarker selected = PlacedAt(selectedItem);
            if (moved && selected != null)
            {
                selected.x = cursorX - dragOffsetX;
                selected.y = cursorY - dragOffsetY;
                World.SortObjects(World.objects);
            }
            if (dragOnItem)
                GameController.PointerReleased = false;
        }

        // A tap with nothing selected: the first item on the tapped cell is picked up.
        bool PickAt(int pointerX, int pointerY)
        {
            int span = World.tileSize * (UiComponent.Unit > 0 ? UiComponent.Unit : 1);
            float zoom = UiComponent.Zoom > 0f ? UiComponent.Zoom : 1f;
            float camX = MapCamera.instance == null ? 0f : MapCamera.instance.x;
            float camY = MapCamera.instance == null ? 0f : MapCamera.instance.y;
            int tx = (int)((pointerX / zoom + camX) / span), ty = (int)((pointerY / zoom + camY) / span);
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker item = PlacedAt(i);
                if (item == null || item.x / 24 != tx || item.y / 24 != ty)
                    continue;
                touchedItem = selectedItem = i;
                selectedIndex = CatalogIndexOf(item.entryId);
                LeftCommand = MiddleCommand = RightCommand = null;
                FreeCells(item);
                MapCamera.manual = true;
                savedItem = new SlotEntry(cursorX / 24, cursorY / 24);
                savedItem.Value = item.entryId;
                return true;
            }
            return false;
        }

        // A tap with an item selected: the item is dropped on the cursor's cell unless it is
        // blocked there; the drop is reported with -71 and move mode starts over (the cursor
        // back at the local player, ready for the next item).
        void DropTouched()
        {
            MapMarker item = PlacedAt(touchedItem);
            if (item == null || IsPlacementBlocked(EntryOf(item), item.x, item.y) == 1)
            {
                selectedItem = selectedIndex = -1;
                return;
            }
            MapRequests.GetInstance().SendCmdM71(savedItem.Value, savedItem.X, savedItem.Y, cursorX / 24, cursorY / 24, item.transform);
            selectedItem = selectedIndex = -1;
            item.x = item.targetX = ((item.x + dragOffsetX) / 24) * 24;
            item.y = item.targetY = ((item.y + dragOffsetY) / 24) * 24;
            OccupyCells(item);
            if (IsBesideWall(item))
                item.y += 1;
            World.SortObjects(World.objects);
            BeginMoveMode();
        }

        // ---- The edit grid -------------------------------------------------------------------

        // The cells the edit grid frames now, as cell indexes in row-major order.
        public ObjectList EditGridCells()
        {
            ObjectList cells = new ObjectList();
            short[] grid = PaintGrid;
            int w = GridWidth;
            if (grid == null || w <= 0)
                return cells;
            MarkerEntry entry = CatalogAt(selectedIndex);
            if ((Placing || selectedItem != -1) && entry != null)
            {
                int cursorCell = CellIndex(cursorX / 24, cursorY / 24);
                for (int i = 0; i < grid.Length; i++)
                {
                    if (entry.listed == WallItem)
                    {
                        if (i > 0 && i >= w && grid[i] < WallThreshold && grid[i - w] >= WallThreshold)
                            cells.Add(i);
                    }
                    else if (i != cursorCell && CodeAt(i % w, i / w) == RoomEditor.FreeFloor)
                        cells.Add(i);
                }
            }
            else if (selectedIndex != -1 && paintMode != -1)
            {
                for (int i = 0; i < grid.Length; i++)
                {
                    bool wall = grid[i] >= WallThreshold;
                    if (paintMode == 0 ? wall && !NotSold(PaintAt(grid[i])) : !wall)
                        cells.Add(i);
                }
            }
            return cells;
        }

        // A frame of (size - 1) x (size - 1) map pixels at (x, y), times the display scale.
        public void DrawCellFrame(DrawSurface surface, int x, int y, int colourIndex, int size)
        {
            int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
            surface.SetColor(frameColours[colourIndex & 1]);
            surface.DrawRect(x * unit, y * unit, (size - 1) * unit, (size - 1) * unit);
        }

        public void DrawEditGrid(DrawSurface surface)
        {
            ObjectList cells = EditGridCells();
            int w = GridWidth;
            for (int i = 0; i < cells.Count(); i++)
            {
                int cell = (int)cells.Get(i);
                DrawCellFrame(surface, (cell % w) * 24 + 2, (cell / w) * 24 + 2, 0, 20);
            }
            bool painting = !(Placing || selectedItem != -1) && selectedIndex != -1 && paintMode != -1;
            if (painting && World.tileSheet != null)
            {
                int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
                World.tileSheet.DrawFrame(selectedIndex, (cursorX - dragOffsetX) * unit, (cursorY - dragOffsetY) * unit, 0, 0, surface);
            }
            if (paintMode != -1)
                DrawCellFrame(surface, cursorX - dragOffsetX, cursorY - dragOffsetY, 1, 24);
        }
    }
}
