using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // A small map object (kind 4) that follows its leader: it queues a waypoint whenever the
    // leader has moved more than 40 px since the last one, walks the waypoints in order, idles
    // and wanders a little near the player, and hovers up and down when its figure floats above
    // its foot point. Its looks are the leader's companion record (a MapLabel): frames and
    // offsets by the class-wide frame table. Pace 0..2 (the record's pace byte) makes it animate
    // and move faster. Main thread only.
    public class CompanionEntity : MapEntity
    {
        public const int ObjectKind = 4;
        public const int FollowDistance = 40;
        public const int LeaderReach = 35;
        public const int MaxPace = 2;

        // Shadow pictures: [0] while hovering, [1] otherwise; installed by the painters.
        public static GameImage[] Images;

        // Per state (idle, walking, special idle) and animation frame, the entry of the record's
        // frame and offset lists.
        public static readonly int[][] FrameTable = {
            new int[] { 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 },
            new int[] { 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7 },
            new int[] { 8, 8, 9, 9, 10, 10, 11, 11, 10, 10, 9, 9 },
        };

        public GameCharacter leader;
        public ObjectList waypoints;
        public int lastLeaderX, lastLeaderY;
        public int pace;
        public int hop;
        public int hopDirection = 1;
        public bool hovering;

        public CompanionEntity(GameCharacter leader)
        {
            waypoints = new ObjectList();
            kind = ObjectKind;
            this.leader = leader;
            Target = new SlotEntry(leader.x - 40 + ScreenMath.Random(80), leader.y - 20 + ScreenMath.Random(40));
            x = targetX = Target.X;
            y = targetY = Target.Y;
            // lastLeaderX, lastLeaderY stay 0 until the first waypoint: the first update after
            // the leader stands more than 40 px from the map origin queues one at the leader.
            pace = PaceOf(leader.companionId);
        }

        // The pace byte of the companion record. The record comes from the server: a value
        // outside 0..2 would divide by zero (3) or break the random steps, so it is clamped into
        // that range with an error naming the record. A record of another type is the runtime's
        // cast error.
        static int PaceOf(int recordId)
        {
            MapLabel record = (MapLabel)GameDataCache.GetInstance().GetRecord(recordId);
            int value = record == null ? 0 : record.byteC;
            if (value < 0 || value > MaxPace)
            {
                int clamped = value < 0 ? 0 : MaxPace;
                Debug.LogError("Companion record " + recordId + ": pace " + value + " outside 0.." + MaxPace + ", using " + clamped);
                return clamped;
            }
            return value;
        }

        MapLabel Record()
        {
            return (MapLabel)GameDataCache.GetInstance().GetRecord(leader.companionId);
        }

        public override void Update()
        {
            if (GameController.FrameCounter % (3 - pace) == 0)
            {
                frame++;
                if (frame >= 12)
                    frame = 0;
            }
            if (MoveMode == 1 && y == targetY && hovering)
            {
                hop += hopDirection;
                if (hop > 3)
                    hopDirection = -1;
                else if (hop < -3)
                    hopDirection = 1;
            }
            FollowLeader();
            if (MoveMode == 1)
            {
                Step();
                return;
            }
            if (Wait > 0)
            {
                if (frame == 0)
                {
                    int pick = ScreenMath.Random(2 * pace + 3);
                    if (pick == 2)
                    {
                        MoveMode = 2;
                        facing = (sbyte)ScreenMath.RandomPick(MapWalker.faceLead, MapWalker.faceBack);
                    }
                    else
                        MoveMode = 0;
                    if (hovering)
                        MoveMode = 2;
                }
                Wait--;
                if (ScreenMath.Distance(x, y, leader.x, leader.y) > LeaderReach)
                {
                    ResetMotion();
                    Wait = 0;
                    speed = 4;
                }
                return;
            }
            StartWalk();
            Step();
        }

        // A waypoint behind the leader (on floor only) once it is more than 40 px from the last.
        void FollowLeader()
        {
            if (leader.x == lastLeaderX && leader.y == lastLeaderY)
                return;
            if (ScreenMath.Distance(leader.x, leader.y, lastLeaderX, lastLeaderY) <= FollowDistance)
                return;
            int offset = 10 + ScreenMath.Random(20);
            if (leader.facing == MapWalker.faceLead)
                offset = -(10 + ScreenMath.Random(20));
            if (World.GetTileAt(leader.x + offset, leader.y) != MapWalker.FloorTile)
                offset = 0;
            waypoints.Add(new SlotEntry(leader.x + offset, leader.y));
            lastLeaderX = leader.x;
            lastLeaderY = leader.y;
        }

        void StartWalk()
        {
            StartStep();
            facing = Target.X > x ? MapWalker.faceLead : MapWalker.faceBack;
            AimAtTarget();
            MoveMode = 1;
        }

        // The next target through PickRandomStep.
        public virtual void StartStep()
        {
            PickRandomStep();
        }

        // The oldest waypoint, else a small sideways step that stays within reach of the player;
        // kept inside the map.
        public override void PickRandomStep()
        {
            if (waypoints.Count() > 0)
            {
                Target = (SlotEntry)waypoints.Get(0);
                waypoints.RemoveAt(0);
            }
            else
            {
                int d = ScreenMath.Random(20) - 10;
                GameCharacter player = GameSettings.Player;
                if (ScreenMath.Abs(Target.X + d - player.x) >= LeaderReach)
                    d = 0;
                Target = new SlotEntry(Target.X + d, y);
            }
            int width = World.mapWidth * 24, height = World.mapHeight * 24;
            if (Target.X < 0)
                Target.X = 5;
            else if (Target.X > width)
                Target.X = width - 5;
            if (Target.Y < 0)
                Target.Y = 5;
            else if (Target.Y > height - 24)
                Target.Y = height - 30;
        }

        // Arrived: rest a while, or go straight on to the next waypoint.
        public override void StopMoving()
        {
            ResetMotion();
            Wait = 50 + ScreenMath.Random(100);
            if (waypoints.Count() > 0)
            {
                StartWalk();
                Wait = 0;
                Steps = 1;
                speed = pace + 2;
            }
            else
                speed = 1 + (pace > 0 ? ScreenMath.Random(pace) : 0);
        }

        // Along the heading from the walk's start, at the speed scaled by the leader's pace
        // percent (below 70) and at least 1, with the 1024-scaled table sine and cosine.
        public override void Step()
        {
            int percent = leader.scoreComplement;
            int v = percent >= 70 ? speed : speed * percent / 100;
            if (v < 1)
                v = 1;
            int k = Steps;
            int a = ScreenMath.NormalizeAngle(Angle);
            x = targetX + ((k * ScreenMath.CosTable(a)) >> 10) * v;
            y = targetY + ((k * ScreenMath.SinTable(a) * -v) >> 10);
            Steps = k + 1;
            if (ScreenMath.Distance(targetX, targetY, x, y) > Distance)
                StopMoving();
        }

        public override void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            float cameraX = MapCamera.GetInstance().x;
            if ((x + 15) * s < cameraX || (x - 15) * s > cameraX + GameController.ScreenWidth)
                return;
            if (leader.hidden != 0 || (RadialMenuScreen.Instance != null && GameController.CurrentScreen == RadialMenuScreen.Instance))
                return;
            // A figure with nothing to draw is the placeholder of a record still requested (id
            // -1); a map label's kind is its template type, -1 for every one of them.
            MapLabel record = Record();
            if (record == null || record.id == -1)
                return;
            int entry = FrameTable[MoveMode][frame];
            int firstHeight = PartHeight(record, 0);
            if (!hovering && firstHeight > 0 && record.offsetsY[0] + firstHeight * s < -10)
            {
                hovering = true;
                hopDirection = 1;
            }
            GameImage shadow = Images == null ? null : Images[hovering ? 0 : 1];
            if (shadow != null)
                surface.DrawImage(shadow, x * s, (y - 1) * s, DrawSurface.HCenter | DrawSurface.VCenter);
            record.Paint(surface, entry, x * s, (y + hop) * s, facing, 0);
        }

        // The height of a part's picture (0 when it is not known yet).
        static int PartHeight(MapLabel record, int entry)
        {
            int icon = record.iconIds[entry];
            if (record.id >= GameDataCache.LargeTemplateStart)
            {
                ImageEntry image = GameDataCache.GetInstance().GetOrRequestA(icon);
                return image.image == null ? 0 : image.image.height;
            }
            FrameRegion[] frames = GameDataCache.Frames;
            return icon >= 0 && icon < frames.Length && frames[icon] != null ? frames[icon].height : 0;
        }

        // A status bar over the figure and the figure itself at a screen point (side panel).
        public void DrawAt(DrawSurface surface, int px, int py, int percent)
        {
            MapLabel record = Record();
            int entry = FrameTable[MoveMode][frame];
            int top = py + record.offsetsY[entry];
            ListMenu.FillRect(px - 10, top - 10, 20, 3, 0xADAC40, surface);
            surface.SetColor(0xA8F218);
            surface.DrawRect(px - 10, top - 10, 20, 3);
            ListMenu.FillRect(px - 9, top - 9, percent * 20 / 100, 2, 0xFDFA00, surface);
            record.Paint(surface, entry, px, py, facing, 0);
        }
    }
}
