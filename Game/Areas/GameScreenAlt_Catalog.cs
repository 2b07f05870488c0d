using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The owner's catalog menus and the item menu: categories, the entries of a category as
    // icon rows, the two ways to pay, and pick-up / mirror / remove on the item at the cursor.
    public partial class GameScreenAlt
    {
        // A catalog name is the category, this separator and the item name.
        public const string CategorySeparator = "/";
        public const int CatalogRowHeight = 70;

        // The category of a catalog name, or null when it has no separator.
        public static string CategoryOf(string name)
        {
            int at = name == null ? -1 : name.IndexOf(CategorySeparator);
            return at < 0 ? null : name.Substring(0, at);
        }

        public static string ItemNameOf(string name)
        {
            int at = name == null ? -1 : name.IndexOf(CategorySeparator);
            return at < 0 ? name ?? "" : name.Substring(at + CategorySeparator.Length);
        }

        // Owner panel entry 2: furnish, paint, and move only with placed items.
        public void OpenEditPanel()
        {
            ObjectList entries = new ObjectList();
            entries.Add(SoftCommand.CreateWithId(RoomTexts.Furnish, 6));
            entries.Add(SoftCommand.CreateWithId(RoomTexts.PaintRoom, 7));
            if (placedItems.Count() > 0)
                entries.Add(SoftCommand.CreateWithId(RoomTexts.MoveItems, 8));
            GameController.PopupMenu.ShowSlidePanel(entries, PanelMenu);
        }

        // One entry per category of the entries for sale, in order of first appearance.
        public void OpenCategoryPanel()
        {
            ObjectList entries = new ObjectList();
            System.Collections.Generic.List<string> seen = new System.Collections.Generic.List<string>();
            for (int i = 0; i < Catalog.Count(); i++)
            {
                MarkerEntry entry = (MarkerEntry)Catalog.Get(i);
                string category = entry.listed != 0 ? CategoryOf(entry.name) : null;
                if (category == null || seen.Contains(category))
                    continue;
                seen.Add(category);
                entries.Add(new SoftCommand(category, new OpenCategoryAction(this, category)));
            }
            GameController.PopupMenu.ShowSlidePanel(entries, PanelDoor);
        }

        // The entries for sale whose name contains text, as icon rows in the popup; closing the
        // popup goes back to the categories.
        public void OpenCategory(string text)
        {
            CancelEditing();
            int s = Scale;
            ObjectList rows = new ObjectList();
            int size = 0;
            for (int i = 0; i < Catalog.Count(); i++)
            {
                MarkerEntry entry = (MarkerEntry)Catalog.Get(i);
                if (entry.listed == 0 || entry.name == null || entry.name.IndexOf(text ?? "") < 0)
                    continue;
                string itemName = ItemNameOf(entry.name);
                string price = GameController.FormatAmounts(entry.duration, entry.extra);
                rows.Add(new CatalogItemCommand("", new StartPlacingAction(itemName, this, i), entry, itemName, price, CatalogRowHeight * s));
                ImageEntry icon = GameDataCache.GetInstance().GetOrRequestIcon(entry.frameId);
                if (icon != null && size < icon.height * s)
                    size = icon.height * s + 40;
                UiFont label = GameController.Font2, prices = GameController.Font0;
                if (label != null && size < label.MeasureString(itemName))
                    size = label.MeasureString(itemName) + 2;
                if (prices != null && size < prices.MeasureString(price))
                    size = prices.MeasureString(price) + 2;
            }
            size = System.Math.Max(size, CatalogRowHeight * s);
            if (rows.Count() == 0)
                return;
            PopupMenu popup = GameController.PopupMenu;
            popup.ShowAt(rows, GameController.CenterX, GameController.ScreenHeight - size - 10, size, size);
            popup.closeAction = new ReopenCategoriesAction(this);
        }

        // The two ways to pay for the entry at the cursor, unless it may not stand there.
        public void OpenPurchaseOptions(int catalogIndex, string itemName)
        {
            MarkerEntry entry = (MarkerEntry)Catalog.Get(catalogIndex);
            if (IsPlacementBlocked(entry, cursorX, cursorY) == 1)
                return;
            GameController.ShowAmountChoice(entry.duration, entry.extra, new BuyItemAction(this, entry, 1, itemName),
                new BuyItemAction(this, entry, 2, itemName), new CancelPurchaseAction(this));
        }

        // Soft key 3: the item menu.
        public void OpenItemPanel()
        {
            ObjectList entries = new ObjectList();
            entries.Add(SoftCommand.CreateWithId(RoomTexts.PickUp, 11));
            entries.Add(SoftCommand.CreateWithId(RoomTexts.Mirror, 12));
            entries.Add(SoftCommand.CreateWithId(RoomTexts.Remove, 13));
            GameController.PopupMenu.ShowSlidePanel(entries, PanelMenu);
        }

        // The editor's menu entries; 11 to 13 act on the item at the cursor.
        public void OnEditorMenuItem(int id, MapMarker item)
        {
            switch (id)
            {
            case 6: OpenCategoryPanel(); return;
            case 7:
                Editing = true;
                if (paintTable == null)
                    RequestPaintTable();
                else
                    OpenPaintMenu();
                return;
            case 8:
                Moving = true;
                BeginMoveMode();
                return;
            }
            if (item == null)
            {
                GameController.ShowMessage(RoomTexts.NothingHere);
                return;
            }
            if (OnItemMenu(id))
                return;
            switch (id)
            {
            case 13:
                GameController.ShowMessageWithAction(RoomTexts.RemoveConfirm, new RemoveItemAction(item));
                break;
            }
        }

        int IndexOfItem(MapMarker item)
        {
            for (int i = 0; i < placedItems.Count(); i++)
            {
                if (placedItems.Get(i) == item)
                    return i;
            }
            return -1;
        }

        // The paint table, with the room handler installed for the reply.
        public void RequestPaintTable()
        {
            ScreenAltMessageHandler.Install();
            GameController.ShowLoading();
            MapRequests.GetInstance().SendCmdM43();
        }
    }
}
