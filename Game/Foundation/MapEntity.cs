using Game.Net;
using Game.Screens;
using MirelEngine;
using Game.UI;

namespace Game.Foundation
{
    // A creature on the map: its sprite comes from the data tables by kind and growth stage
    // (DataTables.FindC), it turns now and then, walks to a target and waits, and the selected
    // one shows its status (two flags, a progress bar and the countdown of its kind's time
    // limit). Positions are in layout units (pixels are units x UiComponent.Unit), drawn after
    // the controller's map-relative set-up. Main thread only. The walk start is the walker's
    // target (targetX, targetY), the per-frame delta its velocity, the frame height its
    // figureHeight and the animation counter its frame (0 to 11).
    public class MapEntity : MapWalker
    {
        // Between the minutes and the seconds of the countdown.
        public const string CountdownSeparator = ":";

        // Show status flag 0 and flag 1.
        public bool[] States;
        public SlotEntry Target;
        // Frames walked since the walk started.
        public int Steps;
        // Heading to Target, degrees 0 to 359; distance to it when the walk started.
        public int Angle;
        public int Distance;
        // Growth stage 0 to 2: picks the sprite and widens the status bar.
        public int Stage;
        // Frames to stay idle before a new target.
        public int Wait;
        public bool Collecting;
        // Seconds run toward the kind's time limit.
        public int Elapsed;
        // 0 to 100, the status bar's fill.
        public int Progress;
        public bool CollectEnabled;
        public sbyte Kind;
        public sbyte StateByte;
        // Vertical offset of the sprite.
        public sbyte Lift;
        // The frame of the sprite strip drawn.
        public sbyte Frame;
        public int StateValue;
        public bool Paused;
        // Tick-clock seconds when the pause began.
        public int PauseStart;
        // 0 idle, 1 walking, 2 turning.
        public sbyte MoveMode;

        // The kind whose missing record (or frame count 0) was last logged; -1 none.
        int reportedKind = -1;

        public MapEntity()
        {
            States = new bool[2];
            Target = new SlotEntry();
            state = 2;
        }

        public MapEntity(int x, int y, int id, int kind) : this()
        {
            Init(x, y, id, kind);
        }

        public void Init(int x, int y, int id, int kind)
        {
            if (States == null)
                States = new bool[2];
            if (Target == null)
                Target = new SlotEntry();
            state = 2;
            TableRecord record = DataTables.FindC(kind);
            if (record != null && record.name != null)
                name = record.name;
            SetPosition(x, y);
            MoveMode = 0;
            facing = 0;
            this.id = id;
            Stage = 0;
            speed = 1;
            Kind = (sbyte)kind;
            frame = ScreenMath.Random(12);
        }

        // The kind's record when it can be drawn and animated: a kind without a record, or a
        // record with no frames, is logged once (per entity and kind) and answers null.
        public TableRecord UsableRecord()
        {
            TableRecord record = DataTables.FindC(Kind);
            if (record != null && record.FrameCount > 0)
                return record;
            if (reportedKind != Kind)
            {
                reportedKind = Kind;
                Debug.LogError("Map entity " + id + ": kind " + Kind + (record == null ? " has no table record" : " has a frame count of 0") + "; it is neither drawn nor animated");
            }
            return null;
        }

        // The frame table's entry, -1 outside the table.
        public static int FrameAt(TableRecord record, int row, int column)
        {
            if (row < 0 || row >= record.FrameTable.Length || column < 0 || column >= record.FrameTable[row].Length)
                return -1;
            return record.FrameTable[row][column];
        }

        // ---- Paint ----

        public override void Paint(DrawSurface surface)
        {
            int unit = UiComponent.Unit;
            float cameraX = MapCamera.instance == null ? 0f : MapCamera.instance.x;
            if (x * unit + 30 < cameraX || x * unit - 30 > cameraX + GameController.ScreenWidth)
                return;
            if (GameController.CurrentScreen is RadialMenuScreen || (GameController.PopupMenu != null && GameController.PopupMenu.IsSliding))
                return;
            if (!DrawSprite(surface, x * unit, y * unit))
                return;
            base.Paint(surface);
            DrawStatus(surface, x * unit, y * unit, World.selectedObject == this);
        }

        // The sprite and the status at a pixel position: no culling, no bubble, the status as if
        // selected.
        public override void PaintAt(DrawSurface surface, int x, int y)
        {
            if (DrawSprite(surface, x, y))
                DrawStatus(surface, x, y, true);
        }

        // False while the sprite is still loading or the kind cannot be drawn.
        bool DrawSprite(DrawSurface surface, int px, int py)
        {
            TableRecord record = UsableRecord();
            if (record == null)
                return false;
            int stage = Stage < 0 ? 0 : Stage > 2 ? 2 : Stage;
            ImageEntry sprite = GameDataCache.GetInstance().GetOrRequestIcon(record.StageSprites[stage]);
            if (sprite.stamp == -1 || sprite.image == null)
                return false;
            if (figureHeight == 0)
                figureHeight = (short)(sprite.height / record.FrameCount);
            if (state != 7)
            {
                int f = FrameAt(record, MoveMode, frame);
                if (f >= 0)
                    Frame = (sbyte)f;
            }
            int anchor = DrawSurface.HCenter | (record.AnchorKind == 4 ? DrawSurface.Top : DrawSurface.Bottom);
            surface.DrawRegion(sprite.image, 0, Frame * figureHeight, sprite.width, figureHeight, facing, px, py + Lift, anchor);
            return true;
        }

