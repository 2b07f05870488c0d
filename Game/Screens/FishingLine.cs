using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // One character's fishing line: 7 to 10 points cast from the rod tip in an arc, held together
    // by segment-length constraints, settling with a float at the second-to-last point, drifting,
    // reeled in by shortening the segments, showing the catch while it hangs from the rod.
    //
    // Points are in line space: x = character x + a pixel offset, y = character y + a pixel
    // offset, both offsets at the display scale. The simulation always runs as if the character
    // faced right; the draw points mirror it for a character facing left. All arithmetic is
    // integer arithmetic with the table sine and cosine.
    public class FishingLine
    {
        public const int initialSegmentLength = 10;
        public const int castSpeedX = 10;
        // Day and night (World.nightMode).
        public static readonly int[] waterColours = { 0xBFE9F2, 0x9DCCD7 };
        public const int LineColour = 0x848788;
        // The rod poses: rod up (tip 0) and rod down (tip 1).
        public const sbyte RodUpPose = 2;
        public const sbyte RodDownPose = 13;
        // The item layer of a fishing rod.
        public const int RodLayer = 70;

        public GameCharacter character;
        public sbyte pointCount;
        public SlotEntry[] points;
        public SlotEntry[] drawPoints;
        public SlotEntry[] rodTips = { new SlotEntry(), new SlotEntry() };
        public SlotEntry floatRest = new SlotEntry(0, 0, -1);
        public SlotEntry floatTarget = new SlotEntry(0, 0, -1);
        public SlotEntry floatPos = new SlotEntry(0, 0);
        public int direction = 1;
        public int launched;
        public int segmentLength = initialSegmentLength;
        public int hookSpeedY = -8;
        public int settled;
        public int castTimer = -1;
        public int catchId = -1;
        public int floatWait;
        public bool reeling;
        public bool hooked;
        public bool reattach;
        public bool landed;
        public int twitchStep;
        public int twitchWait;
        public int frame;

        public FishingLine()
        {
            pointCount = (sbyte)(7 + ScreenMath.Random(4));
            points = new SlotEntry[pointCount];
            drawPoints = new SlotEntry[pointCount];
            for (int i = 0; i < pointCount; i++)
            {
                points[i] = new SlotEntry();
                drawPoints[i] = new SlotEntry();
            }
        }

        int Last { get { return pointCount - 1; } }

        // The water line the tests below stand for: character y + its vertical offset.
        int BaseLine { get { return character.y + character.verticalOffset; } }

        // Takes the character, places the rod tips and starts the cast animation; the player's
        // rod-down pose goes to the server. A character without a rod is not attached.
        public void Attach(GameCharacter c)
        {
            if (c == null || RodRecord(c) == null)
            {
                DebugLog.LogValue("A fishing line is not attached: the character holds no rod");
                return;
            }
            character = c;
            direction = c.facing == 0 ? 1 : -1;
            Reset();
            PlaceRodTips(c);
            GameCharacter player = GameSettings.Player;
            if (player != null && player.id == c.id)
                GameScreen.GetInstance().SendState(RodDownPose);
        }

        public void Reset()
        {
            launched = 0;
            settled = 0;
            hookSpeedY = -(10 + ScreenMath.Random(4));
            castTimer = -1;
            reeling = false;
            hooked = false;
            landed = false;
        }

        public void Launch()
        {
            launched++;
            segmentLength = initialSegmentLength;
            for (int i = 0; i < pointCount; i++)
            {
                points[i].X = rodTips[1].X;
                points[i].Y = rodTips[1].Y;
            }
        }

        // Point 0 to rod tip k; the pose that tip belongs to.
        public void SetPose(int k)
        {
            points[0].X = rodTips[k].X;
            points[0].Y = rodTips[k].Y;
            if (character != null)
                character.state = k == 1 ? RodDownPose : RodUpPose;
        }

        public bool IsCastPose()
        {
            return character != null && (character.state == RodUpPose || character.state == RodDownPose);
        }

        public void Reattach()
        {
            if (!IsCastPose())
                return;
            Attach(character);
            reattach = false;
        }

        // The first rod record among the character's items, or the record it links to.
        static MapLabel RodRecord(GameCharacter c)
        {
            GameDataCache cache = GameDataCache.GetInstance();
            MapLabel rod = cache.FindRecordA(c.items, RodLayer) as MapLabel;
            if (rod != null && rod.kind >= 0)
            {
                MapLabel linked = cache.GetRecord(rod.kind) as MapLabel;
                if (linked != null)
                    rod = linked;
            }
            return rod;
        }

        // Rod tip 0 from the rod's frame 3, tip 1 from its frame 14.
        public void PlaceRodTips(GameCharacter c)
        {
            castTimer = 0;
            catchId = 0;
            MapLabel rod = RodRecord(c);
            if (rod != null)
            {
                PlaceTip(rod, 3, rodTips[0], c);
                PlaceTip(rod, 14, rodTips[1], c);
            }
            floatRest.Value = -1;
        }

        static void PlaceTip(MapLabel rod, int f, SlotEntry tip, GameCharacter c)
        {
            int s = UiComponent.Unit;
            int width = 0;
            FrameRegion[] frames = GameDataCache.Frames;
            if (f < rod.iconIds.Length)
            {
                int id = rod.iconIds[f];
                if (id >= 0 && id < frames.Length && frames[id] != null)
                    width = frames[id].width;
            }
            int ox = f < rod.offsetsX.Length ? rod.offsetsX[f] : 0;
            int oy = f < rod.offsetsY.Length ? rod.offsetsY[f] : 0;
            tip.X = c.x + (ox + width) * s;
            tip.Y = c.y + c.verticalOffset + oy * s - 5 * (s - 1);
        }

        // ---- The frame step ------------------------------------------------------------------

        public void Update()
        {
            if (character == null)
                return;
            frame++;
            if (frame >= 6)
                frame = 0;
            SolveLine();
            CastAnimation();
            Reel();
            if (reattach)
                Reattach();
            if (!hooked)
                DriftFloat();
            if (character == null)
                return;
            direction = character.facing == 0 ? 1 : -1;
            int s = UiComponent.Unit;
            int floatIndex = pointCount - 2;
            for (int i = 0; i < pointCount; i++)
            {
                int x = s * character.x + direction * (points[i].X - character.x);
                if (i != floatIndex || IntMath.Abs(x - drawPoints[i].X) > 1)
                    drawPoints[i].X = x;
                drawPoints[i].Y = points[i].Y;
            }
        }

        // Alternates the rod poses every 4 frames; the first switch to the rod-down pose after
        // 16 frames launches the line from rod tip 1.
        void CastAnimation()
        {
            if (castTimer == -1)
                return;
            castTimer++;
            if (GameController.FrameCounter % 4 != 2)
                return;
            if (character.state == RodUpPose)
            {
                character.state = RodDownPose;
                if (castTimer > 16)
                {
                    Launch();
                    castTimer = -1;
                }
            }
            else
                character.state = RodUpPose;
        }

        void SolveLine()
        {
            if (launched == 0)
                return;
            int last = Last;
            if (settled != 0)
            {
                for (int i = 1; i <= pointCount - 3; i++)
                    points[i].Y += 6;
                Twitch();
                if (segmentLength == 10)
                    segmentLength = 7;
            }
            bool stretched = false;
            int forwardEnd = settled != 0 && !hooked ? last - 1 : last;
            for (int i = 1; i <= forwardEnd; i++)
                stretched |= Pull(points[i], points[i - 1]);
            SlotEntry end = points[last];
            if (end.Y < BaseLine + 5)
            {
                end.X += castSpeedX;
                end.Y += hookSpeedY;
                hookSpeedY++;
            }
            if (!hooked)
            {
                for (int i = last - 1; i >= 1; i--)
                    stretched |= Pull(points[i], points[i + 1]);
            }
            if (!stretched)
                settled = 1;
        }

        // Moves p towards q by how much their distance exceeds the segment length; true when it did.
        bool Pull(SlotEntry p, SlotEntry q)
        {
            int d = ScreenMath.Distance(p.X, p.Y, q.X, q.Y);
            if (d <= segmentLength + 1)
                return false;
            int e = d - segmentLength;
            int a = ScreenMath.Angle(q.X - p.X, -(q.Y - p.Y));
            p.X += (ScreenMath.CosTable(a) * e) >> 10;
            p.Y += (-(ScreenMath.SinTable(a) * e)) >> 10;
            return true;
        }

        // The landed catch jerks the line left, then right, then rests a random while.
        void Twitch()
        {
            if (!landed || catchId <= 0)
            {
                twitchWait = ScreenMath.Random(20);
                return;
            }
            twitchStep++;
            if (twitchStep == 1)
                ShiftPoints(-6);
            else if (twitchStep >= 5 && twitchStep <= 7)
                ShiftPoints(6);
            else if (twitchStep >= 15)
            {
                twitchWait--;
                if (twitchWait < 0)
                {
                    twitchStep = 0;
                    twitchWait = ScreenMath.Random(20);
                }
            }
        }

        void ShiftPoints(int dx)
        {
            for (int i = 1; i <= Last; i++)
                points[i].X += dx;
        }

        void Reel()
        {
            if (!reeling)
                return;
            bool step = GameController.FrameCounter % 6 == 3;
            if (segmentLength > 4 && step)
                segmentLength--;
            if (!hooked && step && character != GameSettings.Player)
                SetPose(character.state == RodUpPose ? 1 : 0);
            if (!hooked || segmentLength > 4)
                return;
            segmentLength = 2;
            if (landed)
                return;
            for (int i = 0; i <= pointCount - 2; i++)
                if (IntMath.Abs(points[i].X - points[i + 1].X) > 1)
                    return;
            floatRest.Value = -2;
            landed = true;
        }

        void DriftFloat()
        {
            if (settled == 0)
                return;
            SlotEntry end = points[Last];
            if (floatRest.Value == -1)
            {
                floatRest.X = floatTarget.X = floatPos.X = end.X;
                floatRest.Y = floatTarget.Y = floatPos.Y = end.Y;
                floatRest.Value = 0;
                floatWait = -1;
            }
            int dx = floatPos.X - floatTarget.X, dy = floatPos.Y - floatTarget.Y;
            if (floatWait > 0)
                floatWait--;
            if ((floatWait <= 0 || reeling) && GameController.FrameCounter % 2 == 1)
            {
                if (dx != 0)
                {
                    floatPos.X += dx > 0 ? -1 : 1;
                    end.X = floatPos.X;
                }
                if (dy != 0)
                {
                    floatPos.Y += dy > 0 ? -1 : 1;
                    end.Y = floatPos.Y;
                }
            }
            if (dx == 0 && dy == 0)
            {
                floatWait = 50 + ScreenMath.Random(100);
                floatTarget.X = floatRest.X + 10 - ScreenMath.Random(20);
                floatTarget.Y = floatRest.Y + ScreenMath.Random(6);
            }
        }

        // ---- Drawing -------------------------------------------------------------------------

        // The segments Paint hands to the surface, four coordinates each (at most 9 segments: a
        // line has at most 10 points).
        static readonly int[] paintSegments = new int[4 * 9];

        public void Paint(DrawSurface surface)
        {
            if (character == null || reattach || castTimer != -1)
                return;
            int s = UiComponent.Unit;
            if (s > 1)
                surface.Translate(0, character.y);
            surface.SetColor(LineColour);
            int last = Last;
            float left = MapCamera.GetInstance().x;
            float right = left + GameController.ScreenWidth;
            int x0 = drawPoints[0].X, xn = drawPoints[last].X;
            if ((x0 > left && x0 < right) || (xn > left && xn < right))
            {
                int baseLine = BaseLine;
                int segments = 0;
                for (int i = 0; i < last - settled; i++)
                    if (drawPoints[i + 1].Y < baseLine + 20)
                    {
                        int at = 4 * segments++;
                        paintSegments[at] = drawPoints[i].X;
                        paintSegments[at + 1] = drawPoints[i].Y;
                        paintSegments[at + 2] = drawPoints[i + 1].X;
                        paintSegments[at + 3] = drawPoints[i + 1].Y;
                    }
                surface.DrawLines(paintSegments, segments);
                if (settled == 0 && drawPoints[last].Y < baseLine + 10)
                    ListMenu.FillRect(drawPoints[last].X, drawPoints[last].Y, 2, 2, 0x000000, surface);
                SlotEntry f = drawPoints[pointCount - 2];
                if (FishingScreen.floatImage != null)
                    surface.DrawImage(FishingScreen.floatImage, f.X, f.Y, DrawSurface.HCenter | DrawSurface.VCenter);
                if (hooked && catchId > 0)
                {
                    // The catch draws through more than the surface's regions: what waits first.
                    surface.DrawGathered();
                    PaintCatch(surface, f, s);
                }
            }
            if (s > 1)
                surface.Translate(0, -character.y);
        }

        void PaintCatch(DrawSurface surface, SlotEntry f, int s)
        {
            if (FishingScreen.catchSprites != null)
                FishingScreen.catchSprites.DrawFrame(frame / 3, f.X + 2, f.Y + 4, 0, DrawSurface.Right | DrawSurface.Top, surface);
            if (GameController.FrameCounter % 10 <= 5)
                return;
            MapLabel icon = GameDataCache.GetInstance().GetRecord((short)catchId) as MapLabel;
            if (icon != null)
                icon.Paint(surface, 0, s * character.x, character.y - 55 * s, 0, DrawSurface.HCenter | DrawSurface.VCenter);
        }
    }
}
