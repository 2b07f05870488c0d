using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The seats as the table draws them (at their screen positions, the mark 50 x scale above),
    // the lobby picture, the play scene's frame, the name bars, and the input routing.
    public partial class AreaBase : TextInputListener
    {
        public const int MarkNone = 0, MarkReady = 1, MarkOwner = 2;

        // The ready mark and the owner mark; null until loaded.
        public static GameImage[] MarkImages = new GameImage[2];

        // The pictures LoadMarkImages loads, each under the prefix of the image set in use.
        public const string ReadyMarkName = "Ui/ReadyMark";
        public const string OwnerMarkName = "Ui/OwnerMark";
        public const string TurnMarkerName = "Ui/TurnMarker";

        // At every table join: the two marks and the card tables' turn marker, once they are
        // there. A missing picture is logged by the loader and stays null (nothing is drawn in
        // its place), so the next join tries again. Without a painter (a controller made without
        // fonts, which draws no screen) there is nothing to load them for. The play scene's
        // background (the painter's area background, the panel screen's picture) comes with the
        // hall's pictures: a table the server seats the player at without the hall loads them
        // here (once; they stay until the hall mode is left).
        public static void LoadMarkImages()
        {
            if (GameController.Painter == null)
                return;
            OverlayScreen.LoadSharedImages();
            if (MarkImages[0] != null && MarkImages[1] != null)
                return;
            string prefix = GameTexts.GetAssetPrefix();
            MarkImages[0] = GameImage.Load(prefix + ReadyMarkName);
            MarkImages[1] = GameImage.Load(prefix + OwnerMarkName);
            ExtraImage = GameImage.Load(prefix + TurnMarkerName);
        }

        // The multiplier of the stored seat positions: 1. Every area places its seats at screen
        // pixels (the seat anchors, which already hold the display scale), in the lobby as during
        // a game; multiplied by the scale in the lobby, the seats of a scale-2 screen would stand
        // off its right and bottom edges.
        public static int SeatScale()
        {
            return 1;
        }

        // { x, y, mark x, mark y } where seat i is drawn.
        public static int[] SeatDrawPosition(int i)
        {
            GameCharacter seat = Seat(i);
            int m = SeatScale();
            int d = m == 1 ? Scale() : 1;
            return new[] { m * seat.x, m * seat.y, m * seat.x, m * (seat.y - 50 * d) - 10 * (m - 1) };
        }

        // The owner's mark over the ready mark; none while a game runs.
        public static int MarkOf(GameCharacter seat)
        {
            if (IsPlaying)
                return MarkNone;
            if (seat.id == OwnerId)
                return MarkOwner;
            return seat.areaFlag ? MarkReady : MarkNone;
        }

        // The whole seconds left of the move timer at the participant whose turn it is; empty
        // elsewhere and once the timer has run out.
        public string CountdownOf(GameCharacter seat)
        {
            if (seat.id != TurnId || TimerEnd == 0)
                return "";
            return (-((TimerNow - TimerEnd) / 1000)).ToString();
        }

        // The lobby picture is drawn only outside a game.
        public static bool DrawsLobby() { return !IsPlaying && !IsWaitingForResult && !OverlayScreen.IsActive; }

        public void PaintSeatMark(DrawSurface surface, int x, int y, int anchor, GameCharacter seat)
        {
            int mark = MarkOf(seat);
            if (mark == MarkNone)
                return;
            GameImage image = MarkImages[mark == MarkOwner ? 1 : 0];
            if (image != null)
                surface.DrawImage(image, x, y, anchor);
        }

        // The two pieces of the table title and the unit after the table value.
        public const string TitleRoom = "Room ";
        public const string TitleTable = ", table ";
        public const string ValueUnit = " points";

        // Made anew only when the room, table or value changes: the lobby draws them every frame.
        static string titleText, valueText;
        static int titleKey = int.MinValue, valueKey;

        public static string TableTitleText()
        {
            int key = (RoomId << 8) | (TableId & 0xFF);
            if (titleText == null || key != titleKey)
            {
                titleText = TitleRoom + RoomId + TitleTable + TableId;
                titleKey = key;
            }
            return titleText;
        }

        public static string TableValueText()
        {
            if (valueText == null || valueKey != TableValue)
            {
                valueText = TableValue + ValueUnit;
                valueKey = TableValue;
            }
            return valueText;
        }

        static void DrawText(UiFont font, DrawSurface surface, string text, int x, int y, TextAlign align)
        {
            if (font != null && text != null)
                font.DrawString(surface, text, x, y, align);
        }

        static int TextWidth(UiFont font, string text) { return font != null && text != null ? font.StringWidth(text) : 0; }

        // Slot 11, after the subclass's content: the notice bubble, then the hall's panel or its
        // bars and soft keys (hall mode) or the screen's own chrome, and last the map effects.
        public override void Paint(DrawSurface surface)
        {
            if (NoticeBubble != null)
                NoticeBubble.Draw(surface);
            IUiPainter painter = GameController.Painter;
            if (OverlayScreen.IsActive && OverlayScreen.Panel != null && OverlayScreen.Panel.IsOpen)
                OverlayScreen.Panel.Paint(surface);
            else if (OverlayScreen.IsActive)
            {
                if (!ChatInputPanel.IsOpen && GameController.ActiveDialog == null && painter != null)
                {
                    GameController.BeginFullScreenDraw(surface);
                    painter.DrawBottomBar(surface);
                    if (GameController.ActiveDialog != OverlayScreen.HallMessageBox)
                        painter.DrawSoftKeys(surface, LeftCommand, MiddleCommand, RightCommand);
                    painter.DrawScreenFrame(surface);
                }
            }
            else if (painter != null)
                base.Paint(surface);
            if (GameController.World != null)
                GameController.World.PaintForegroundEffects(surface);
        }

        // Slot 14: during a game (or in hall mode) the play scene; else the lobby picture: a
        // black screen, the map's background and the title lines.
        public override void PaintContent(DrawSurface surface)
        {
            int w = GameController.ScreenWidth;
            GameController.BeginFullScreenDraw(surface);
            surface.SetClip(0, 0, w, GameController.FullHeight);
            if (IsPlaying || IsWaitingForResult)
            {
                PaintPlayScene(surface);
                return;
            }
            GameController.BeginScreenDraw(surface);
            if (OverlayScreen.IsActive)
            {
                PaintPlayScene(surface);
                return;
            }
            int h = GameController.ScreenHeight + GameController.BottomBarHeight;
            surface.SetClip(0, 0, w, h);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, w, h);
            // The map's background and the lobby's lines are placed in map coordinates around
            // the camera: drawn through the camera as the map is, wherever the map before left
            // it (only the gem duel puts it back at the origin).
            MapCamera camera = MapCamera.instance;
            if (camera != null)
                surface.Translate(-(int)camera.x, -(int)camera.y);
            if (GameController.World != null)
                GameController.World.PaintBackground(surface);
            PaintLobby(surface);
            // The seats and bubbles stand at screen pixels.
            GameController.BeginScreenDraw(surface);
            PaintBubbles(surface);
        }

        // Slot 31: the area background; during a game nothing more (the gem duel adds its board
        // by overriding this), else the title.
        public virtual void PaintPlayScene(DrawSurface surface)
        {
            if (GameController.Painter != null)
                GameController.Painter.DrawPanelBackground(surface);
            if (!IsPlaying)
                PaintTitleLines(surface);
        }

        // Slot 30.
        public virtual void PaintTableTitle(DrawSurface surface)
        {
            if (GameController.Painter != null)
                GameController.Painter.DrawPanelBackground(surface);
            PaintTitleLines(surface);
        }

        static void PaintTitleLines(DrawSurface surface)
        {
            int cx = GameController.CenterX, half = GameController.ScreenHeight / 2, s = Scale();
            DrawText(GameController.Font1, surface, TableTitleText(), cx, half - 10 * s, TextAlign.Centre);
            DrawText(GameController.Font0, surface, TableValueText(), cx, half + 10 * s, TextAlign.Centre);
        }

        // The y of the lobby's three lines (area text, title, value) around the camera's centre.
        public static int[] LobbyLineYs()
        {
            return new[] { LobbyLineY(0), LobbyLineY(1), LobbyLineY(2) };
        }

        // Line 0 the area text, 1 the title, 2 the value.
        static int LobbyLineY(int line)
        {
            return LobbyLineY(line, (MapCamera.instance != null ? MapCamera.instance.y : 0f) + GameController.CenterY, UiComponent.FontHeight3, Scale());
        }

        static int LobbyLineY(int line, float baseY, int h, int s)
        {
            if (line == 0)
                return (int)(baseY - h - h / 2 - 5 - 10 * s - 10);
            if (line == 1)
                return (int)(baseY - h / 2 - 5 - 10 * s - 10);
            return (int)(baseY - 5 + h / 2 - 10 * s - 10);
        }

        public void PaintLobby(DrawSurface surface)
        {
            MapCamera camera = MapCamera.instance;
            int x = (int)((camera != null ? camera.x : 0f) + GameController.CenterX);
            float baseY = (camera != null ? camera.y : 0f) + GameController.CenterY;
            int h = UiComponent.FontHeight3, s = Scale();
            UiFont font = GameController.Font0;
            if (font != null)
            {
                DrawText(font, surface, AreaTextScreen.TitleText, x, LobbyLineY(0, baseY, h, s), TextAlign.Centre);
                DrawText(font, surface, TableTitleText(), x, LobbyLineY(1, baseY, h, s), TextAlign.Centre);
                DrawText(font, surface, TableValueText(), x, LobbyLineY(2, baseY, h, s), TextAlign.Centre);
            }
        }

        // Every object of the list with a name, unscaled, its mark 50 x scale above it.
        public void PaintAllObjects(DrawSurface surface)
        {
            for (int i = 0; i < Members.Count(); i++)
            {
                GameCharacter o = Members.Get(i) as GameCharacter;
                if (o == null || o.name == "")
                    continue;
                o.PaintAt(surface, o.x, o.y);
                PaintSeatMark(surface, o.x, o.y - 50 * Scale(), DrawSurface.HCenter | DrawSurface.VCenter, o);
            }
        }

        // The speech bubbles of every object that has one.
        public static void PaintBubbles(DrawSurface surface)
        {
            ObjectList objects = Members;
            for (int i = 0, n = objects.Count(); i < n; i++)
            {
                GameCharacter o = objects.Get(i) as GameCharacter;
                if (o != null && o.id != -1 && o.bubble != null)
                    o.bubble.Draw(surface);
            }
        }

        // Where a seat's name bar puts its pieces: { countdown x, y, icon x, y, name x, y, second
        // line x, y, icon shift, bubble x, bubble y }; the local player's along the bottom, the
        // other's along the top.
        public int[] DuelBarLayout(GameCharacter seat)
        {
            // Both image sets raise the bars by 5; before one is chosen they sit 10 lower.
            int cx = GameController.CenterX, s = Scale(), dy = GameController.ResourceSet > 0 ? -5 : 10;
            string display = seat.shortName ?? seat.name;
            int w = TextWidth(GameController.Font3, seat.name);
            int shift = seat.iconId != -1 ? 6 * s : 0;
            int iconX = cx - TextWidth(GameController.Font3, display) / 2 - shift;
            if (seat.id == LocalId())
            {
                int bottom = GameController.FullHeight - GameController.BottomBarHeight;
                int timerHeight = GameController.Font5 != null ? GameController.Font5.LineHeight() : 0;
                int y = bottom - UiComponent.FontHeight0 + dy;
                return new[] { cx - w - 3, bottom - timerHeight + dy, iconX, y, cx + shift, y, cx + w + 3, bottom - UiComponent.FontHeight3 + dy, shift,
                               cx, GameController.ScreenHeight - 35 };
            }
            return new[] { cx - w - 3, 2, iconX, 3, cx + shift, 2, cx + w + 3, 6, shift, cx, (seat.bubble != null ? seat.bubble.height : 0) + 4 };
        }

        public void PaintDuelBars(DrawSurface surface)
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id == -1)
                    continue;
                int[] at = DuelBarLayout(seat);
                DrawText(GameController.Font5, surface, CountdownOf(seat), at[0], at[1], TextAlign.Right);
                if (seat.iconId != -1)
                    GameDataCache.GetInstance().DrawIconById(surface, seat.iconId, at[2], at[3], 0);
                DrawText(GameController.Font3, surface, seat.shortName ?? seat.name, at[4], at[5], TextAlign.Centre);
                DrawText(GameController.Font0, surface, seat.balanceText, at[6], at[7], TextAlign.Left);
                if (seat.bubble != null)
                {
                    seat.bubble.SetPosition(at[9], at[10]);
                    seat.bubble.Draw(surface);
                }
            }
        }

        // Slot 5: the hall's panel takes the input while open; in hall mode (chat closed) the
        // top-bar buttons on a press and the soft keys without a message box; else the base step.
        public override void ProcessInput()
        {
            IUiPainter painter = GameController.Painter;
            if (OverlayScreen.IsActive && OverlayScreen.Panel != null && OverlayScreen.Panel.IsOpen)
            {
                OverlayScreen.Panel.HandleInput();
                return;
            }
            if (OverlayScreen.IsActive && !ChatInputPanel.IsOpen)
            {
                if (painter == null)
                    return;
                if (GameController.PointerPressed && !GuideHoldsInput())
                    painter.HandleHudButtons();
                if (GameController.ActiveDialog == null)
                    painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
                return;
            }
            if (painter != null)
                base.ProcessInput();
        }

        // Slot 12: any key opens the chat line, which hands the typed line to SendChatLine.
        public override void KeyPressed(int key)
        {
            ChatInputPanel.GetInstance().Open(key, this);
        }

        public void OnTextEntered(string text) { SendChatLine(text); }

        public void SendChatLine(string text) { SendChat(text); }

        public virtual void PaintSeatObjects(DrawSurface surface)
        {
            // As SeatDrawPosition, without its array every frame; the multipliers are the same
            // for every seat of the frame.
            int m = SeatScale();
            int d = m == 1 ? Scale() : 1;
            ObjectList seats = Members;
            for (int i = 0, n = SeatCount, count = seats.Count(); i < n && i < count; i++)
            {
                GameCharacter seat = (GameCharacter)seats.Get(i);
                if (seat.id == -1)
                    continue;
                seat.PaintAt(surface, m * seat.x, m * seat.y);
                PaintSeatMark(surface, m * seat.x, m * (seat.y - 50 * d) - 10 * (m - 1), DrawSurface.HCenter | DrawSurface.VCenter, seat);
            }
        }
    }
}
