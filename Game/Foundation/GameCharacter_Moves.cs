using Game.Areas;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Foundation
{
    // The character's per-frame step: animation, emotes, walking to its target and through its
    // queue of moves and state changes, hops, seats and two-player interactions.
    public partial class GameCharacter
    {
        public const int SeatTileA = 54;
        public const int SeatTileB = 79;
        public const int SeatTileC = 81;
        public const int HighSeatTile = 92;
        public const int StoolTile = 67;
        public const int OccupiedTile = 90;
        public const int RestingOverlayRecord = 606;
        public const int HopOffsetLimit = 28;
        public const int HopSpellEnd = 30;

        // The figure frame at each animation step (10) of each state 0..13: standing, walking,
        // seated, a wave, the stool, then the poses of the other states.
        public static readonly sbyte[][] frameSequences =
        {
            new sbyte[] { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1 },
            new sbyte[] { 2, 3, 4, 5, 6, 2, 3, 4, 5, 6 },
            new sbyte[] { 7, 7, 7, 7, 7, 7, 7, 7, 8, 8 },
            new sbyte[] { 9, 10, 11, 10, 9, 10, 11, 10, 9, 9 },
            new sbyte[] { 12, 12, 12, 12, 12, 12, 12, 12, 13, 13 },
            new sbyte[] { 14, 14, 15, 15, 14, 14, 15, 15, 14, 14 },
            new sbyte[] { 16, 16, 16, 17, 17, 17, 16, 16, 16, 16 },
            new sbyte[] { 18, 19, 18, 19, 18, 19, 18, 19, 18, 19 },
            new sbyte[] { 20, 20, 21, 21, 22, 22, 21, 21, 20, 20 },
            new sbyte[] { 23, 23, 23, 23, 24, 24, 24, 24, 23, 23 },
            new sbyte[] { 25, 25, 25, 25, 25, 25, 25, 25, 25, 25 },
            new sbyte[] { 26, 27, 26, 27, 26, 27, 26, 27, 26, 27 },
            new sbyte[] { 28, 28, 28, 29, 29, 29, 28, 28, 28, 28 },
            new sbyte[] { 7, 7, 7, 7, 7, 7, 7, 7, 7, 8 },
        };

        // The local player's move state once a step is over: standing at its target with no walk
        // running, the walking pose ends. Screens whose input step walks the player call it.
        public void UpdateMoveState()
        {
            if (pairMode == 0 && state == 1 && x == targetX && y == targetY)
                state = 0;
        }

        public void SetState(sbyte value)
        {
            state = value;
        }

        public void ResetFlags()
        {
            verticalSpeed = 0;
            verticalOffset = 0;
            state = 0;
        }

        public void SetPairMode(int value)
        {
            pairMode = value;
        }

        bool IsLocalPlayer()
        {
            return this == GameSettings.Player;
        }

        static bool IsSeated(int s)
        {
            return s == 2 || s == 13 || s == 4;
        }

        // A state change with its seat offset; the local player takes it at once, the others
        // also queue it behind their pending moves.
        public void ChangeState(sbyte s)
        {
            if (state == 10)
                return;
            if (IsSeated(s))
            {
                int code = World.GetTileAt(x, y - 15);
                if (code == SeatTileB || code == SeatTileA)
                    seatOffset = -6;
                else if (code == SeatTileC)
                    seatOffset = (sbyte)(-6 * UiComponent.Unit);
                else if (code == HighSeatTile || code == StoolTile)
                    seatOffset = -10;
                state = s;
            }
            else
                state = 0;
            if (s == 10)
            {
                Jump();
                return;
            }
            if (IsLocalPlayer())
                state = s;
            else
            {
                SlotEntry change = new SlotEntry(-1, -1);
                change.Value = s;
                moveQueue.Add(change);
            }
        }

        public void StartMove(int x, int y)
        {
            targetX = x;
            targetY = y;
            FaceTowards(x);
        }

        public void FaceTowards(int toX)
        {
            if (toX > x)
                facing = 0;
            else if (toX < x)
                facing = 2;
        }

        // The walker's move test, and when blocked the slide along the obstacle.
        public bool Move(int dx, int dy)
        {
            if (CanMove(dx, dy))
                return TryMove(dx, dy);
            return false;
        }

        public sbyte CheckTileTrigger(int dx, int dy)
        {
            if (state == -1 || GameController.ActiveDialog != null)
                return 0;
            World world = GameController.World;
            if (world == null || !world.HandleTileTrigger(x + dx, y + dy))
                return 0;
            if (state == 1)
                state = 0;
            return 1;
        }

        // A queued state change reached: marks the seat under the figure occupied.
        void OccupyTile()
        {
            if (!IsSeated(state) || World.GetTileIndex(x, y - World.tileSize) < 0)
                return;
            if (state == 4 && World.GetTileAt(x, y - World.tileSize) == StoolTile)
                seatOffset = -10;
            int index = World.GetTileIndex(x, y - 10);
            if (index == -1)
                return;
            targetY = y;
            int code = World.tileCodes[index];
            if (code == HighSeatTile)
                seatOffset = -10;
            if (code == SeatTileB || code == HighSeatTile || code == OccupiedTile || code == SeatTileA)
                World.tileCodes[index] = OccupiedTile;
        }

        // Standing up from a seat: the occupied tile becomes the seat it was.
        void LeaveTile()
        {
            if (state != 2 && state != 13)
                return;
            int index = World.GetTileIndex(x, y - 18);
            if (index < 0)
                return;
            state = 0;
            seatOffset = 0;
            if (World.tileCodes[index] != OccupiedTile)
                return;
            short baseTile = World.cellGraphics != null && index < World.cellGraphics.Length ? World.cellGraphics[index] : (short)0;
            World.tileCodes[index] = (sbyte)(baseTile == 80 ? HighSeatTile : baseTile == 97 ? SeatTileA : SeatTileB);
        }

        // A touch on a seat: sits down on it and tells the server. False for any other tile.
        // The figure moves to the seat with its target, so that it stays there.
        public bool SitOnTile(int touchX, int touchY)
        {
            if ((state != 0 && state != 1) || (pairMode != 0 && pairMode != -5))
                return false;
            int code = World.GetTileAt(touchX, touchY);
            int centreX = touchX / World.tileSize * World.tileSize + World.tileSize / 2;
            int bottomY = touchY / World.tileSize * World.tileSize + World.tileSize - 1;
            int requestY;
            if (code == SeatTileA || code == SeatTileB || code == SeatTileC)
            {
                state = 2;
                seatOffset = -6;
                SetPosition(centreX, bottomY);
                requestY = bottomY;
            }
            else if (code == HighSeatTile)
            {
                state = 2;
                seatOffset = -10;
                SetPosition(centreX, bottomY);
                requestY = touchY;
            }
            else if (code == StoolTile)
            {
                state = 4;
                seatOffset = -10;
                SetPosition(centreX, y);
                requestY = touchY;
            }
            else
                return false;
            GameScreen screen = GameScreen.GetInstance();
            screen.RequestMoveTo(x, requestY, facing);
            screen.SendState(state);
            return true;
        }

        public void StandUpTowards(int dx, int dy)
        {
            if (state != 4 || World.GetTileIndex(x, y) < 0)
                return;
            if (World.GetTileAt(x + 12 * dx, y + 12 * dy - 10) == MapWalker.FloorTile)
            {
                state = 0;
                seatOffset = 0;
            }
        }

        public void Jump()
        {
            if (state != 0 && state != 1)
                return;
            state = 10;
            if (hopTimer == -1)
                hopTimer = 0;
            verticalSpeed = (sbyte)-maxVerticalSpeed;
        }

        public void StopWalking()
        {
            if (state == -1 || hidden != 0 || pairMode != 0)
                return;
            velocityX = 0;
            velocityY = 0;
            moveAux = 0;
            if (state == 1)
                state = 0;
        }

        // The pose the figure shows while it stands (a frame sequence 0..13, 0 the standing one);
        // shown at once at the current animation step.
        public void SetDirection(int d)
        {
            if (d < 0 || d >= frameSequences.Length)
                throw new System.ArgumentOutOfRangeException("d", d, "no pose sequence " + d);
            direction = (sbyte)d;
            UpdateMotion(state);
        }

        // The frame of the motion state at the current animation step, without advancing it: a
        // standing figure shows its pose (SetDirection), a frozen one (-1) the standing frames.
        public void UpdateMotion(sbyte motion)
        {
            if (motion == 0)
                frame = frameSequences[direction][animStep];
            else if (motion < 0)
                frame = frameSequences[0][animStep];
            else if (motion < frameSequences.Length)
                frame = frameSequences[motion][animStep];
        }

        public void SetPoseFrame(int index)
        {
            frame = frameSequences[index < 0 ? 0 : index][animStep];
        }

        public override void Update()
        {
            if (effect != null)
                effect.Update();
            if (resortItems && GameController.FrameCounter % 20 == 10)
                SortItemsByLayer();
            if (removeOnArrival && moveQueue.Count() == 0 && x == targetX && y == targetY)
            {
                World.RemoveObject(this);
                GameScreen main = GameScreen.Instance;
                if (main != null && main.selectedCharacter != null && main.selectedCharacter.id == id)
                {
                    main.selectedCharacter = null;
                    GameScreen.selectedObject = null;
                }
            }
            Step();
            if (timedActions != null)
            {
                for (int i = 0; i < timedActions.Count(); i++)
                {
                    TimedAction entry = (TimedAction)timedActions.Get(i);
                    if (entry.tick != actionTick)
                        continue;
                    actionTick = 0;
                    action = entry.action;
                    timedActions.RemoveAt(i);
                    i--;
                }
                actionTick++;
            }
        }

        // The frame counter and the state's frame; actions 7, 9 and 11 blink with the neutral
        // pose for their own sequence. Also run alone where a screen shows a figure that does
        // not walk (the appearance screen's preview).
        public void StepAnimation()
        {
            AdvanceAnimation();
            if (emoteTick != 0 || action == 11 || action == 7 || action == 9)
            {
                if (emoteTick == 0)
                    savedAction = action;
                emoteTick++;
                action = emoteTick % 10 <= 5 ? savedAction : (short)4;
                if (emoteTick > 45)
                    emoteTick = 0;
            }
        }

        void Step()
        {
            StepAnimation();
            UpdateMovement();
            x += velocityX;
            y += velocityY;
            verticalOffset += verticalSpeed;
            if (state == 10)
                verticalSpeed++;
            if (System.Math.Abs((int)verticalSpeed) >= maxVerticalSpeed || System.Math.Abs((int)verticalOffset) > HopOffsetLimit)
            {
                state = 0;
                verticalSpeed = 0;
                verticalOffset = 0;
            }
            if (hopTimer != -1 && state == 0)
            {
                hopTimer++;
                if (hopTimer > HopSpellEnd)
                    hopTimer = -1;
                else if (hopTimer % 6 == 0)
                    Jump();
            }
            if (state == 0)
                seatOffset = 0;
            velocityX = 0;
            velocityY = 0;
            if (pairAnimCountdown > 0 && --pairAnimCountdown == 0)
            {
                if (pairMode == -2)
                {
                    state = 4;
                    action = 20;
                    if (partner != null)
                    {
                        partner.state = 4;
                        partner.action = 20;
                    }
                }
                else if (pairMode == 11)
                {
                    action = 12;
                    effect = null;
                    if (partner != null)
                        partner.action = 12;
                }
                pairMode = 0;
                if (partner != null)
                    partner.pairMode = 0;
                partner = null;
            }
            base.Update();
        }

        void AdvanceAnimation()
        {
            if (idleTimer < 1)
                idleTimer = (short)(ScreenMath.Random(70) / (calmness + 1) + 10);
            idleTimer--;
            animStep++;
            if (animStep >= 10)
                animStep = 0;
            UpdateMotion(state);
        }

        void UpdateMovement()
        {
            bool local = IsLocalPlayer();
            if (local && pairMode == 0 && (AreaBase.Current == null || GameController.CurrentScreen != AreaBase.Current))
                return;
            if (state == 10)
                return;
            int d = ScreenMath.Distance(x, y, targetX, targetY);
            if (d > speed)
            {
                moveAngle = ScreenMath.Angle(targetX - x, -(targetY - y));
                int dx = (speed * ScreenMath.CosTable(moveAngle)) >> 10;
                // Negated before the shift, so both axes round towards minus infinity.
                int dy = (-(speed * ScreenMath.SinTable(moveAngle))) >> 10;
                if (local && followsLeader && pairMode == -5 && SitOnTile(x + dx, y + dy))
                {
                    followsLeader = false;
                    pairMode = 0;
                    return;
                }
                velocityX = dx;
                velocityY = dy;
                verticalSpeed = 0;
                verticalOffset = 0;
                seatOffset = 0;
                FaceTowards(x + dx);
                if (x != targetX)
                    LeaveTile();
                if (y != targetY)
                    LeaveTile();
                state = 1;
                return;
            }
            if (partner != null && pairAnimCountdown == 0)
            {
                if (pairMode == -2)
                    pairAnimCountdown = 20;
                else if (pairMode == 11)
                {
                    pairAnimCountdown = 30;
                    action = 107;
                    partner.action = 107;
                    effect = new CharacterEffect(x, y);
                }
            }
            if (pairMode == -5)
            {
                restFacing = facing;
                x = targetX;
                y = targetY;
                if (GameController.ActiveDialog == null)
                    GameScreen.GetInstance().RequestMoveTo(x, y, facing);
            }
            else
            {
                if (!local)
                {
                    targetX = x;
                    targetY = y;
                }
                if (moveQueue.Count() == 0)
                {
                    if (state == 1)
                        state = 0;
                    facing = restFacing;
                }
                else
                {
                    SlotEntry entry = (SlotEntry)moveQueue.Get(0);
                    StartMove(entry.X, entry.Y);
                    if (entry.X == -1 && entry.Y == -1)
                    {
                        targetX = x;
                        targetY = y;
                        state = (sbyte)entry.Value;
                        OccupyTile();
                    }
                    else
                    {
                        restFacing = (sbyte)entry.Value;
                        facing = restFacing;
                    }
                    moveQueue.RemoveAt(0);
                }
            }
            UpdatePairing();
        }

        // Two characters of an interaction meet: they face each other and the first one
        // resolves it; a partner that left the map ends it.
        void UpdatePairing()
        {
            if (pairMode == 0 || pairMode == -5)
                return;
            GameCharacter first = World.FindCharacterById(pairFirstId);
            GameCharacter second = World.FindCharacterById(pairSecondId);
            if (id == pairSecondId && first == null)
            {
                pairMode = 0;
                pairFirstId = -1;
                return;
            }
            if (pairFirstId == -1 || pairSecondId == -1)
                return;
            if (first == null || second == null)
            {
                foreach (GameCharacter one in new GameCharacter[] { first, second })
                {
                    if (one == null)
                        continue;
                    one.pairMode = 0;
                    one.hidden = 0;
                }
                return;
            }
            GameCharacter right = first.x > second.x ? first : second;
            GameCharacter left = right == first ? second : first;
            right.facing = right.restFacing = 2;
            left.facing = left.restFacing = 0;
            if (this != first)
                return;
            if (pairDelay > 0)
            {
                pairDelay--;
                return;
            }
            switch (pairMode)
            {
                case 9:
                    GameCharacter player = GameSettings.Player;
                    if (IsLocalPlayer())
                        GameScreen.GetInstance().SendState(9);
                    else if (player != null && player.pairMode == 8 && id == player.pairFirstId)
                    {
                        GameScreen.GetInstance().SendState(8);
                        player.pairMode = 0;
                    }
                    // The gift: the second character wears the record it was given.
                    GameScreen.GetInstance().ApplyPairItem(second);
                    first.pairMode = 0;
                    second.pairMode = 0;
                    break;
                case 12:
                    first.SetPairMode(0);
                    second.SetPairMode(0);
                    break;
                case -3:
                    EffectBurst.StartCelebration();
                    first.pairMode = 0;
                    second.pairMode = 0;
                    break;
            }
            pairExtra = -1;
            pairFirstId = -1;
            pairSecondId = -1;
        }
    }
}
