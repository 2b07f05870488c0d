using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with a screen that opens the shared grid over itself,
    // at the device's display scale (2 on the default device).
    public class PlayerGridHost : ScriptHost
    {
        protected virtual int GridScale { get { return 0; } }

        void LateUpdate()
        {
            if (GameController.CurrentScreen == null || !(GameController.CurrentScreen is PlayerGridOpener || GameController.CurrentScreen is TextListScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerGridOpener(GridScale);
            }
        }
    }

    // The same at display scale 1 (painter, fonts, layout unit, the logical screen 480 x 320).
    public class PlayerGridHost1 : PlayerGridHost
    {
        protected override int GridScale { get { return 1; } }
    }

    // An entry of the player's grid: the first run opens the quantity popup, the run from the
    // popup's confirm button logs the quantity and closes the popup.
    public class PlayerGridEntry : SoftCommand
    {
        public PlayerGridEntry(int index) : base("Seed " + index, (sbyte)(20 + index))
        {
            Action = new PlayerGridAction(this);
        }

        public override void Update()
        {
            TextListScreen.ClearLines();
            TextListScreen.AddLine(Label);
        }
    }

    public class PlayerGridAction : IUiAction
    {
        readonly PlayerGridEntry entry;
        public PlayerGridAction(PlayerGridEntry entry) { this.entry = entry; }

        public void Run()
        {
            if (!TextListScreen.IsPopupOpen())
            {
                TextListScreen.OpenQuantityPopup();
                Debug.Log("[grid] popup opened for " + entry.Label + " price '" + TextListScreen.priceText + "' width " + TextListScreen.popupWidth);
                return;
            }
            Debug.Log("[grid] confirmed " + entry.Label + " quantity " + TextListScreen.GetQuantity() + " price '" + TextListScreen.priceText + "'");
            TextListScreen.GetInstance().Close();
            Debug.Log("[grid] command " + entry.Label + " ran");
        }
    }

    // Opens the grid with two tabs (14 and 5 entries) the way the game's screens do, over a black
    // screen, after filling the item table's prices (entry i: 10 + i and i); logs "[grid] layout
    // view <x> <y> cell <c> panel <x> <y> <w> <h> popup <h> strip <sh> bar <cb> font0 <lh> arrows
    // <mb> set <r> screen <w> <h> columns <n> rows <r> visible <v>" and every quantity change.
    public class PlayerGridOpener : ScreenBase
    {
        readonly int scale;
        int updates;
        int lastQuantity;

        public PlayerGridOpener(int scale) { this.scale = scale; }

        static void UseScaleOne()
        {
            PlayerScaleOne.Begin();
            GameController.Font0 = new UiFont(0);
            GameController.Font1 = new UiFont(1);
            GameController.Font2 = new UiFont(2);
            GameController.Font10 = new UiFont(10, GameController.MessageFontFile);
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            PlayerScaleOne.Finish();
            Debug.Log("[grid] display scale 1");
        }

        void OpenTheGrid()
        {
            if (scale == 1)
                UseScaleOne();
            GameController.Painter.LoadScreenImages();
            MapObjectType[] items = new MapObjectType[14];
            for (int i = 0; i < items.Length; i++)
            {
                items[i] = new MapObjectType();
                items[i].id = (short)(i + 1);
                items[i].extra[0] = (short)(10 + i);
                items[i].extra[1] = (short)i;
            }
            DataTables.Items = items;
            TextListScreen grid = TextListScreen.GetInstance();
            grid.ClearSoftCommands();
            ObjectList seeds = new ObjectList(), tools = new ObjectList();
            for (int i = 0; i < 14; i++)
                seeds.Add(new PlayerGridEntry(i));
            for (int i = 0; i < 5; i++)
                tools.Add(new PlayerGridEntry(100 + i));
            grid.OpenList(new string[] { "Seeds", "Tools" }, new ObjectList[] { seeds, tools }, null);
            grid.SetTabCommand(new SoftCommand("Back", (sbyte)70), 0);
            grid.Show();
            ScrollView v = GameController.ScrollView;
            Debug.Log("[grid] layout view " + v.originX + " " + v.originY + " cell " + TextListScreen.cellSize + " panel " + TextListScreen.panelX + " " +
                      TextListScreen.panelY + " " + TextListScreen.panelWidth + " " + TextListScreen.panelHeight + " popup " + TextListScreen.popupHeight +
                      " strip " + ListMenu.stripHeight + " margin " + UiComponent.LayoutValueA + " bar " + UiComponent.CommandBarHeight + " font0 " + UiComponent.FontHeight0 + " arrows " +
                      MessageBox.ArrowBarHeight + " set " + GameController.ResourceSet + " screen " + GameController.ScreenWidth + " " +
                      GameController.ScreenHeight + " columns " + TextListScreen.columns + " rows " + TextListScreen.rows + " visible " +
                      TextListScreen.visibleRows);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                OpenTheGrid();
            if (TextListScreen.quantity != lastQuantity)
            {
                lastQuantity = TextListScreen.quantity;
                Debug.Log("[grid] quantity " + lastQuantity + " selected " + TextListScreen.selected);
            }
        }

        public override void PaintContent(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
        }

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
        }
    }
}
