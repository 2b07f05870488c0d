using System;
using System.Collections.Generic;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // A painter of the host's scale that records the operations the shop asks of it
    // (re-implementing the interface's operations) and draws none of them.
    public class ShopPainter : UiPainter1x, IUiPainter
    {
        public readonly List<string> Lines = new List<string>();

        public new void DrawPanelBackground(DrawSurface surface) { Lines.Add("backdrop"); }
        public new void DrawTitledPanel(DrawSurface surface, string title, string leftText, string rightText)
        {
            Lines.Add("header '" + title + "' '" + leftText + "' '" + rightText + "'");
        }
        public new void DrawHighlightBar(DrawSurface surface, int x, int y, int w, int h) { Lines.Add("bar " + x + " " + y + " " + w + " " + h); }
        public new void DrawCurrencyLine(DrawSurface surface, int x, int y) { Lines.Add("money"); }
        public new void DrawCommandButtons(DrawSurface surface, SoftCommand button0, SoftCommand button1, SoftCommand button2) { }
        public new void DrawScreenFrame(DrawSurface surface) { }
        public new void DrawListMenu(DrawSurface surface, int x, int y, int height, int width, int selected, int itemWidth, int captionWidth, int stripHeight,
                                     int count, int visibleCount, int[] tags, int[] values, string caption, sbyte softAState, sbyte softBState, bool leadingInset,
                                     bool extraFlag, string[] labels, float currentOffset)
        {
            Lines.Add("menu '" + caption + "'");
        }
    }

    // Font 0 of the marquee cases: every character a[0] pixels wide.
    public class ShopWideFont : LineFont
    {
        public int charWidth;
        public ShopWideFont() : base(0) { }
        public override int MeasureString(string text) { return charWidth * (text != null ? text.Length : 0); }
    }

    // Records the fills drawn in the hall's highlight colour.
    public class ShopRecording : ISurfaceRecorder
    {
        public List<string> Lines;
        int colour;

        public void SetColor(int rgb) { colour = rgb; }
        public bool FillRect(int x, int y, int width, int height)
        {
            if (colour == ShopScreen.OverlayHighlightColour)
                Lines.Add("highlight " + x + " " + y + " " + width + " " + height);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { return false; }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // The shop screen on the host level's controller. Requests go through the shared builders
    // over the shared transport, which the test connects to the game-server peer; after every
    // case the separator frame (BuilderProbe.SeparatorCommand) marks its end. Each case starts
    // from a fresh shop, the recording screen current, no box, on map 1 (a case may ask for
    // another), with the player "Me" (balances 120 / 3 / 45) and the server tag "tag"; store
    // purchases are recorded where they reach the plug-in entry point.
    public static class ShopProbe
    {
        static readonly List<string> purchases = new List<string>();

        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        public static string StorePrefix() { return ShopTexts.StorePrefix; }
        public static string StoreKind() { return ShopTexts.StoreKind; }
        public static string FormMarker() { return ShopTexts.FormMarker; }
        public static string MapMarker() { return ShopTexts.MapMarker; }
        public static string ProductCode(int k) { return ShopTexts.ProductCodes[k]; }
        public static string Placeholder() { return ShopTexts.PlayerNamePlaceholder; }

        static void Reset()
        {
            CloseKeyboards();
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            ControllerProbe.Reset();
            OverlayScreen.IsActive = false;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.listRequests = null;
            ShopScreen.Instance = null;
            World.mapId = 1;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.name = "Me";
            player.counters = new int[] { 120, 3, 45 };
            GameSettings.Player = player;
            GameSettings.ServerLabel = "tag";
            KeyboardInput.Keyboard = null;
            KeyboardInput.Listener = null;
            purchases.Clear();
            iOSPlugins.PurchaseObserver = delegate (string product, string user, string game) { purchases.Add(product + "|" + user + "|" + game); };
        }

        // The account form and the amount keyboard leave an on-screen keyboard up.
        static void CloseKeyboards()
        {
            TextField.CloseKeyboard();
            // The amount keyboard has no close of its own: one keyboard is shown at a time, so a
            // keyboard opened and closed in its place takes it down.
            if (MirelEngine.iPhoneKeyboard.visible)
                MirelEngine.iPhoneKeyboard.Open("", 0, false, false, false, false, "").active = false;
        }

        static void Restore()
        {
            iOSPlugins.PurchaseObserver = null;
            CloseKeyboards();
            KeyboardInput.Keyboard = null;
            KeyboardInput.Listener = null;
            ShopScreen.Instance = null;
            World.mapId = -1;
            ControllerProbe.Reset();
        }

        // One case by its name: rows are triples of label, code and kind; then the separator.
        public static string Run(string name, string[] rows, string[] texts, int[] a)
        {
            Reset();
            string result = BuilderProbe.ReportThenSeparate(() => RunCase(name, rows, texts, a));
            Restore();
            return result;
        }

        // The rows as the -23 reply carries them, through the dispatcher.
        static void Receive(string[] rows)
        {
            ByteWriter w = new ByteWriter();
            for (int i = 0; i + 2 < rows.Length; i += 3)
            {
                w.WriteString(rows[i]);
                w.WriteString(rows[i + 1]);
                w.WriteString(rows[i + 2]);
            }
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage(-23, w.ToArray()));
        }

        // A tap in the middle of a row through the shared scroll view: press, release, then the
        // frames until the scroll view has confirmed the tap.
        static void Tap(ShopScreen shop, int row)
        {
            ScrollView view = GameController.ScrollView;
            int x = view.originX + shop.width / 2;
            int y = view.originY + row * shop.rowHeight + shop.rowHeight / 2 - (int)ScrollView.shownScrollY;
            GameController.OnPointerPressed(x, y);
            view.HandleInput();
            GameController.PointerPressed = false;
            GameController.OnPointerReleased(x, y);
            view.HandleInput();
            GameController.PointerReleased = false;
            for (int i = 0; i < 30 && view.tapDelay > 0; i++)
                view.HandleInput();
        }

        static string RunCase(string name, string[] rows, string[] texts, int[] a)
        {
            switch (name)
            {
                // The reply received a[0] times over the recording screen; before each again the
                // shop is put on tab 1, row 1 and a swung marquee.
                case "Receive":
                {
                    ShopScreen shop = null;
                    for (int i = 0; i < a[0]; i++)
                    {
                        if (shop != null)
                        {
                            shop.tab = 1;
                            shop.scrollOffset = 1;
                            shop.marqueeX = -7;
                            GameController.CurrentScreen = ControllerProbe.Screen;
                        }
                        Receive(rows);
                        shop = ShopScreen.Instance;
                    }
                    return Describe() + " | " + Box();
                }
                // The reply, then taps on the rows a lists.
                case "Taps":
                {
                    Receive(rows);
                    ShopScreen shop = ShopScreen.Instance;
                    StringBuilder text = new StringBuilder("selected");
                    foreach (int row in a)
                    {
                        Tap(shop, row);
                        text.Append(' ').Append(shop.Selected);
                    }
                    return text + " | " + Current() + " | " + Box();
                }
                // The reply on map a[0], row a[1] chosen: the rows and what choosing asks for; then
                // each text of texts given to the amount keyboard's callback.
                case "Amount":
                {
                    World.mapId = a[0];
                    Receive(rows);
                    ShopScreen shop = ShopScreen.Instance;
                    shop.SetScrollOffset(a[1], false);
                    shop.ActivateSelected();
                    ITextEntryListener listener = KeyboardInput.Listener;
                    StringBuilder text = new StringBuilder("mode " + shop.mode + " rows " + shop.RowCount + " count " + GameController.ScrollView.tag);
                    text.Append(" keyboard ").Append(KeyboardInput.Keyboard != null ? "open" : "closed");
                    text.Append(" listener ").Append(listener != null ? listener.GetType().Name : "none");
                    if (listener != null)
                        foreach (string entered in texts)
                        {
                            GameController.MessageBox.SetMode(MessageBox.Closed);
                            GameController.ActiveDialog = null;
                            listener.OnTextEntered(entered);
                            text.Append(" | '").Append(entered).Append("': ").Append(Box());
                        }
                    text.Append(" | ").Append(Purchases());
                    return text.ToString();
                }
                // The reply, row a[0] chosen: what its code does.
                case "Choose":
                {
                    Receive(rows);
                    ShopScreen shop = ShopScreen.Instance;
                    shop.SetScrollOffset(a[0], false);
                    shop.OnCommand(0);
                    return Box() + " | " + Current() + " | " + Purchases() + Form() + Link();
                }
                // The reply, row a[0] (a form row) chosen, then the form submitted with texts[0]
                // and texts[1] by the confirm (a[1] = 0) or the end of field a[1] - 1's keyboard.
                case "Form":
                {
                    Receive(rows);
                    ShopScreen shop = ShopScreen.Instance;
                    shop.SetScrollOffset(a[0], false);
                    shop.OnCommand(0);
                    InputDialog dialog = InputDialog.GetInstance();
                    string opened = Form();
                    dialog.fields[0].Text = texts[0];
                    dialog.fields[1].Text = texts[1];
                    if (a[1] == 0)
                        dialog.MiddleCommand.Action.Run();
                    else
                        dialog.fields[a[1] - 1].KeyboardClosedAction.Run();
                    return opened + " | " + Box() + " | " + Current();
                }
                // The reply in the hall presentation (a[0] = 1) or not, on tab a[1], row a[2] selected
                // and no drag, the account form open when a[3] = 1 (row 0 a form row): the list
                // area and what the painter was asked for.
                case "Paint":
                {
                    OverlayScreen.IsActive = a[0] != 0;
                    ShopPainter painter = new ShopPainter();
                    IUiPainter saved = GameController.Painter;
                    UiFont[] savedFonts = { GameController.Font0, GameController.Font2, GameController.Font10 };
                    GameController.Painter = painter;
                    LineFont rowFont = new LineFont(0);
                    GameController.Font0 = rowFont;
                    GameController.Font2 = new LineFont(2);
                    GameController.Font10 = new LineFont(10);
                    try
                    {
                        Receive(rows);
                        ShopScreen shop = ShopScreen.Instance;
                        if (a[3] != 0)
                            shop.OnCommand(0);
                        shop.tab = a[1];
                        shop.SetScrollOffset(a[2], false);
                        shop.SetDragging(false);
                        DrawSurface surface = new DrawSurface();
                        ShopRecording recording = new ShopRecording();
                        recording.Lines = painter.Lines;
                        surface.Recorder = recording;
                        shop.Paint(surface);
                        return "x " + shop.x + " y " + shop.y + " width " + shop.width + " height " + shop.height + " row " + shop.rowHeight + " right " +
                               (shop.RightCommand != null ? shop.RightCommand.Label : "none") + " | " + string.Join(", ", painter.Lines.ToArray()) + " | " +
                               string.Join(" ", rowFont.Lines.ToArray()) + " | " + string.Join(" ", ((LineFont)GameController.Font10).Lines.ToArray());
                    }
                    finally
                    {
                        GameController.Painter = saved;
                        GameController.Font0 = savedFonts[0];
                        GameController.Font2 = savedFonts[1];
                        GameController.Font10 = savedFonts[2];
                        OverlayScreen.IsActive = false;
                    }
                }
                // Map 25, font 0 a[0] pixels a character, row a[1] selected: the list width, the
                // selected text's width and the marquee offset after each of the numbers of
                // updates a[2..].
                case "Marquee":
                {
                    World.mapId = ShopScreen.ExchangeMap;
                    UiFont saved = GameController.Font0;
                    ShopWideFont font = new ShopWideFont();
                    font.charWidth = a[0];
                    GameController.Font0 = font;
                    try
                    {
                        Receive(rows);
                        ShopScreen shop = ShopScreen.Instance;
                        shop.SetScrollOffset(a[1], false);
                        StringBuilder text = new StringBuilder("width " + shop.width + " text " + font.MeasureString(ShopTexts.ChoiceTexts[a[1]]) + " |");
                        int done = 0;
                        for (int i = 2; i < a.Length; i++)
                        {
                            for (; done < a[i]; done++)
                                shop.Update();
                            text.Append(' ').Append(shop.marqueeX);
                        }
                        return text.ToString();
                    }
                    finally
                    {
                        GameController.Font0 = saved;
                    }
                }
                // The reply, then back with the account form open (a[0] = 1) or not; a[0] = 2 closes
                // the open form through the dialog's command 0 (its corner's close) instead, and
                // the answer starts with the message box's state.
                case "Back":
                {
                    Receive(rows);
                    ShopScreen shop = ShopScreen.Instance;
                    if (a[0] == 2)
                    {
                        shop.OnCommand(0);
                        InputDialog.GetInstance().OnCommand(0);
                        return Box() + Form() + " | " + Current() + " view " + GameController.ScrollView.active + " image " + (shop.rowImage != null);
                    }
                    else if (a[0] != 0)
                    {
                        shop.OnCommand(0);
                        shop.Hook();
                    }
                    else
                        shop.Hook();
                    return Form() + " | " + Current() + " view " + GameController.ScrollView.active + " image " + (shop.rowImage != null);
                }
            }
            throw new ArgumentException("No case " + name);
        }

        static string Describe()
        {
            ShopScreen shop = ShopScreen.Instance;
            if (shop == null)
                return "no shop";
            StringBuilder text = new StringBuilder(Current() + " rows " + shop.entries.Count() + " [");
            for (int i = 0; i < shop.entries.Count(); i++)
            {
                ShopOffer entry = (ShopOffer)shop.entries.Get(i);
                text.Append(i > 0 ? ", " : "").Append(entry.label).Append('/').Append(entry.code).Append('/').Append(entry.kind);
            }
            text.Append("] over ").Append(shop.previousScreen == ControllerProbe.Screen ? "recording" : shop.previousScreen == null ? "none" : "other");
            text.Append(" tab ").Append(shop.tab).Append(" selected ").Append(shop.Selected).Append(" marquee ").Append(shop.marqueeX);
            return text.ToString();
        }

        static string Current()
        {
            ScreenBase current = GameController.CurrentScreen;
            if (current == ShopScreen.Instance && current != null)
                return "shop";
            return current == ControllerProbe.Screen ? "recording" : "other";
        }

        // "no box", or "box '<text>'" while the message box is the open dialog ("(waiting)" for
        // the game's waiting text).
        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            return "box " + (box.text == GameTexts.WaitingText ? "(waiting)" : "'" + box.text + "'");
        }

        static string Purchases()
        {
            return "purchases [" + string.Join(", ", purchases.ToArray()) + "]";
        }

        static string Form()
        {
            if (!ShopScreen.FormOpen())
                return "";
            InputDialog dialog = InputDialog.GetInstance();
            return " | form '" + dialog.title + "' fields " + dialog.fields.Length + " modes " + dialog.fields[0].InputMode + "," + dialog.fields[1].InputMode;
        }

        // The link the open question's confirm would open.
        static string Link()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box || box.LeftCommand == null)
                return "";
            ShopLinkAction action = box.LeftCommand.Action as ShopLinkAction;
            return action != null ? " | link '" + action.link + "'" : "";
        }

        // The question's confirm for the link of row a[0]: the link goes to GameSettings.OpenUrl.
        public static string ConfirmLink(string[] rows, int row)
        {
            Reset();
            Receive(rows);
            ShopScreen shop = ShopScreen.Instance;
            shop.SetScrollOffset(row, false);
            shop.OnCommand(0);
            string result = Link();
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog == box && box.LeftCommand != null)
                box.LeftCommand.Execute();
            Restore();
            return result;
        }
    }
}
