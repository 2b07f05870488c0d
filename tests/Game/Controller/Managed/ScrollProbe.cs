using System.Collections.Generic;
using System.Globalization;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // A screen that writes the scroll view's reports to a trace.
    public sealed class ScrollRecordingScreen : ScreenBase
    {
        public readonly List<string> Trace = new List<string>();

        public override void SetScrollOffset(int offset, bool byDrag)
        {
            base.SetScrollOffset(offset, byDrag);
            Trace.Add("select " + offset + (byDrag ? " confirmed" : ""));
        }

        public override void SetDragging(bool dragging)
        {
            base.SetDragging(dragging);
            Trace.Add("drag " + (dragging ? "on" : "off"));
        }
    }

    // The controller's scroll view stepped frame by frame as the controller steps it (its
    // animation, then its input step, then the pointer's one-frame flags cleared), on a
    // recording screen, at unit 1 without a top offset. A script is a list of frames, four
    // numbers each: kind, x, y, n.
    //   0 nothing happens; 1 touch-down at (x, y); 2 the finger held at (x, y); 3 release at (x, y);
    //   4 a report line of the scroll state; 5 a frame under a modal dialog;
    //   6 the shown and target positions set to (x, y); 7 SetValue(n); 8 page snap on;
    //   9 the frame repeated: the next n frames are of kind x (0 or 2) at the last position.
    public static class ScrollProbe
    {
        static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

        public static string Report(ScrollView view)
        {
            return "shown " + F(ScrollView.shownScrollX) + "," + F(ScrollView.shownScrollY) + " target " + F(ScrollView.targetScrollX) + "," +
                   F(ScrollView.targetScrollY) + " velocity " + F(view.velocityX) + "," + F(view.velocityY) + " acc " + view.smoothAccY +
                   " max " + view.maxScrollX + "," + view.maxScrollY + " selected " + view.selected;
        }

        // Init(0, 0, cell, content, view) then the script: the screen's trace and the reports in order.
        public static string[] Run(int[] layout, int[] script)
        {
            ScreenBase savedScreen = GameController.CurrentScreen;
            ScrollView savedView = GameController.ScrollView;
            UiComponent savedDialog = GameController.ActiveDialog;
            int savedUnit = UiComponent.Unit, savedTop = GameController.TopOffset;
            ScrollRecordingScreen screen = new ScrollRecordingScreen();
            try
            {
                GameController.CurrentScreen = screen;
                GameController.ActiveDialog = null;
                UiComponent.Unit = 1;
                GameController.TopOffset = 0;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                ScrollView view = new ScrollView();
                GameController.ScrollView = view;
                view.Init(0, 0, layout[0], layout[1], layout[2], layout[3], layout[4], layout[5], 0);
                int x = 0, y = 0;
                for (int i = 0; i + 3 < script.Length; i += 4)
                {
                    int kind = script[i];
                    if (kind == 9)
                    {
                        for (int k = 0; k < script[i + 3]; k++)
                            Frame(view, screen, script[i + 1], x, y, 0);
                        continue;
                    }
                    if (kind == 1 || kind == 2 || kind == 3)
                    {
                        x = script[i + 1];
                        y = script[i + 2];
                    }
                    Frame(view, screen, kind, script[i + 1], script[i + 2], script[i + 3]);
                }
                return screen.Trace.ToArray();
            }
            finally
            {
                GameController.CurrentScreen = savedScreen;
                GameController.ScrollView = savedView;
                GameController.ActiveDialog = savedDialog;
                UiComponent.Unit = savedUnit;
                GameController.TopOffset = savedTop;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
            }
        }

        static void Frame(ScrollView view, ScrollRecordingScreen screen, int kind, int x, int y, int n)
        {
            switch (kind)
            {
            case 1: GameController.OnPointerPressed(x, y); break;
            case 2: GameController.PointerX = x; GameController.PointerY = y; break;
            case 3: GameController.OnPointerReleased(x, y); break;
            case 4: screen.Trace.Add(Report(view)); return;
            case 5: GameController.ActiveDialog = screen; break;
            case 6:
                ScrollView.shownScrollX = ScrollView.targetScrollX = x;
                ScrollView.shownScrollY = ScrollView.targetScrollY = y;
                return;
            case 7: view.SetValue(n); return;
            case 8: view.pageSnap = true; return;
            }
            view.Animate();
            view.HandleInput();
            GameController.ActiveDialog = null;
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }
    }
}