        // Only for the selected object: the two flags, the bar and the countdown above (px, py).
        public void DrawStatus(DrawSurface surface, int px, int py, bool selected)
        {
            if (!selected)
                return;
            int unit = UiComponent.Unit;
            int h = state == 7 ? 10 : figureHeight + 2;
            int w = 5 * Stage;
            int top = py - (Lift + 24) * unit - h;
            SpriteSheet flags = FarmScreen.needIconSheet;
            if (flags != null && States[0])
                flags.DrawFrame(0, px - 10 * unit, top, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            if (flags != null && States[1])
                flags.DrawFrame(1, px + 10 * unit, top, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            Game.UI.ListMenu.FillRect(px - (w + 22) * unit / 2, py - (Lift + 18) * unit - h, (w + 22) * unit, 4 * unit, 1, surface);
            Game.UI.ListMenu.FillRect(px - (w + 21) * unit / 2, py - (Lift + 17) * unit - h, (Progress * (w + 20) / 100) * unit, 2 * unit, 0x00FF00, surface);
            string countdown = CountdownText();
            Game.Screens.UiFont font = GameController.Font6;
            if (countdown != null && font != null)
                font.DrawString(surface, countdown, px, py - (Lift + 13) * unit - h, TextAlign.Centre);
        }

        // The minutes and seconds left of the kind's time limit; null once Elapsed has passed it
        // (or without a record).
        public string CountdownText()
        {
            TableRecord record = DataTables.FindC(Kind);
            if (record == null)
                return null;
            int limit = record.TimeLimit * 60;
            if (Elapsed > limit)
                return null;
            int r = limit - Elapsed;
            return r / 60 + CountdownSeparator + r % 60;
        }

        // ---- Update ----

        public override void Update()
        {
            if (Paused)
            {
                if (GameController.NowSeconds() - PauseStart > 10)
                    Paused = false;
                return;
            }
            if (UsableRecord() == null)
                return;
            frame++;
            if (frame >= 12)
                frame = 0;
            PerFrameHook();
            if (MoveMode == 1)
                Step();
            else
            {
                if (frame == 0)
                {
                    // Kinds of 49 and below give a bound of 0 or less: the draw is 0.
                    if (ScreenMath.Random((Kind - 50) * 5 + 5) == 2)
                    {
                        MoveMode = 2;
                        facing = (sbyte)ScreenMath.RandomPick(0, 2);
                    }
                    else
                        MoveMode = 0;
                }
                if (Wait > 0)
                {
                    Wait--;
                    return;
                }
                ChooseTarget();
                facing = (sbyte)(Target != null && Target.X > x ? 0 : 2);
                AimAtTarget();
                MoveMode = 1;
            }
            base.Update();
        }

        // One frame of the walk: the offset from the walk start along Angle grows by the speed
        // each frame; a blocked step slides (when it can) and stops.
        public virtual void Step()
        {
            int dx = speed * ((Steps * ScreenMath.CosTable(Angle)) >> 10);
            int dy = (-speed * Steps * ScreenMath.SinTable(Angle)) >> 10;
            if (CanMove(dx, dy))
            {
                if (TryMove(dx, dy))
                {
                    x += velocityX;
                    y += velocityY;
                }
                StopMoving();
                return;
            }
            x = targetX + dx;
            y = targetY + dy;
            Steps++;
            if (ScreenMath.Distance(targetX, targetY, x, y) > Distance)
                StopMoving();
        }

        public void ResetMotion()
        {
            MoveMode = 0;
            targetX = x;
            targetY = y;
            velocityX = 0;
            velocityY = 0;
            Steps = 0;
        }

        public virtual void StopMoving() { ResetMotion(); }

        public void SetTarget(SlotEntry entry) { Target = entry; }

        public virtual void PickRandomStep()
        {
            int width = World.mapWidth;
            int height = width > 0 && World.tileCodes != null ? World.tileCodes.Length / width : 0;
            Target = new SlotEntry(ScreenMath.Random(width * 6) * 4, ScreenMath.Random(height * 6) * 4);
        }

        public virtual void AimAtTarget()
        {
            Distance = ScreenMath.Distance(x, y, Target.X, Target.Y);
            Angle = ScreenMath.Angle(Target.X - x, y - Target.Y);
        }

        // Runs every frame before the walk; the answer is the subclass's.
        public virtual int PerFrameHook() { return 0; }

        public virtual void ChooseTarget() { }

        // Puts a new creature where it starts.
        public virtual void Place() { }
    }
}
