using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The step-by-step guide: seven lessons, each a few steps; a step shows a group of pages in a
    // white box at the bottom of the screen, may move the map camera to a point of interest and
    // may put a pointer on the map. The player turns the pages with the next arrow at the box's
    // right end; after a step's last page the box keeps that page until the game calls the
    // lesson's next step. All progress lives in the class-wide counters, so a new guide goes on
    // where the last one stopped. The current guide is GameController.Guide; it takes input and
    // draws only while its owner is the current screen. Main thread only.
    public partial class TutorialGuide : UiComponent
    {
        // A pointer element's kind and size.
        public const int PointerKind = -9;
        public const int PointerSize = 20;
        // The pointer icon the guide draws itself (asset lesson).
        public const int PointerIcon = 900;

        // Pages of the current step, each wrapped into lines.
        public ObjectList pages;
        public SlotEntry pointer;
        public ObjectList assetTexts, firstTexts, secondTexts, thirdTexts, fourthTexts, fifthTexts, sixthTexts;
        public int margin;
        public int boxY;
        public int boxHeight;
        public int page;
        public sbyte blink;

        public static UiComponent Owner;
        public static bool Active;
        public static bool Finished;
        public static int AssetStep, FirstStep, SecondStep, ThirdStep, FourthStep, FifthStep, SixthStep;
        public static short[] Points;
        public static short[] PointsY;

        // The next arrow at the box's right end (the text input screen's arrow picture).
        public static GameImage ArrowImage;
        public const string ArrowImageName = "Ui/NextArrow";
        static bool arrowTried;

        public TutorialGuide()
        {
            Finished = false;
            Active = true;
            margin = 10;
            page = 0;
            if (ArrowImage == null && !arrowTried)
            {
                // Tried once: the pictures are fixed for the run.
                arrowTried = true;
                try
                {
                    ArrowImage = PainterPictures.Picture(ArrowImageName);
                }
                catch (Exception failure)
                {
                    // The box is drawn without its arrow.
                    DebugLog.LogException(failure);
                }
            }
        }

        static int Scale { get { return UiComponent.Unit; } }
        static int LineHeight { get { return UiComponent.FontHeight3; } }
        static int Inset { get { return UiComponent.LayoutValueA; } }
        static int ScreenW { get { return (int)ScreenScaler.Width; } }
        static int ScreenH { get { return (int)ScreenScaler.Height; } }

        static TutorialGuide Current { get { return GameController.Guide as TutorialGuide; } }

        // ---- Pages and the box ------------------------------------------------------------

        public int PageCount { get { return pages == null ? 0 : pages.Count(); } }

        // The lines of the shown page, or null.
        public string[] ShownPage { get { return page >= 0 && page < PageCount ? (string[])pages.Get(page) : null; } }

        // Wraps each page for the box's width and shows them from the current page on.
        public void SetPageTexts(string[] texts)
        {
            int width = ScreenW - 2 * margin - 35 * Scale;
            pages = new ObjectList();
            foreach (string text in texts)
                pages.Add(GameController.Font3.SplitLines(text, width));
            LayoutBox();
            Active = true;
        }

        // At least two lines high, at the bottom of the logical screen.
        public void LayoutBox()
        {
            string[] lines = ShownPage;
            int n = lines == null ? 0 : lines.Length;
            boxHeight = Math.Max(n, 2) * LineHeight + 2 * Inset;
            boxY = ScreenH - boxHeight;
        }

        static bool OverlayUp()
        {
            PopupMenu menu = GameController.PopupMenu;
            return GameController.ActiveDialog != null || (menu != null && (menu.IsOpen || menu.IsSliding));
        }

        bool PagesRemain { get { return pages != null && page < PageCount - 1; } }

        public override void ProcessInput()
        {
            if (!Active || Owner != GameController.CurrentScreen || OverlayUp())
                return;
            if (PagesRemain)
            {
                // The player cannot walk while pages remain.
                foreach (int key in new int[] { 2, 4, 6, 8 })
                    GameController.KeyHeld[key] = false;
            }
            if (GameController.PointerPressed && GameController.HitTest(ScreenW - margin - 30 * Scale, boxY, 40 * Scale, boxHeight))
            {
                GameController.PointerPressed = false;
                NextPage();
            }
            if (PagesRemain && !(GameController.CurrentScreen is TextListScreen))
            {
                GameController.PointerHeld = false;
                GameController.PointerReleased = false;
                GameController.PointerPressed = false;
            }
        }

        public void NextPage()
        {
            if (PagesRemain)
            {
                page++;
                Active = true;
                LayoutBox();
                if (World.mapId == 9 && FirstStep == 1 && page == PageCount - 1)
                {
                    // Unscaled, unlike every other centring of the guide.
                    MapCamera.GetInstance().CenterOn(Points[0], 20);
                    MapCamera.manual = true;
                }
                return;
            }
            if (page == PageCount - 1)
            {
                MapCamera.manual = false;
                switch (World.mapId)
                {
                    case 24:
                        if (ThirdStep == 3 || ThirdStep == 4)
                        {
                            TutorialGuide next = new TutorialGuide();
                            GameController.Guide = next;
                            next.NextStepThirdLesson();
                            Active = true;
                            return;
                        }
                        if (ThirdStep == 5 && Active && !Finished)
                        {
                            FinishLesson(440, 168);
                            return;
                        }
                        break;
                    case 25:
                        if (SecondStep == SecondPages.Length - 1)
                            GameController.Guide = null;
                        break;
                    case 13:
                        page = 0;
                        if (!Finished)
                        {
                            NextStepFifthLesson();
                            return;
                        }
                        break;
                }
            }
            UiComponent owner = Owner;
            if (owner != null && (owner.LeftCommand != null || owner.MiddleCommand != null || owner.RightCommand != null))
                boxY = ScreenH - boxHeight - UiComponent.LayoutValueB - Inset + (Scale == 2 ? 12 : -2);
            Active = false;
        }

        public override void Paint(DrawSurface surface)
        {
            if (Owner != GameController.CurrentScreen || OverlayUp())
                return;
            int s = Scale, w = ScreenW;
            GameController.BeginScreenDraw(surface);
            SpeechBubble.DrawFrame(surface, margin, boxY, w - 2 * margin, boxHeight, 0xFFFFFF, 1, 0);
            if (Active && ArrowImage != null)
                surface.DrawImage(ArrowImage, w - margin - 12 * s, boxY + boxHeight / 2 + 1, DrawSurface.HCenter | DrawSurface.VCenter);
            string[] lines = ShownPage;
            if (lines != null)
            {
                int lh = LineHeight;
                for (int i = 0; i < lines.Length; i++)
                    GameController.Font3.DrawString(surface, lines[i], margin + Inset, boxY + boxHeight / 2 - (lines.Length * lh) / 2 + i * lh, TextAlign.Left);
                blink++;
                if (blink == 8)
                    blink = 0;
                AssetLoadingScreen assets = AssetLoadingScreen.Instance;
                if (assets != null && GameController.CurrentScreen == assets)
                    surface.Translate(assets.ViewOffsetX(), assets.ViewOffsetY());
                else
                {
                    MapCamera camera = MapCamera.GetInstance();
                    surface.Translate(-(int)camera.x, -(int)camera.y);
                }
                if (pointer != null && GameController.ActiveDialog == null)
                    GameDataCache.GetInstance().DrawIconById(surface, PointerIcon, pointer.X, pointer.Y + blink, DrawSurface.HCenter | DrawSurface.Bottom);
            }
            base.Paint(surface);
        }

        // ---- Pointers, the camera, the closing page ----------------------------------------

        public static void AddPointer(int x, int y)
        {
            UiElement element = new UiElement(PointerKind, x, y, PointerSize, PointerSize);
            World.objects.Add(element);
            World.SortObjects(World.objects);
        }

        // Every visible pointer element leaves the map's objects.
        public static void RemovePointerElements()
        {
            ObjectList objects = World.objects;
            for (int i = 0; i < objects.Count(); i++)
            {
                UiElement element = objects.Get(i) as UiElement;
                if (element != null && element.visible && element.kind == PointerKind)
                {
                    objects.RemoveAt(i);
                    i--;
                }
            }
        }

        static void Centre(float x, float y)
        {
            MapCamera.GetInstance().CenterOn(x, y);
            MapCamera.manual = true;
        }

        static void Show(ObjectList lesson, int group)
        {
            Current.SetPageTexts((string[])lesson.Get(group));
        }

        public void FinishLesson(int x, int y)
        {
            page = 0;
            Finished = true;
            RemovePointerElements();
            AddPointer(x, y);
            Centre(x * Scale, y * Scale);
            Current.SetPageTexts(new string[] { ClosingText });
        }

        // ---- The lessons ------------------------------------------------------------------

        public void NextStepAssetLesson()
        {
            if (assetTexts == null)
                assetTexts = Lesson(AssetPages);
            int k = AssetStep;
            if (k == AssetItems.Length)
            {
                GameController.Guide = null;
                return;
            }
            AssetLoadingScreen screen = AssetLoadingScreen.GetInstance();
            Owner = screen;
            Active = true;
            screen.CurrentIndex = AssetItems[k];
            Show(assetTexts, AssetItems[k]);
            OverviewSite cell = screen.ItemCell(AssetItems[k]);
            int size = screen.CellSize();
            pointer = new SlotEntry(cell.column * size + size / 2, cell.row * size - 10);
            AssetStep++;
        }

        public void NextStepFirstLesson()
        {
            if (firstTexts == null)
                firstTexts = Lesson(FirstPages);
            Owner = GameScreen.GetInstance();
            pointer = null;
            Points = new short[] { 50, 330, 480, 600 };
            int k = FirstStep;
            if (k == Points.Length)
            {
                FinishLesson(288, 150);
                return;
            }
            if (k > 0)
                Centre(Points[k] * Scale, 20 * Scale);
            AddPointer(Points[k], 30);
            Show(firstTexts, k);
            FirstStep++;
        }

        public void NextStepSecondLesson(UiComponent owner)
        {
            if (secondTexts == null)
                secondTexts = Lesson(SecondPages);
            Owner = owner;
            pointer = null;
            int k = SecondStep;
            if (k == 0)
                Points = (short[])SecondPoints.Clone();
            else if (k == SecondPages.Length)
            {
                FinishLesson(170, 150);
                return;
            }
            if (k == 1)
                RemovePointerElements();
            AddPointer(Points[k], 25);
            Centre(Points[k] * Scale, 20 * Scale);
            Show(secondTexts, k);
            SecondStep++;
        }

        // The point of interest of a third-lesson step: steps 0..2 share the first.
        static int ThirdPointIndex(int step)
        {
            return step < 3 ? 0 : step == 3 ? 1 : step == 4 ? 2 : step;
        }

        public void NextStepThirdLesson()
        {
            if (thirdTexts == null)
                thirdTexts = Lesson(ThirdPages);
            FarmScreen screen = FarmScreen.GetInstance();
            Owner = screen;
            pointer = null;
            int k = ThirdStep;
            if (k == 0)
                Points = screen.GuidePoints();
            int i = ThirdPointIndex(k);
            if (k < 3)
                AddPointer(Points[i], 36);
            Centre(Points[i] * Scale, 36 * Scale);
            Show(thirdTexts, k);
            ThirdStep++;
        }

        public static void ResumeThirdLesson()
        {
            int i = ThirdPointIndex(ThirdStep);
            if (Points != null && i < Points.Length)
            {
                TutorialGuide guide = new TutorialGuide();
                GameController.Guide = guide;
                guide.NextStepThirdLesson();
            }
        }

        public void NextStepFourthLesson(UiComponent owner)
        {
            if (fourthTexts == null)
                fourthTexts = Lesson(FourthPages);
            Owner = owner;
            pointer = null;
            int k = FourthStep;
            if (k == 0)
            {
                Points = new short[] { 192 };
                AddPointer(Points[0] + 12, 135);
                // x without the scale, and the camera left free.
                MapCamera.GetInstance().CenterOn(Points[0] + 12, 130 * Scale);
            }
            else if (k == FourthPages.Length)
            {
                FinishLesson(180, 240);
                return;
            }
            else
                MapCamera.manual = true;
            Show(fourthTexts, k);
            FourthStep++;
        }

        public void NextStepFifthLesson()
        {
            if (fifthTexts == null)
                fifthTexts = Lesson(FifthPages);
            Owner = GameScreen.GetInstance();
            pointer = null;
            int k = FifthStep;
            if (k == FifthPages.Length)
            {
                FinishLesson(170, 170);
                return;
            }
            if (k > 0 && k < 4)
            {
                Points = new short[] { 12, 480, 260 };
                PointsY = new short[] { 110, 110, 12 };
                Centre(Points[k - 1] * Scale, PointsY[k - 1] * Scale);
                AddPointer(Points[k - 1], PointsY[k - 1]);
            }
            else if (k >= 4)
                MapCamera.manual = false;
            Show(fifthTexts, k);
            FifthStep++;
        }

        public void NextStepSixthLesson()
        {
            if (sixthTexts == null)
                sixthTexts = Lesson(SixthPages);
            Owner = GameScreen.GetInstance();
            pointer = null;
            int k = SixthStep;
            if (k == 0)
            {
                Points = new short[] { 230 };
                AddPointer(Points[0], 120);
                Centre(Points[0] * Scale + 12, 100 * Scale);
            }
            else if (k == SixthPages.Length)
            {
                FinishLesson(345, 250);
                return;
            }
            MapCamera.manual = true;
            Show(sixthTexts, k);
            SixthStep++;
        }

        static ObjectList Lesson(string[][] groups)
        {
            ObjectList list = new ObjectList();
            foreach (string[] group in groups)
                list.Add(group);
            return list;
        }
    }
}
