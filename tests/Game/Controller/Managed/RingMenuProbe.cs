using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The ring menu screen on the host level's controller: gestures on the action ring frame by
    // frame (the button frame its paint draws, whether the ring is current, what ran), the
    // touch outside, the selection reset, the anchor clamping and the target ring's markers.
    public static class RingMenuProbe
    {
        // Counts the soft-key bar's steps of the input step.
        sealed class HudCountingPainter : ProbePainter
        {
            public int hudSteps;
            public override void HandleHudButtons() { hudSteps++; }
        }

        static HudCountingPainter painter;
        static GameCharacter savedPlayer;
        static float savedCamX, savedCamY;
        static int savedUnit, savedWidth, savedHeight;

        static RadialMenuScreen Fresh(int scale)
        {
            ControllerProbe.Reset();
            ChosenAction.Runs.Clear();
            savedUnit = UiComponent.Unit;
            savedWidth = GameController.ScreenWidth;
            savedHeight = GameController.FullHeight;
            // A 320 x 240 screen, whatever the login form's keyboard left of the host's layout.
            GameController.ScreenWidth = 320;
            GameController.FullHeight = 240;
            UiComponent.Unit = scale;
            UiComponent.Zoom = 1.0f;
            painter = new HudCountingPainter();
            GameController.Painter = painter;
            savedPlayer = GameSettings.Player;
            if (MapCamera.instance != null)
            {
                savedCamX = MapCamera.instance.x;
                savedCamY = MapCamera.instance.y;
                MapCamera.instance.x = MapCamera.instance.y = 0f;
            }
            RadialMenuScreen.Instance = null;
            RadialMenuScreen.anchorObject = null;
            RadialMenuScreen.walkMarker = null;
            return RadialMenuScreen.GetInstance();
        }

        static void Restore()
        {
            GameSettings.Player = savedPlayer;
            if (MapCamera.instance != null)
            {
                MapCamera.instance.x = savedCamX;
                MapCamera.instance.y = savedCamY;
            }
            RadialMenuScreen.Instance = null;
            RadialMenuScreen.ButtonSheet = null;
            UiComponent.Unit = savedUnit;
            GameController.ScreenWidth = savedWidth;
            GameController.FullHeight = savedHeight;
            ControllerProbe.Reset();
        }

        static ObjectList Entries(int n)
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i < n; i++)
                items.Add(new SoftCommand("Entry " + i, new ChosenAction(i)));
            return items;
        }

        static void PlacePlayer(int x, int y)
        {
            GameCharacter player = new GameCharacter();
            player.x = x;
            player.y = y;
            GameSettings.Player = player;
        }

        // One controller frame while the ring is current: update, then the input step, then the
        // pointer flags end as the controller ends them.
        static void Frame(RadialMenuScreen ring)
        {
            ring.Update();
            if (GameController.CurrentScreen == ring)
                ring.ProcessInput();
            GameController.PointerPressed = false;
            GameController.ClearKeyPressed();
        }

        // The button frame drawn for entry `index` ("-" when none).
        static string DrawnFrame(RadialMenuScreen ring, int index)
        {
            DrawRecorder recorder = new DrawRecorder();
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recorder;
            UiFont kept = GameController.Font6;
            GameController.Font6 = new TextKeepingFont();
            try { ring.PaintButtons(surface); }
            finally { GameController.Font6 = kept; }
            return FrameOf(recorder, index, UiComponent.Unit);
        }

        static string FrameOf(DrawRecorder recorder, int index, int s)
        {
            int seen = 0;
            foreach (string call in recorder.Calls)
            {
                if (!call.StartsWith("region ") || !call.Contains(" " + 30 * s + " " + 30 * s + " t"))
                    continue;
                if (seen++ == index)
                    return int.Parse(call.Split(' ')[2]) / (30 * s) + "";
            }
            return "-";
        }

        // A press on button `button` of a three-entry ring around the player in the middle of
        // the screen, held `hold` frames while the finger moves by (moveX, moveY), then released
        // there; then `after` more frames. Each frame: the armed button's drawn frame, R while the
        // ring is current (else P), and the entries that ran so far. Ends with the soft-key steps.
        public static string Gesture(int scale, int button, int moveX, int moveY, int hold, int after)
        {
            RadialMenuScreen ring = Fresh(scale);
            ScreenBase below = GameController.CurrentScreen as ScreenBase;
            RadialMenuScreen.ButtonSheet = new SpriteSheet(DrawRecorder.Image(30 * scale, 60 * scale), 30 * scale, 30 * scale);
            PlacePlayer(GameController.ScreenWidth / 2 / scale, GameController.FullHeight / 2 / scale);
            RadialMenuScreen.OpenActionRing(Entries(3));
            for (int i = 0; i < 10; i++)
                ring.Update();
            int px, py;
            ring.ButtonCentre(button, out px, out py);
            StringBuilder text = new StringBuilder();
            int frames = 1 + hold + 1 + after;
            for (int f = 0; f < frames; f++)
            {
                if (f == 0)
                    GameController.OnPointerPressed(px, py);
                else if (f <= hold)
                    GameController.PointerX = px + moveX * f / hold;
                else if (f == hold + 1)
                    GameController.OnPointerReleased(px + moveX, py + moveY);
                if (f > 0 && f <= hold)
                    GameController.PointerY = py + moveY * f / hold;
                Frame(ring);
                bool current = GameController.CurrentScreen == ring;
                text.Append(current ? DrawnFrame(ring, ring.selectedIndex) : "-").Append(current ? "R" : "P");
                text.Append('[').Append(string.Join(",", ChosenAction.Runs)).Append("] ");
            }
            text.Append("below ").Append(GameController.CurrentScreen == below).Append(" hud ").Append(painter.hudSteps);
            Restore();
            return text.ToString();
        }

        // A press at (x, y) on an open ring: the current screen afterwards (ring / below) and the
        // soft-key bar steps that frame.
        public static string TouchAt(int scale, int x, int y)
        {
            RadialMenuScreen ring = Fresh(scale);
            ScreenBase below = GameController.CurrentScreen as ScreenBase;
            PlacePlayer(GameController.ScreenWidth / 2 / scale, GameController.FullHeight / 2 / scale);
            RadialMenuScreen.OpenActionRing(Entries(3));
            for (int i = 0; i < 10; i++)
                ring.Update();
            GameController.OnPointerPressed(x, y);
            ring.ProcessInput();
            string result = (GameController.CurrentScreen == ring ? "ring" : GameController.CurrentScreen == below ? "below" : "other") + " hud " + painter.hudSteps;
            Restore();
            return result;
        }

        // The selection after opening with `selected` already chosen and `count` entries.
        public static int SelectionAfterOpen(int selected, int count)
        {
            RadialMenuScreen ring = Fresh(1);
            PlacePlayer(100, 100);
            ring.selectedIndex = selected;
            RadialMenuScreen.OpenActionRing(Entries(count));
            int result = ring.selectedIndex;
            ring.Close();
            Restore();
            return result;
        }

        // anchorX, anchorY and the ring's radius for the player at (x, y) in map pixels; with
        // the screen's width and height.
        public static int[] Anchor(int scale, float zoom, int x, int y)
        {
            RadialMenuScreen ring = Fresh(scale);
            UiComponent.Zoom = zoom;
            PlacePlayer(x, y);
            RadialMenuScreen.OpenActionRing(Entries(3));
            int[] result = { ring.anchorX, ring.anchorY, ring.actionRingRadius, GameController.ScreenWidth, GameController.FullHeight };
            ring.Close();
            Restore();
            return result;
        }

        // The target ring of `count` entries around the tap marker (x, y), markers starting at
        // (fromX, fromY): per frame "x,y" of every marker; first the centre and the angle step.
        public static string TargetRing(int scale, int count, int x, int y, int fromX, int fromY, int frames)
        {
            RadialMenuScreen ring = Fresh(scale);
            World.tapMarker.X = x;
            World.tapMarker.Y = y;
            ObjectList markers = new ObjectList();
            for (int i = 0; i < count; i++)
                markers.Add(new SlotEntry(fromX, fromY, 1000 + i));
            ring.OpenTargetRing(Entries(count), markers);
            StringBuilder text = new StringBuilder();
            text.Append(ring.centerX).Append(' ').Append(ring.centerY).Append(' ').Append(ring.angleStep).Append(' ').Append(ring.targetRingRadius);
            for (int f = 0; f < frames; f++)
            {
                ring.Update();
                text.Append(" |");
                for (int i = 0; i < count; i++)
                {
                    SlotEntry marker = (SlotEntry)markers.Get(i);
                    text.Append(' ').Append(marker.X).Append(',').Append(marker.Y);
                }
            }
            text.Append(" | radius ").Append(ring.ringRadius);
            ring.Close();
            Restore();
            return text.ToString();
        }
    }
}
