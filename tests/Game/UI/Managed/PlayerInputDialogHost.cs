using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with a screen that opens the shared input dialog, at
    // the device's display scale (2 on the default device).
    public class PlayerInputDialogHost : ScriptHost
    {
        protected virtual int DialogScale { get { return 0; } }

        void LateUpdate()
        {
            if (!(GameController.CurrentScreen is PlayerInputDialogScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerInputDialogScreen(DialogScale);
            }
        }
    }

    // The same with the screen switching the game to display scale 1 first.
    public class PlayerInputDialogHost1 : PlayerInputDialogHost
    {
        protected override int DialogScale { get { return 1; } }
    }

    // A screen over black that on its first update opens the input dialog with two fields: the
    // first labelled "Name" / "given" (two lines), the second "Code" with an empty second line.
    // It logs "[dialog] opened x <x> y <y> width <w> height <h> line <Font0 line height> field
    // <i> <x> <y> <w> <h>" for both fields and "[dialog] text <text> cursor <n> at <cursor x>
    // update <n>" of the first field on every update where it changed; the dialog logs "[dialog] input <n> state <confirm state>" after each of its
    // input steps while the confirm state is not 0, and the confirm action "[dialog] confirmed
    // at input <n> text <text>" (n counts the dialog's input steps).
    public class CountingInputDialog : InputDialog
    {
        public int inputs;

        public override void ProcessInput()
        {
            inputs++;
            base.ProcessInput();
            if (confirmState != 0)
                Debug.Log("[dialog] input " + inputs + " state " + confirmState);
        }
    }

    public class PlayerInputDialogScreen : ScreenBase
    {
        readonly int scale;
        int updates;
        string lastText;
        public TextField[] fields;
        public CountingInputDialog dialog;

        public PlayerInputDialogScreen(int scale) { this.scale = scale; }

        class ConfirmAction : IUiAction
        {
            readonly PlayerInputDialogScreen screen;
            public ConfirmAction(PlayerInputDialogScreen screen) { this.screen = screen; }
            public void Run() { Debug.Log("[dialog] confirmed at input " + screen.dialog.inputs + " text " + screen.fields[0].Text); }
        }

        static void UseScaleOne()
        {
            PlayerScaleOne.Begin();
            GameController.Font0 = new UiFont(0);
            GameController.Font2 = new UiFont(2);
            GameController.Font10 = new UiFont(10, GameController.MessageFontFile);
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            // The field font of scale 1 at its own size.
            GameController.Font3 = new UiFont(3);
            PlayerScaleOne.Finish();
            Debug.Log("[dialog] display scale 1");
        }

        void OpenTheDialog()
        {
            if (scale == 1)
                UseScaleOne();
            GameController.Painter.LoadScreenImages();
            ListMenu.GetInstance();
            fields = new TextField[] { new TextField("Name", this, null), new TextField("Code", this, null) };
            dialog = new CountingInputDialog();
            dialog.Open(fields, "Sign", new string[][] { new string[] { "Name", "given" }, new string[] { "Code", "" } },
                        new SoftCommand("OK", new ConfirmAction(this)));
            dialog.action = new ConfirmAction(this);
            dialog.Show();
            string line = "[dialog] opened x " + dialog.x + " y " + dialog.y + " width " + dialog.width + " height " + dialog.height +
                          " line " + UiComponent.FontHeight0;
            for (int i = 0; i < fields.Length; i++)
                line += " field " + i + " " + fields[i].X + " " + fields[i].Y + " " + fields[i].Width + " " + fields[i].Height;
            Debug.Log(line);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                OpenTheDialog();
            if (fields != null && fields[0].Text != lastText)
            {
                lastText = fields[0].Text;
                // Where the painter puts the cursor: the text's left edge plus the field font's
                // width of the text before the cursor.
                string shown = fields[0].Text.Substring(0, fields[0].Cursor);
                int width = UiComponent.Unit == 2 ? GameController.Font16.MeasureString(shown) : GameController.Font3.StringWidth(shown);
                Debug.Log("[dialog] text " + lastText + " cursor " + fields[0].Cursor + " at " +
                          (fields[0].X + TextField.TextPadding + fields[0].ScrollX + width) + " update " + updates);
            }
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.FullHeight);
        }
    }
}
