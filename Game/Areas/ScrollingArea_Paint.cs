using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The gem duel's drawing and its effects: the board, gems, cursor and gain strip; the two
    // figures' HP and mana bars, values and power icon; the turn countdown; the sparks and
    // particles of cleared gems, the attack run and the bars moving toward the server's values.
    // Icons come from the game data cache; one not yet arrived leaves its layer out.
    public partial class ScrollingArea
    {
        public const int GemIcon = 875, SmallGemIcon = 876, LargeGemIcon = 1027;
        public const int CursorIcon = 878, SmallCursorIcon = 879, LargeCursorIcon = 1028;
        public const int SparkIcon = 877, PowerIcon = 880, AttackIcon = 881, CriticalAttackIcon = 882;

        static bool FlashPhase() { return GameController.FrameCounter % 6 >= 3; }

        // The numbers' font; null (nothing drawn) before the painter has made it.
        static UiFont NumberFont() { return GameController.Font0; }

        static void Text(DrawSurface surface, string text, int x, int y, TextAlign anchor)
        {
            UiFont font = NumberFont();
            if (font != null && font.font != null)
                font.DrawString(surface, text, x, y, anchor);
        }

        // The icon's picture, or null while it has not arrived.
        static GameImage Icon(int id)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestIcon(id);
            return entry.stamp == -1 ? null : entry.image;
        }

        static void Frame(DrawSurface surface, GameImage image, int frame, int size, int x, int y, int anchor)
        {
            surface.DrawRegion(image, 0, frame * size, size, size, 0, x, y, anchor);
        }

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            if (!IsPlaying)
            {
                PaintAllObjects(surface);
                return;
            }
            PaintBoard(surface);
            GameController.BeginFullScreenDraw(surface);
            PaintGems(surface);
            GameController.BeginFullScreenDraw(surface);
            PaintSeatObjects(surface);
            PaintStatusBars(surface);
            GameController.BeginFullScreenDraw(surface);
            Text(surface, CountdownText(), OriginX - CellSize / 2 - 5, OriginY + (8 * CellSize) / 2 - LineHeight() / 2,
                 TextAlign.Right);
            PaintEffects(surface);
        }

        static int LineHeight()
        {
            UiFont font = NumberFont();
            return font != null && font.font != null ? font.LineHeight() : 0;
        }

        // The whole seconds left of the turn; empty while no timer runs.
        public string CountdownText()
        {
            return TimerEnd == 0 ? "" : (-((TimerNow - TimerEnd) / 1000)).ToString();
        }

        // A 10 x 10 checkerboard of cell-sized squares behind the gems, half a cell of it showing
        // around them, and its double outline.
        public void PaintBoard(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            int c = CellSize;
            surface.SetClip(OriginX - c / 2, OriginY - c / 2, 9 * c + 1, 9 * c + 1);
            for (int i = 0; i < 10; i++)
                for (int j = 0; j < 10; j++)
                {
                    surface.SetColor((i % 2) == (j % 2) ? 0x4F4F4F : 0x292929);
                    surface.FillRect(OriginX - c + i * c, OriginY + j * c - c, c, c);
                }
            surface.SetColor(0x000000);
            surface.DrawRect(OriginX - c / 2, OriginY - c / 2, 9 * c, 9 * c);
            surface.DrawRect(OriginX - c / 2 + 1, OriginY - c / 2 + 1, 9 * c - 2, 9 * c - 2);
        }

        public void PaintGems(DrawSurface surface)
        {
            surface.Translate(OriginX, OriginY);
            int c = CellSize;
            GameImage gains = Icon(SmallGemIcon);
            if (gains != null)
                for (int i = 0; i < Gains.Count(); i++)
                {
                    DuelMover entry = (DuelMover)Gains.Get(i);
                    int x = IsOwn(entry.owner) ? 17 * i - c / 2 + 8 : 8 * c + c / 2 - 8 - 17 * i;
                    surface.DrawRegion(gains, 0, entry.kind * 16, 16, 16, 0, x, 9 * c, DrawSurface.HCenter | DrawSurface.VCenter);
                    Text(surface, entry.count.ToString(), x, 9 * c - UiComponent.FontHeight3 / 2, TextAlign.Centre);
                }
            surface.SetClip(-c / 2, -c / 2, 9 * c, 9 * c);
            bool large = ScaleUnit() == 2, small = GameController.FullHeight < 251;
            if (Cursor >= 0 && Cursor < Size * Size && Gem(Cursor) != null)
            {
                GameImage cursor = Icon(large ? LargeCursorIcon : small ? SmallCursorIcon : CursorIcon);
                if (cursor != null)
                    Frame(surface, cursor, CursorBlink / 10, c, Gem(Cursor).x, Gem(Cursor).y, 0);
            }
            GameImage gems = Icon(large ? LargeGemIcon : small ? SmallGemIcon : GemIcon);
            if (gems == null)
                return;
            for (int r = 0; r < Size; r++)
                for (int col = 0; col < Size; col++)
                {
                    DuelMover gem = Cells[r][col];
                    if (gem != null && gem.kind >= 0)
                        Frame(surface, gems, gem.kind, GemFrameSize, gem.x, gem.y, 0);
                }
        }

        static int Fill(int w, int value, int max) { return max == 0 ? 0 : w * value / max; }

        public void PaintStatusBars(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            int s = ScaleUnit(), w = BarWidth, H = UiComponent.FontHeight3;
            bool flash = FlashPhase();
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter f = Seat(i);
                if (f.id == -1)
                    continue;
                int baseY = f.y + 50;
                if (AttackCountdown != -1 && f.pairMode == -1 && f.state == 0)
                {
                    GameImage attack = Icon(Critical ? CriticalAttackIcon : AttackIcon);
                    if (attack != null)
                        surface.DrawRegion(attack, 0, 48 * s * (flash ? 1 : 0), 48 * s, 48 * s, 0, f.x, f.y - f.figureHeight / 2,
                                           DrawSurface.HCenter | DrawSurface.VCenter);
                }
                bool own = IsOwn(f.id);
                int x0 = own ? PlayerBarX + w / 2 - (10 * s + 10 + w) : OpponentBarX - w / 2 + 10 * s + 10;
                int valueX = own ? x0 - 2 : x0 + w + 2;
                TextAlign valueAnchor = own ? TextAlign.Right : TextAlign.Left;
                int powerIconX = own ? x0 + w - 7 : x0 + 8, powerValueX = own ? x0 + w - 16 * s : x0 + 16 * s;
                Text(surface, f.balanceText, own ? x0 + w : x0, baseY, own ? TextAlign.Right : TextAlign.Left);
                Text(surface, f.gaugeA.ToString(), valueX, baseY - 2 * H + 3 * s - H / 2, valueAnchor);
                Text(surface, f.gaugeB.ToString(), valueX, baseY - H + 3 * s - H / 2, valueAnchor);
                if ((f.gaugeValue > 0 && f.gaugeBlink <= 0) || (f.gaugeBlink > 0 && !flash))
                {
                    GameDataCache.GetInstance().DrawIconById(surface, PowerIcon, powerIconX, baseY - 3 * H, DrawSurface.HCenter | DrawSurface.VCenter);
                    Text(surface, f.gaugeValue.ToString(), powerValueX, baseY - 3 * H - H / 2, TextAlign.Centre);
                    if (f.gaugeBlink > 0)
                        f.gaugeBlink--;
                }
                surface.SetColor(f.gaugeADelta != 0 && flash ? 0x1D1E1E : 0x000000);
                surface.FillRect(x0, baseY - 2 * H, w, 6 * s);
                surface.FillRect(x0, baseY - H, w, 6 * s);
                if (f.gaugeADelta > 0)
                {
                    int coming = Fill(w, f.gaugeA + f.gaugeADelta, f.gaugeAMax);
                    surface.SetColor(0xFD0A0A);
                    surface.FillRect(x0 + (own ? 0 : w - coming), baseY - 4 - 10 * s, coming, 6 * s);
                }
                int hp = Fill(w, f.gaugeA, f.gaugeAMax);
                surface.SetColor(f.gaugeADelta != 0 && flash ? 0xFF5959 : 0xFF0000);
                surface.FillRect(x0 + (own ? 0 : w - hp), baseY - 2 * H, hp, 6 * s);
                surface.SetColor(0xD7B7B9);
                surface.DrawRect(x0, baseY - 2 * H, w, 6 * s);
                surface.DrawRect(x0, baseY - H, w, 6 * s);
                if (f.gaugeBDelta > 0)
                {
                    int coming = Fill(w, f.gaugeB + f.gaugeBDelta, f.gaugeBMax);
                    surface.SetColor(0x398DFF);
                    surface.FillRect(x0 + (own ? 0 : w - coming), baseY - H + 1, coming, 6 * s - 1);
                }
                int mana = Fill(w, f.gaugeB, f.gaugeBMax);
                surface.SetColor((f.gaugeBDelta != 0 || f.gaugeHit) && flash ? 0x67C1FF : 0x0490EF);
                surface.FillRect(x0 + (own ? 0 : w - mana), baseY - H + 1, mana, 6 * s - 1);
            }
        }

        SpriteSheet Particles()
        {
            if (!particlesLoaded)
            {
                particlesLoaded = true;
                GameImage strip = GameImage.Load(GameTexts.GetAssetPrefix() + ParticleImage);
                if (strip != null)
                    ParticleSheet = new SpriteSheet(strip, 11 * ScaleUnit(), 11 * ScaleUnit());
            }
            return ParticleSheet;
        }

        public void PaintEffects(DrawSurface surface)
        {
            SpriteSheet particles = Effects.Count() > 0 ? Particles() : null;
            for (int i = 0; i < Effects.Count(); i++)
            {
                DuelMover e = (DuelMover)Effects.Get(i);
                if (e.spark > 0)
                    GameDataCache.GetInstance().DrawIconById(surface, SparkIcon, e.x, e.y, DrawSurface.HCenter | DrawSurface.VCenter);
                else if (particles != null)
                    particles.DrawFrame(e.falling == 1 ? e.frameCounter / 5 : e.frameCounter / 2 + 1, e.x, e.y, 0,
                                            DrawSurface.HCenter | DrawSurface.VCenter, surface);
            }
        }

        // ---- Effects -----------------------------------------------------------------------

        // The effect of a cleared gem at board-relative (x, y), by its kind.
        public void SpawnGemEffect(int x, int y, int kind)
        {
            if (kind == -1)
                return;
            GameCharacter m = Figure(TurnId);
            if (m == null)
                return;
            int sx = x + OriginX, sy = y + OriginY, s = ScaleUnit(), w = BarWidth;
            bool own = IsOwn(m.id);
            switch (kind)
            {
            case 0:
            case 4:
                SpawnBurst(sx, sy, kind);
                return;
            case 5:
                return;
            case 1:
                if (m.gaugeValue > 0)
                    SpawnParticles(sx, sy, kind, own ? PlayerBarX - 27 : OpponentBarX + 27, m.y - 22);
                else
                    SpawnParticles(sx, sy, kind, m.x, m.y - m.figureHeight / 2);
                return;
            case 2:
            {
                int fill = Fill(w, m.gaugeA, m.gaugeAMax);
                SpawnParticles(sx, sy, kind, own ? PlayerBarX - 20 - w + fill : OpponentBarX + (w - fill) + 20 - fill, m.y - 2 - 10 * s);
                return;
            }
            case 3:
            {
                int fill = Fill(w, m.gaugeB, m.gaugeBMax);
                SpawnParticles(sx, sy, kind, own ? PlayerBarX - 20 - w + fill : OpponentBarX + (w - fill) + 20 - fill, m.y - 5 * s);
                return;
            }
            default:
                SpawnParticles(sx, sy, kind, 0, 0);
                return;
            }
        }

        void AddSpark(int x, int y)
        {
            DuelMover spark = new DuelMover();
            spark.x = x;
            spark.y = y;
            spark.spark = 1;
            Effects.Add(spark);
        }

        // A spark, then particles that leave at a right angle to the target's direction and home
        // in on it: one for kind 1, three for the others.
        void SpawnParticles(int sx, int sy, int kind, int tx, int ty)
        {
            AddSpark(sx, sy);
            int n = kind == 1 ? 1 : 3;
            for (int i = 0; i < n; i++)
            {
                DuelMover e = new DuelMover();
                e.x = sx;
                e.y = sy;
                e.kind = (short)kind;
                e.frameCounter = 0;
                e.targetX = (short)tx;
                e.targetY = (short)ty;
                int a = ScreenMath.Angle(tx - sx, -(ty - sy));
                e.side = (sbyte)ScreenMath.RandomPick(-1, 1);
                e.heading = ScreenMath.NormalizeAngle(a + e.side * 90);
                e.x += (ScreenMath.CosTable(e.heading) * 10) >> 10;
                e.y += (-(ScreenMath.SinTable(e.heading) * 10)) >> 10;
                e.speed = ScreenMath.Random(4) + 4;
                e.turnRate = (short)(ScreenMath.Random(5) + 10);
                Effects.Add(e);
            }
        }

        // A spark and three particles falling from (x, y).
        public void SpawnBurst(int x, int y, int kind)
        {
            if (kind == -1)
                return;
            AddSpark(x, y);
            for (int i = 0; i < 3; i++)
            {
                DuelMover e = new DuelMover();
                e.x = x;
                e.y = y;
                e.falling = 1;
                e.frameCounter = ScreenMath.Random(3);
                e.horizontalSpeed = ScreenMath.RandomPick(-1, 1) * (ScreenMath.Random(100) / 10);
                e.verticalSpeed = -ScreenMath.Random(100) / 10;
                e.kind = (short)kind;
                e.advance = 1;
                Effects.Add(e);
            }
        }

        // Every effect takes exactly one step; one removed in its step leaves the list.
        void StepEffects()
        {
            for (int i = 0; i < Effects.Count();)
            {
                if (StepEffect((DuelMover)Effects.Get(i)))
                    Effects.RemoveAt(i);
                else
                    i++;
            }
        }

        // Whether the effect is done.
        static bool StepEffect(DuelMover e)
        {
            if (e.spark >= 1)
                return ++e.spark >= 3;
            if (e.falling == 1)
            {
                e.x += e.horizontalSpeed;
                if (e.horizontalSpeed >= 2)
                    e.horizontalSpeed--;
                else if (e.horizontalSpeed <= -2)
                    e.horizontalSpeed++;
                e.y += e.verticalSpeed;
                e.verticalSpeed++;
                if (e.frameCounter < 19)
                    e.frameCounter++;
                return e.y > GameController.ScreenHeight;
            }
            int b = ScreenMath.Angle(e.targetX - e.x, -(e.targetY - e.y));
            if (System.Math.Abs(b - e.heading) < 11)
            {
                e.heading = b;
                e.speed += 2;
            }
            else
                e.heading = ScreenMath.NormalizeAngle(e.heading - e.side * e.turnRate);
            if (e.frameCounter > 3)
                e.frameCounter = 0;
            e.frameCounter++;
            if (Arrived(e.x - e.targetX, e.y - e.targetY, e.speed))
                return true;
            e.x += (ScreenMath.CosTable(e.heading) * e.speed) >> 10;
            e.y += (-(ScreenMath.SinTable(e.heading) * e.speed)) >> 10;
            return false;
        }

        // ScreenMath.Distance below the speed. Its root is at most one off the exact floor, so a
        // squared distance of (speed + 2)^2 or more is never below the speed: those skip the root.
        static bool Arrived(int dx, int dy, int speed)
        {
            long far = (long)(speed + 2) * (speed + 2);
            if ((long)dx * dx + (long)dy * dy >= far)
                return false;
            return ScreenMath.Distance(dx, dy, 0, 0) < speed;
        }

        GameCharacter OtherSeat(GameCharacter f)
        {
            for (int i = 0; i < SeatCount && i < Members.Count(); i++)
            {
                GameCharacter seat = Seat(i);
                if (seat.id != -1 && seat != f)
                    return seat;
            }
            return null;
        }

        // The attack run of an attacking figure (MoveState -1) that has come within 10 px of its
        // walk target: the hit at the other figure, then the walk back to its seat.
        void StepAttack(GameCharacter f)
        {
            if (f.pairMode != -1 || System.Math.Abs(f.x - f.targetX) > 10)
                return;
            if (AttackCountdown == -2)
            {
                AttackCountdown = -1;
                f.pairMode = 0;
                if (f.id == WinnerId)
                {
                    // The winner's pose 10: the figure jumps.
                    f.ChangeState(10);
                    f.SetAction(10);
                }
                else
                {
                    f.state = 0;
                    if (WinnerId != -1)
                        f.SetAction(9);
                }
                Critical = false;
                if (IsOwn(f.id))
                    f.facing = MapWalker.faceLead;
                return;
            }
            if (f.gaugeHit && GameController.FrameCounter % 6 == 3)
                SpawnBurst(f.x, f.y - f.figureHeight, 0);
            if (AttackCountdown == -1)
            {
                GameCharacter other = OtherSeat(f);
                if (other != null)
                {
                    other.SetAction(20);
                    other.state = 4;
                    other.busy = true;
                }
                f.busy = true;
                AttackCountdown = (sbyte)(Critical ? 30 : 20);
            }
            if (AttackCountdown >= 0)
            {
                AttackCountdown--;
                if (AttackCountdown == -1)
                {
                    AttackCountdown = -2;
                    f.targetX = IsOwn(f.id) ? PlayerBarX - BarWidth / 2 : OpponentBarX + BarWidth / 2;
                }
            }
        }

        // The shown HP and mana move toward the server's values, a hundredth of the maximum (and
        // one) a frame.
        static void StepValues(GameCharacter f)
        {
            StepValue(ref f.gaugeA, ref f.gaugeADelta, f.gaugeAMax / 100 + 1);
            StepValue(ref f.gaugeB, ref f.gaugeBDelta, f.gaugeBMax / 100 + 1);
        }

        static void StepValue(ref short shown, ref short change, int step)
        {
            if (change > 0)
            {
                int d = System.Math.Min(step, (int)change);
                shown += (short)d;
                change -= (short)d;
            }
            else if (change < 0)
            {
                int d = System.Math.Min(step, -change);
                shown -= (short)d;
                change += (short)d;
            }
        }

        void StepGains()
        {
            for (int i = 0; i < Gains.Count();)
            {
                DuelMover entry = (DuelMover)Gains.Get(i);
                if (--entry.life < 1)
                    Gains.RemoveAt(i);
                else
                    i++;
            }
        }
    }
}
