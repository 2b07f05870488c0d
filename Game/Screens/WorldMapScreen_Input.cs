using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The world map's frame step (banner, bobbing, momentum, glide, clouds) and its input step
    // (taps on places, the one-finger drag and its fling).
    public partial class WorldMapScreen
    {
        public override void Update()
        {
            if (bannerTimer > 0)
                bannerTimer--;
            for (int k = 0; k < places.Count(); k++)
                if (k != selectedPlace)
                {
                    OverviewSite place = (OverviewSite)places.Get(k);
                    place.phase = place.phase >= 17 ? 0 : place.phase + 1;
                }
            Coast(ref velocityY, ref scrollY, ref targetY, maxScrollY);
            Coast(ref velocityX, ref scrollX, ref targetX, maxScrollX);
            if (!GameController.PinchActive)
            {
                Glide(ref scrollY, targetY, ref remainderY);
                Glide(ref scrollX, targetX, ref remainderX);
            }
            ClampAxis(ref scrollY, ref targetY, maxScrollY);
            ClampAxis(ref scrollX, ref targetX, maxScrollX);
            MoveClouds();
        }

        // The fling: the view moves by a twentieth of the velocity, which loses a twentieth each
        // frame (a quarter more while the view lies outside the grid) until its tenth is 0; the
        // view stops at the grid's edges.
        static void Coast(ref int v, ref float scroll, ref float target, float max)
        {
            if (v == 0)
                return;
            if (scroll < 0 || scroll > max)
            {
                v -= v / 4;
                scroll += v / 20;
                if (v / 10 <= 1)
                    v = 0;
            }
            scroll += v / 20;
            target = scroll;
            v -= v / 20;
            if (v / 10 == 0)
                v = 0;
            if (scroll < 0)
            {
                target = 0;
                v = 0;
            }
            else if (scroll > max)
            {
                target = max;
                v = 0;
            }
        }

        // A quarter of the remaining distance per frame, in sixteenths kept in the remainder.
        static void Glide(ref float scroll, float target, ref float remainder)
        {
            if (scroll == target)
                return;
            int step = (int)(target - scroll) * 4;
            remainder += step;
            scroll += (int)remainder >> 4;
            remainder = (int)remainder & 15;
        }

        static void ClampAxis(ref float scroll, ref float target, float max)
        {
            if (target < 0 || scroll < 0)
                target = scroll = 0;
            if (target > max || scroll > max)
                target = scroll = max;
        }

        void MoveClouds()
        {
            for (int i = 0; i < clouds.Count(); i++)
            {
                SlotEntry cloud = (SlotEntry)clouds.Get(i);
                cloud.X -= cloud.Value + (GameController.FrameCounter % 5 == 1 ? 1 : 0);
                if (cloud.X < -originX - 50)
                {
                    cloud.X = originX + ScreenMath.Random(4) * 50 + cellSize * columns;
                    cloud.Y = ScreenMath.Random(10) * (cellSize * rows / 10) + 10;
                    cloud.Value = ScreenMath.Random(2);
                }
            }
        }

        public override void ProcessInput()
        {
            inputFrames++;
            base.ProcessInput();
            if (!GameController.HitTestIfPressed(0, 0, GameController.ScreenWidth, GameController.ScreenHeight))
                return;
            int dx = GameController.PressX - GameController.PointerX, dy = GameController.PressY - GameController.PointerY;
            if (GameController.PointerPressed)
            {
                dragging = true;
                GameController.PointerPressed = false;
                int hit = PlaceAtPointer();
                if (hit >= 0)
                {
                    // A press on another place selects it and centres it, and its release is no
                    // tap on the selected place; a press on the selected place shows it selected
                    // again and its release runs the place command.
                    if (hit != selectedPlace)
                    {
                        selectedPlace = hit;
                        dragging = false;
                        CentreSelectedPlace();
                    }
                    hideSelection = false;
                    return;
                }
            }
            if (dragging && GameController.PointerHeld)
            {
                if (System.Math.Abs(dx) >= TapRange && System.Math.Abs(dy) >= TapRange)
                    hideSelection = true;
                if (GameController.FrameCounter % 3 == 0)
                {
                    sampleX = GameController.PointerX;
                    sampleY = GameController.PointerY;
                    sampleFrame = inputFrames;
                }
                velocityX = velocityY = 0;
                if (!dragStarted)
                {
                    dragStartX = scrollX;
                    dragStartY = scrollY;
                    dragStarted = true;
                }
                targetY = Clamp(dragStartY + dy, maxScrollY);
                targetX = Clamp(dragStartX + dx, maxScrollX);
                scrollY = targetY;
                scrollX = targetX;
            }
            else if (dragging && GameController.PointerReleased)
            {
                long steps = inputFrames - sampleFrame;
                if (sampleFrame >= 0 && steps > 0 && steps < FlickSteps)
                {
                    if (targetY >= 0 && targetY < maxScrollY)
                        velocityY = (int)((sampleY - GameController.PointerY) / steps) * 10;
                    if (targetX >= 0 && targetX < maxScrollX)
                        velocityX = (int)((sampleX - GameController.PointerX) / steps) * 10;
                }
                sampleFrame = -1;
                dragStarted = false;
                dragging = false;
                if (System.Math.Abs(dx) < TapRange && System.Math.Abs(dy) < TapRange && OnPlaceBox(selectedPlace) && placeCommand != null)
                {
                    placeCommand.Execute();
                    return;
                }
            }
            if (frameAction != null)
                frameAction.Run();
        }

        // The first place (in list order, never the hidden one) whose tap box holds the pointer,
        // or -1.
        int PlaceAtPointer()
        {
            for (int k = 0; k < places.Count(); k++)
                if (OnPlaceBox(k))
                    return k;
            return -1;
        }

        // The tap box of a place: 48 x 56 times the scale, standing on the middle of its cell.
        bool OnPlaceBox(int k)
        {
            if (k == HiddenPlace || k < 0 || k >= places.Count())
                return false;
            OverviewSite place = (OverviewSite)places.Get(k);
            int s = UiComponent.Unit;
            int x = originX + place.column * cellSize + cellSize / 2 - (int)scrollX - 48 * s / 2;
            int y = originY + place.row * cellSize + cellSize / 2 - (int)scrollY - 56 * s;
            return GameController.HitTest(x, y, 48 * s, 56 * s);
        }
    }
}
