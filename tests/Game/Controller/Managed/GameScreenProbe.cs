using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A font that records what it is asked to draw ("text@x,y,anchor") and draws nothing.
    public class LineFont : UiFont
    {
        public readonly List<string> Lines = new List<string>();

        public LineFont(int kind) : base(kind) { }

        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            Lines.Add(text + "@" + x + "," + y + "," + (int)anchor);
        }
    }

    // A painter of the host's scale that counts the presses the soft-key bar is asked to track.
    public class KeyTrackingPainter : UiPainter1x
    {
        public int tracked;

        public override void TrackCommandButtonPress(SoftCommand button0, SoftCommand button1, SoftCommand button2)
        {
            tracked++;
            base.TrackCommandButtonPress(button0, button1, button2);
        }
    }

    // The map screen on the host level's controller: its requests go to a recording transport,
    // the player (id 7) stands at (100, 100) of a 20 x 10 floor map, the screen is current.
    public static class GameScreenProbe
    {
        static RecordingTransport transport;

        static GameCharacter Reset(int mode)
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            transport = new RecordingTransport();
            GameScreen.listRequests = new ListRequests(transport);
            GameScreen.mapRequests = new MapRequests(transport);
            GameScreen.gameRequests = new GameRequests(transport);
            GameScreen.pendingMap = -1;
            GameScreen.pendingArea = -1;
            GameScreen.selectedObject = null;
            GameSettings.GameMode = mode;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.SetPosition(100, 100);
            GameSettings.Player = player;
            World.mapWidth = 20;
            World.mapHeight = 10;
            World.tileCodes = new sbyte[200];
            for (int i = 0; i < 200; i++)
                World.tileCodes[i] = 80;
            World.mapId = 26;
            World.InitPathBuffers();
            GameController.World.touchActive = false;
            GameController.TopOffset = 0;
            ChatInputPanel.ResetForTests();
            GameController.MessageBox.SetMode(0);
            GameScreen screen = GameScreen.GetInstance();
            screen.announcements.Clear();
            screen.announceTimer = 0;
            screen.Show();
            return player;
        }

        static string Sent()
        {
            string text = string.Join(" ", transport.Sent.ToArray());
            transport.Sent.Clear();
            return text.Length == 0 ? "nothing" : text;
        }

        static void Restore()
        {
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameController.TopOffset = 0;
            ChatInputPanel.ResetForTests();
            ControllerProbe.Reset();
        }

        // RequestMoveTo(12, 47, 2) in the game mode: what was sent and the player's target.
        public static string Move(int mode)
        {
            GameCharacter player = Reset(mode);
            GameScreen.GetInstance().RequestMoveTo(12, 47, 2);
            string result = Sent() + " target " + player.targetX + "," + player.targetY;
            Restore();
            return result;
        }

        // SendPlayerAction(action) after the player's action ran for a while: what was sent, the
        // action, its copy and its counter.
        public static string Action(int mode, int action)
        {
            GameCharacter player = Reset(mode);
            player.emoteTick = 12;
            player.savedAction = 3;
            GameScreen.GetInstance().SendPlayerAction(action);
            string result = Sent() + " action " + player.action + " copy " + player.savedAction + " counter " + player.emoteTick;
            Restore();
            return result;
        }

        // SendState(pose) in the game mode: what was sent and the player's state.
        public static string Pose(int mode, int pose)
        {
            GameCharacter player = Reset(mode);
            GameScreen.GetInstance().SendState((sbyte)pose);
            string result = Sent() + " state " + player.state;
            Restore();
            return result;
        }

        // RequestSubArea(3) twice before the answer: what was sent, the pending sub-area and
        // whether the loading box waits.
        public static string SubAreaTwice()
        {
            Reset(9);
            GameScreen.GetInstance().RequestSubArea(3);
            GameScreen.GetInstance().RequestSubArea(4);
            string result = Sent() + " pending " + GameScreen.pendingMap + " waiting " + (GameController.MessageBox.mode == MessageBox.Waiting);
            Restore();
            return result;
        }

        // One input step of the current map screen with a press at (x, y) below a top strip of
        // 25 pixels: what was sent, whether the press was left for others, the soft-key bar's
        // tracked presses and whether the map follows the finger.
        public static string Press(int x, int y)
        {
            Reset(9);
            IUiPainter saved = GameController.Painter;
            KeyTrackingPainter painter = new KeyTrackingPainter();
            GameController.Painter = painter;
            GameController.TopOffset = 25;
            string result;
            try
            {
                GameController.OnPointerPressed(x, y);
                GameController.CurrentScreen.ProcessInput();
                result = Sent() + " press " + (GameController.PointerPressed ? "left" : "taken") + " keys " + painter.tracked
                    + " map " + (GameController.World.touchActive ? "follows" : "idle");
            }
            finally
            {
                GameController.Painter = saved;
                GameController.PointerHeld = false;
            }
            Restore();
            return result;
        }

        // The player walking (state 1) and standing on its target or not, then one input step
        // with a press at (x, y) (the top strip is 25 high): the player's state after it.
        public static string MoveStateAfterInput(int x, int y, int atTarget)
        {
            GameCharacter player = Reset(9);
            player.targetX = player.x + (atTarget != 0 ? 0 : 24);
            player.targetY = player.y;
            player.SetState(1);
            GameController.TopOffset = 25;
            string result;
            try
            {
                GameController.OnPointerPressed(x, y);
                GameController.CurrentScreen.ProcessInput();
                result = "state " + player.state;
            }
            finally
            {
                GameController.PointerHeld = false;
                GameController.PointerPressed = false;
            }
            Restore();
            return result;
        }

        // The next-target command as the right soft command (the centre one set too), the
        // selection kept or dropped, one frame step: "right <next|none|other> centre <set|none>".
        public static string NextTargetUpkeep(int selected, int other)
        {
            Reset(9);
            GameScreen screen = GameScreen.GetInstance();
            SoftCommand otherCommand = new SoftCommand("Other", null);
            screen.RightCommand = other != 0 ? otherCommand : World.nextTargetCommand;
            screen.MiddleCommand = otherCommand;
            World.selectedObject = selected != 0 ? new GameCharacter() : null;
            string result;
            try
            {
                screen.Update();
                result = "right " + (screen.RightCommand == null ? "none" : screen.RightCommand == World.nextTargetCommand ? "next" : "other") +
                         " centre " + (screen.MiddleCommand == null ? "none" : "set");
            }
            finally
            {
                screen.RightCommand = screen.MiddleCommand = null;
                World.selectedObject = null;
            }
            Restore();
            return result;
        }

        // The key through the controller's routing with the map screen current: whether the
        // chat overlay opened with the screen as its listener, and the player's place and target.
        public static string Key(int code)
        {
            GameCharacter player = Reset(9);
            GameController.OnKeyPressed(code);
            GameController.OnKeyReleased(code);
            ChatInputPanel panel = ChatInputPanel.Existing;
            string result = "chat " + (ChatInputPanel.IsOpen && panel != null && panel.Listener == GameScreen.GetInstance() ? "open" : "closed")
                + " at " + player.x + "," + player.y + " target " + player.targetX + "," + player.targetY;
            Restore();
            return result;
        }

        // OnCommand(id) on map mapId: what was sent and whether the loading box waits.
        public static string Command(int id, int mapId)
        {
            Reset(9);
            World.mapId = mapId;
            GameScreen.GetInstance().OnCommand(id);
            string result = Sent() + " waiting " + (GameController.MessageBox.mode == MessageBox.Waiting);
            World.mapId = 26;
            Restore();
            return result;
        }

        // Two announcements queued at frame 0, a third at frame 70; per frame of the timer the
        // announcement shown ("-" none), as "frame:text" where it changes, then the x of the
        // first twelve frames of the first one.
        public static string Announcements()
        {
            Reset(9);
            GameScreen screen = GameScreen.GetInstance();
            screen.AddAnnouncement("one");
            screen.AddAnnouncement("two");
            StringBuilder changes = new StringBuilder("0:one");
            string shown = "one";
            StringBuilder xs = new StringBuilder();
            for (int frame = 1; frame <= 200; frame++)
            {
                if (frame <= 12)
                    xs.Append(frame > 1 ? " " : "").Append(screen.AnnouncementX());
                screen.StepAnnouncements();
                if (frame == 70)
                    screen.AddAnnouncement("three");
                string now = screen.announcements.Count() > 0 ? (string)screen.announcements.Get(0) : "-";
                if (now != shown)
                {
                    changes.Append(' ').Append(frame).Append(':').Append(now);
                    shown = now;
                }
            }
            Restore();
            return changes + " | " + xs;
        }

        // The column labels drawn in the layout variant at the display scale, as "text@x,y,anchor".
        public static string ColumnLabels(int variant, int scale)
        {
            Reset(9);
            int savedVariant = GameController.LayoutVariant, savedUnit = UiComponent.Unit;
            UiFont savedFont = GameController.Font5;
            LineFont font = new LineFont(5);
            GameController.Font5 = font;
            GameController.LayoutVariant = variant;
            UiComponent.Unit = scale;
            try
            {
                GameScreen.GetInstance().PaintColumnLabels(new DrawSurface());
            }
            finally
            {
                GameController.Font5 = savedFont;
                GameController.LayoutVariant = savedVariant;
                UiComponent.Unit = savedUnit;
            }
            Restore();
            return string.Join(" ", font.Lines.ToArray());
        }
    }
}
