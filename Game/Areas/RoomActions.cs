using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The room screen's small actions, each holding exactly what it was made with and run later
    // by the menu, popup, purchase choice or message box that holds it. The keyboard callbacks
    // are in RoomActions_Callbacks.cs, the row commands in RoomActions_Rows.cs.

    // A visitor's entry: asks for that player (-69).
    public class VisitorAction : CommandAction
    {
        public readonly MapWalker walker;

        public VisitorAction(MapWalker walker) { this.walker = walker; }

        public override void Run()
        {
            MapRequests.GetInstance().SendCmdM69(walker.id);
        }
    }

    // A paint of the paint list: the editor paints with it from the last cursor.
    public class SelectPaintAction : CommandAction
    {
        public readonly GameScreenAlt screen;
        public readonly int paintValue;

        public SelectPaintAction(GameScreenAlt screen, int paintValue)
        {
            this.screen = screen;
            this.paintValue = paintValue;
        }

        public override void Run()
        {
            screen.MiddleCommand = null;
            MapCamera.manual = true;
            screen.MoveToLastCursor();
            screen.selectedIndex = paintValue;
            screen.paintMode = paintValue < GameScreenAlt.WallThreshold ? 1 : 0;
        }
    }

    public class OpenCategoryAction : CommandAction
    {
        public readonly GameScreenAlt screen;
        public readonly string category;

        public OpenCategoryAction(GameScreenAlt screen, string category)
        {
            this.screen = screen;
            this.category = category;
        }

        public override void Run() { screen.OpenCategory(category); }
    }

    // The catalog popup's close action: back to the categories.
    public class ReopenCategoriesAction : CommandAction
    {
        public readonly GameScreenAlt screen;

        public ReopenCategoriesAction(GameScreenAlt screen) { this.screen = screen; }

        public override void Run() { screen.OpenCategoryPanel(); }
    }

    // A catalog row: the editor places that entry from the player (or the last cursor).
    public class StartPlacingAction : CommandAction
    {
        public readonly string itemName;
        public readonly GameScreenAlt screen;
        public readonly int catalogIndex;

        public StartPlacingAction(string itemName, GameScreenAlt screen, int catalogIndex)
        {
            this.itemName = itemName;
            this.screen = screen;
            this.catalogIndex = catalogIndex;
        }

        public override void Run()
        {
            screen.BeginEditAtPlayer();
            screen.MoveToLastCursor();
            MapCamera.manual = true;
            GameScreenAlt.Placing = true;
            GameScreenAlt.Editing = true;
            screen.selectedIndex = catalogIndex;
            screen.placingName = itemName;
            screen.LeftCommand = screen.MiddleCommand = screen.RightCommand = null;
        }
    }

    public class CancelPurchaseAction : CommandAction
    {
        public readonly GameScreenAlt screen;

        public CancelPurchaseAction(GameScreenAlt screen) { this.screen = screen; }

        public override void Run()
        {
            screen.CancelEditing();
            GameScreenAlt.LastCursorX = GameScreenAlt.LastCursorY = -1;
            GameController.HideMessageBox();
        }
    }

    // One way to pay for the entry at the cursor: -74 (id, tile x, tile y, currency), then the
    // entries of that name again.
    public class BuyItemAction : CommandAction
    {
        public readonly GameScreenAlt screen;
        public readonly MarkerEntry entry;
        public readonly int currency;
        public readonly string itemName;

        public BuyItemAction(GameScreenAlt screen, MarkerEntry entry, int currency, string itemName)
        {
            this.screen = screen;
            this.entry = entry;
            this.currency = currency;
            this.itemName = itemName;
        }

        public override void Run()
        {
            MapMarker item = new MapMarker();
            item.Init(currency, screen.cursorX, screen.cursorY, 0, entry.id);
            MapRequests.GetInstance().SendCmdM74(item);
            screen.OpenCategory(itemName);
        }
    }

    // The transfer dialog's submit: -88 with 1 and the first two fields once the map screen's
    // three-field check accepts them, and the dialog overlay closes; a refusal shows the check's
    // message over the dialog, which stays open, and nothing is sent.
    public class DialogSubmitAction : CommandAction
    {
        public readonly TextField[] fields;

        public DialogSubmitAction(TextField[] fields) { this.fields = fields; }

        public override void Run()
        {
            if (!GameScreen.CheckInputForm(fields))
                return;
            GameRequests.GetInstance().SendCmdM88Variant2(fields[0].GetText(), fields[1].GetText());
            GameController.ShowLoading();
            GameController.OverlayPanel = null;
        }
    }

    public class RemoveItemAction : CommandAction
    {
        public readonly MapMarker item;

        public RemoveItemAction(MapMarker item) { this.item = item; }

        public override void Run()
        {
            ScreenAltMessageHandler.Install();
            MapRequests.GetInstance().SendCmdM66(item);
            GameController.ShowLoading();
        }
    }
}
