using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The placed items under the editor: the server's additions (-74) and removals (-66), the
    // item menu's pick-up and mirror on the cursor's cell, move mode's start and end, and the
    // editor's share of the frame's input.
    public partial class GameScreenAlt
    {
        // Reply -74: the bought item (x and y already in pixels) joins the room.
        public void OnItemAdded(MapMarker item)
        {
            if (item == null)
                return;
            if (IsBesideWall(item))
                item.y += 1;
            placedItems.Add(item);
            World.objects.Add(item);
            OccupyCells(item);
            World.SortObjects(World.objects);
        }

        // Reply -66: the first item of that id on that cell leaves the room. Its cells are freed
        // while it still counts among the placed items, so that an item sharing the cell keeps
        // them taken. A removal of no item changes nothing and says so in the log.
        public void OnItemRemoved(int tileX, int tileY, int id)
        {
            int found = -1;
            for (int i = 0; i < placedItems.Count() && found == -1; i++)
            {
                MapMarker item = PlacedAt(i);
                if (item != null && item.x / 24 == tileX && item.y / 24 == tileY && item.entryId == id)
                    found = i;
            }
            if (found == -1)
                Debug.LogError("Removal of item " + id + " at " + tileX + "," + tileY + " matches no item in the room");
            else
            {
                MapMarker item = PlacedAt(found);
                FreeCells(item);
                World.RemoveObject(item);
                placedItems.RemoveAt(found);
                if (selectedItem == found)
                    selectedItem = -1;
                else if (selectedItem > found)
                    selectedItem--;
                if (touchedItem == found)
                    touchedItem = -1;
                else if (touchedItem > found)
                    touchedItem--;
            }
            GameScreenMessageHandler.Install();
            GameController.HideMessageBox();
        }

        // Menu 11 picks the item up, 12 mirrors it (-71 with the same cell on both ends); false
        // for ids it does not own.
        public bool OnItemMenu(int id)
        {
            if (id != 11 && id != 12)
                return false;
            MapMarker item = ItemAtCursor();
            int index = IndexOfItem(item);
            if (item == null)
            {
                GameController.ShowMessage(RoomEditor.NothingHereText);
                return true;
            }
            if (id == 11)
            {
                selectedItem = index;
                selectedIndex = CatalogIndexOf(item.entryId);
                LeftCommand = MiddleCommand = RightCommand = null;
                FreeCells(item);
                savedItem = new SlotEntry(cursorX / 24, cursorY / 24);
                savedItem.Value = item.entryId;
                return true;
            }
            item.transform = (sbyte)(item.transform == 0 ? 2 : 0);
            int tx = cursorX / 24, ty = cursorY / 24;
            MapRequests.GetInstance().SendCmdM71(item.entryId, tx, ty, tx, ty, item.transform);
            return true;
        }

        // Move mode: a finish command (id 4) on the right, the cursor at the local player, who
        // leaves the world while the owner moves things.
        public void BeginMoveMode()
        {
            RightCommand = new SoftCommand(RoomEditor.FinishText, (sbyte)4);
            LeftCommand = null;
            Editing = true;
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                cursorX = player.x;
                cursorY = player.y;
                World.RemoveObject(player);
            }
        }

        // Command 4.
        public void EndMoving()
        {
            CancelEditing();
            Moving = false;
            MapCamera.manual = false;
        }

        // Slot 5: the soft keys first; then, while editing, move mode's, painting's or placing's
        // input; the map's own input last unless a painting or placing drag holds the pointer.
        public override void ProcessInput()
        {
            base.ProcessInput();
            if (Editing && Moving)
                ProcessMoveInput();
            else if (Editing && paintMode != -1)
            {
                if (ProcessPaintInput())
                    return;
            }
            else if (Editing && Placing && ProcessPlaceInput())
                return;
            if (GameController.World != null)
                GameController.World.HandleMapInput();
        }

        // Placing: a press on the accept button offers the purchase (items for sale), on the
        // cancel button ends placing; a press on the item's icon drags the cursor until the
        // release. True while the input ends here (a drag, or the cancel).
        public bool ProcessPlaceInput()
        {
            MarkerEntry entry = CatalogAt(selectedIndex);
            if (entry == null)
                return false;
            int mapX = MapX(GameController.PointerX), mapY = MapY(GameController.PointerY);
            if (GameController.PointerPressed)
            {
                int bx = cursorX + entry.offsetX - dragOffsetX, by = cursorY + entry.offsetY - dragOffsetY;
                if (HitButton(bx - 30, by - 36))
                {
                    LastCursorX = cursorX;
                    LastCursorY = cursorY;
                    GameController.PointerPressed = false;
                    if (entry.listed != 0)
                        OpenPurchaseOptions(selectedIndex, placingName);
                }
                else if (HitButton(bx + 6, by - 36))
                {
                    CancelEditing();
                    LastCursorX = LastCursorY = -1;
                    GameController.PointerPressed = false;
                    return true;
                }
                ImageEntry icon = GameDataCache.GetInstance().GetOrRequestIcon(entry.frameId);
                if (GameController.PointerPressed && icon != null && HitIcon(bx - 12, by - 12, icon.width, icon.height))
                {
                    dragOffsetX = mapX - cursorX;
                    dragOffsetY = mapY - cursorY;
                    cursorX = mapX;
                    cursorY = mapY;
                    editorDragging = true;
                    GameController.PointerPressed = false;
                }
            }
            return DragCursor(mapX, mapY);
        }

        // The icon's rectangle (its size unscaled) at a map position, in screen pixels.
        static bool HitIcon(int mapX, int mapY, int width, int height)
        {
            int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
            float camX = MapCamera.instance == null ? 0f : MapCamera.instance.x;
            float camY = MapCamera.instance == null ? 0f : MapCamera.instance.y;
            return GameController.HitTestIfPressed((int)(mapX * unit - camX), (int)(mapY * unit - camY), width, height);
        }

        // The cursor follows a held pointer; the release puts it back by the drag offset. True
        // while a drag lasts (the frame's input ends with it).
        bool DragCursor(int mapX, int mapY)
        {
            if (!editorDragging)
                return false;
            if (GameController.PointerHeld)
            {
                cursorX = mapX;
                cursorY = mapY;
            }
            if (GameController.PointerReleased)
            {
                cursorX -= dragOffsetX;
                cursorY -= dragOffsetY;
                dragOffsetX = dragOffsetY = 0;
                editorDragging = false;
            }
            return true;
        }

        // A button square of 24 x the display scale at a map position, in screen pixels.
        static bool HitButton(int mapX, int mapY)
        {
            int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
            float camX = MapCamera.instance == null ? 0f : MapCamera.instance.x;
            float camY = MapCamera.instance == null ? 0f : MapCamera.instance.y;
            return GameController.HitTestIfPressed((int)(mapX * unit - camX), (int)(mapY * unit - camY), 24 * unit, 24 * unit);
        }

        // Painting: a press on the accept button applies the paint, on the cancel button
        // finishes; a press on the cursor's cell drags the cursor until the release. True while
        // the input ends here (a drag, or the finish).
        public bool ProcessPaintInput()
        {
            int mapX = MapX(GameController.PointerX), mapY = MapY(GameController.PointerY);
            if (GameController.PointerPressed)
            {
                int bx = cursorX - dragOffsetX, by = cursorY - dragOffsetY - 24;
                if (HitButton(bx - 18, by))
                {
                    OnEditorCommand(0);
                    GameController.PointerPressed = false;
                }
                else if (HitButton(bx + 18, by))
                {
                    OnEditorCommand(1);
                    GameController.PointerPressed = false;
                    return true;
                }
                if (GameController.PointerPressed && mapX >= cursorX - 12 && mapX <= cursorX + 12 && mapY >= cursorY - 12 && mapY <= cursorY + 12)
                {
                    dragOffsetX = mapX - cursorX;
                    dragOffsetY = mapY - cursorY;
                    cursorX = mapX;
                    cursorY = mapY;
                    editorDragging = true;
                    GameController.PointerPressed = false;
                }
            }
            return DragCursor(mapX, mapY);
        }
    }
}
