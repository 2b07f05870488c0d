using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // A font whose line split is the text's '|' parts, so a page's line count is the test's.
    public class PagedFont : RecordingFont
    {
        public PagedFont() : base(3) { }
        public override string[] SplitLines(string text, int width) { return text.Split('|'); }
    }

    // The owner of the guide in the input cases.
    public class GuideOwnerScreen : ScreenBase { }

    // The step-by-step guide on a 480 x 320 logical screen, Font3 lines of 16, inset 18, bar
    // margin 10; the camera's centring is read back as its target (screen size 0, so unclamped).
    public static class GuideProbe
    {
        public const int Width = 480, Height = 320, Line = 16, Inset = 18, BarMargin = 10;

        public static void Setup(int scale)
        {
            ProbeStatics.Keep();
            UiComponent.Unit = scale;
            MapObject.scale = scale;
            ScreenScaler.Width = Width;
            ScreenScaler.Height = Height;
            UiComponent.FontHeight3 = Line;
            UiComponent.LayoutValueA = Inset;
            UiComponent.LayoutValueB = BarMargin;
            GameController.Font3 = new PagedFont();
            GameController.ScreenWidth = 0;
            GameController.CenterX = 0;
            GameController.FullHeight = 0;
            GameController.ActiveDialog = null;
            GameController.PopupMenu = null;
            GameController.TutorialFlag = false;
            World.mapWidth = 1000;
            World.mapHeight = 1000;
            World.mapId = 0;
            MapCamera.tileSpan = 24;
            MapCamera.instance = new MapCamera();
            MapCamera.manual = false;
            World.objects = new ObjectList();
            GameController.Guide = null;
            TutorialGuide.Owner = null;
            TutorialGuide.Points = null;
            TutorialGuide.AssetStep = TutorialGuide.FirstStep = TutorialGuide.SecondStep = TutorialGuide.ThirdStep = 0;
            TutorialGuide.FourthStep = TutorialGuide.FifthStep = TutorialGuide.SixthStep = 0;
            ClearPointer();
            for (int i = 0; i < GameController.KeySlotCount; i++)
                GameController.KeyHeld[i] = false;
        }

        static void ClearPointer()
        {
            GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
        }

        static TutorialGuide NewGuide()
        {
            TutorialGuide guide = new TutorialGuide();
            GameController.Guide = guide;
            return guide;
        }

        static TutorialGuide Current { get { return (TutorialGuide)GameController.Guide; } }

        // "pages=<n per page> page=<i> box=<y>,<h> active=<0|1>" of the current guide.
        static string Box()
        {
            TutorialGuide g = Current;
            if (g == null)
                return "no guide";
            List<string> counts = new List<string>();
            for (int i = 0; i < g.PageCount; i++)
                counts.Add(((string[])g.pages.Get(i)).Length.ToString());
            return "pages=" + string.Join(",", counts.ToArray()) + " page=" + g.page + " box=" + g.boxY + "," + g.boxHeight + " active=" + (TutorialGuide.Active ? 1 : 0);
        }

        static string Pointers()
        {
            List<string> points = new List<string>();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                UiElement e = World.objects.Get(i) as UiElement;
                if (e != null && e.kind == TutorialGuide.PointerKind)
                    points.Add(e.x + "," + e.y + (e.width == 20 && e.height == 20 && e.visible ? "" : "!"));
            }
            // In text order: the map's depth order is not what is checked.
            points.Sort(System.StringComparer.Ordinal);
            return "pointers=" + string.Join(" ", points.ToArray());
        }

        static string Camera()
        {
            MapCamera c = MapCamera.GetInstance();
            return "centre=" + (int)c.targetX + "," + (int)c.targetY + " hold=" + (MapCamera.manual ? 1 : 0);
        }

        // Box of a single page of that many lines.
        public static string Layout(int scale, int lines)
        {
            Setup(scale);
            TutorialGuide g = NewGuide();
            string text = "a";
            for (int i = 1; i < lines; i++)
                text += "|a";
            g.SetPageTexts(new string[] { text });
            return Box();
        }

        static void Tap(int x, int y)
        {
            GameController.PointerPressed = true;
            GameController.PointerHeld = true;
            GameController.PointerReleased = true;
            GameController.PointerX = x;
            GameController.PointerY = y;
        }

        static string Keys()
        {
            string held = "";
            foreach (int k in new int[] { 2, 4, 6, 8, 5 })
                held += GameController.KeyHeld[k] ? "1" : "0";
            string pointer = (GameController.PointerPressed ? "1" : "0") + (GameController.PointerHeld ? "1" : "0") + (GameController.PointerReleased ? "1" : "0");
            return "keys=" + held + " pointer=" + pointer;
        }

        // The second lesson's first step (three pages) on an owner screen, with or without a soft
        // key, turned by taps: per tap "<where>: <keys and pointer after> | <box>".
        public static string[] Turn(int scale, bool softKey, bool gridScreen)
        {
            Setup(scale);
            ScreenBase owner = gridScreen ? (ScreenBase)TextListScreen.GetInstance() : new GuideOwnerScreen();
            owner.LeftCommand = owner.MiddleCommand = null;
            owner.RightCommand = softKey ? new SoftCommand("ok", (sbyte)1) : null;
            GameController.CurrentScreen = owner;
            NewGuide().NextStepSecondLesson(owner);
            List<string> rows = new List<string>();
            rows.Add("start: " + Box());
            int s = scale;
            string[] names = { "outside", "next", "outside", "next", "next" };
            foreach (string name in names)
            {
                foreach (int k in new int[] { 2, 4, 6, 8, 5 })
                    GameController.KeyHeld[k] = true;
                TutorialGuide g = Current;
                int nextX = Width - g.margin - 30 * s;
                if (name == "next")
                    Tap(nextX + 40 * s, g.boxY + g.boxHeight);
                else
                    Tap(nextX - 1, g.boxY + 1);
                g.ProcessInput();
                rows.Add(name + ": " + Keys() + " | " + Box());
            }
            return rows.ToArray();
        }

        // Each call of a lesson's step: "<counter> | <box> | <pointers> | <camera>".
        public static string[] Lesson(int scale, int lesson, int calls)
        {
            Setup(scale);
            List<string> rows = new List<string>();
            for (int i = 0; i < calls; i++)
            {
                TutorialGuide g = NewGuide();
                int counter = 0;
                switch (lesson)
                {
                    case 1: g.NextStepFirstLesson(); counter = TutorialGuide.FirstStep; break;
                    case 5: g.NextStepFifthLesson(); counter = TutorialGuide.FifthStep; break;
                    case 6: g.NextStepSixthLesson(); counter = TutorialGuide.SixthStep; break;
                }
                string closing = TutorialGuide.Finished && Current.PageCount == 1 && ((string[])Current.pages.Get(0))[0] == TutorialGuide.ClosingText ? " closing" : "";
                rows.Add(counter + closing + " | " + Box() + " | " + Pointers() + " | " + Camera());
            }
            return rows.ToArray();
        }

        // The asset lesson's step 3 on a loading screen whose item i stands at column i, row
        // i + 1, in cells of 20: "step <counter> selected <item> owner <loading screen or
        // other> pointer <x>,<y>"; then the guide's view offset of that screen (its position
        // 30,40 less the scroll 5,6).
        public static string AssetLesson()
        {
            Setup(2);
            AssetLoadingScreen screen = AssetLoadingScreen.GetInstance();
            screen.items = new ObjectList();
            for (int i = 0; i < 8; i++)
            {
                OverviewSite site = new OverviewSite();
                site.column = (sbyte)i;
                site.row = (sbyte)(i + 1);
                screen.items.Add(site);
            }
            screen.cellSize = 20;
            screen.positionX = 30;
            screen.positionY = 40;
            AssetLoadingScreen.scrollX = 5;
            AssetLoadingScreen.scrollY = 6;
            TutorialGuide.AssetStep = 3;
            TutorialGuide g = NewGuide();
            g.NextStepAssetLesson();
            string result = "step " + TutorialGuide.AssetStep + " selected " + screen.CurrentIndex
                + " owner " + (TutorialGuide.Owner == screen ? "loading screen" : "other")
                + " pointer " + (g.pointer == null ? "none" : g.pointer.X + "," + g.pointer.Y)
                + " view " + screen.ViewOffsetX() + "," + screen.ViewOffsetY();
            AssetLoadingScreen.scrollX = AssetLoadingScreen.scrollY = 0;
            screen.items = new ObjectList();
            TutorialGuide.AssetStep = 0;
            return result;
        }

        // The asset lesson past its last step: whether a guide is left.
        public static string AssetEnd()
        {
            Setup(2);
            TutorialGuide.AssetStep = 8;
            NewGuide().NextStepAssetLesson();
            return GameController.Guide == null ? "cleared" : "kept";
        }

        // Kinds of the objects left after RemovePointerElements on a list of those kinds (a
        // hidden pointer is kind 9 here and becomes an invisible -9).
        public static string RemovePointers(int[] kinds)
        {
            Setup(1);
            foreach (int k in kinds)
            {
                UiElement e = new UiElement(k == 9 ? -9 : k, 0, 0, 20, 20);
                if (k == 9)
                    e.visible = false;
                World.objects.Add(e);
            }
            TutorialGuide.RemovePointerElements();
            List<string> left = new List<string>();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                UiElement e = (UiElement)World.objects.Get(i);
                left.Add(e.visible ? e.kind.ToString() : "hidden" + e.kind);
            }
            return string.Join(" ", left.ToArray());
        }

        // Area 24 with ThirdStep 5: the last page's tap finishes the third lesson.
        public static string ThirdEnd()
        {
            Setup(2);
            World.mapId = 24;
            TutorialGuide.ThirdStep = 5;
            TutorialGuide g = NewGuide();
            g.SetPageTexts(new string[] { "last" });
            g.NextPage();
            return (TutorialGuide.Finished ? "finished" : "open") + " | " + Pointers() + " | " + Camera();
        }

        // TextListScreen.Close in a lesson: "<guide made> second=<n> fourth=<n> facing=<f>".
        public static string GridClose(bool lessonMode, int area, int secondStep)
        {
            Setup(2);
            GameController.TutorialFlag = lessonMode;
            World.mapId = area;
            TutorialGuide.SecondStep = secondStep;
            TutorialGuide.Points = (short[])TutorialGuide.SecondPoints.Clone();
            GameSettings.Player.facing = MapWalker.faceLead;
            TextListScreen screen = TextListScreen.GetInstance();
            TextListScreen.popupOpen = false;
            screen.Close();
            bool made = GameController.Guide != null;
            string owner = TutorialGuide.Owner == GameScreen.GetInstance() ? " owner=game" : "";
            return (made ? "guide" : "none") + owner + " second=" + TutorialGuide.SecondStep + " fourth=" + TutorialGuide.FourthStep + " facing=" + GameSettings.Player.facing;
        }
    }
}
