using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Records the lines, fills and pictures a fishing line draws, with the surface's vertical
    // translation at the time (so on-screen y = recorded y + translation).
    public class FishingRecording : ISurfaceRecorder, ILineRecorder
    {
        public DrawSurface Surface;
        public readonly List<string> Lines = new List<string>();
        public readonly List<GameImage> Pictures = new List<GameImage>();
        public int LineCount;

        public void SetColor(int rgb) { }
        public bool FillRect(int x, int y, int width, int height)
        {
            Lines.Add("fill " + x + "," + (y + Surface.GetTranslateY()) + " " + width + "x" + height);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            Pictures.Add(image);
            Lines.Add("picture " + x + "," + (y + Surface.GetTranslateY()) + " anchor " + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
        public bool DrawLine(int x1, int y1, int x2, int y2)
        {
            int t = Surface.GetTranslateY();
            LineCount++;
            Lines.Add("line " + x1 + "," + (y1 + t) + " " + x2 + "," + (y2 + t));
            return false;
        }
    }

    // The fishing line and the fishing screen on the host level's controller, on the map of
    // ServerMessagesProbe (Mira, the player, id 7 at (100, 100); Bren, id 8, at (200, 100); the
    // requests recorded). Both wear the rod, record 30 of layer 70 whose frame 3 is frame
    // region 0 (width 6) at offset (5, -20) and frame 14 region 1 (width 10) at (8, -10). Record
    // 31 is a catch whose icon is region 2 of image record 500. The answers' clock is the
    // probe's own (Clock). Each case answers one line of text.
    public static class FishingProbe
    {
        public const short Rod = 30, CatchIcon = 31;
        public const int ImageId = 500;
        public static long Clock;
        static int savedUnit;
        static GameImage iconPicture;

        static GameCharacter Reset(int scale)
        {
            GameCharacter player = ServerMessagesProbe.Reset(9);
            UiComponent.Unit = scale;
            FishingScreen.instance = null;
            FishingScreen.listRequests = GameScreen.listRequests;
            Clock = 0;
            FishingScreen.clock = () => Clock;
            ScreenMath.random = new RandomSource(5);
            GameController.FrameCounter = 0;
            MapCamera.GetInstance().x = 0;
            MapCamera.GetInstance().y = 0;
            GameDataCache.ResetForTests();
            DataTemplate[] records = new DataTemplate[40];
            MapLabel rod = new MapLabel();
            rod.id = Rod;
            rod.layer = FishingLine.RodLayer;
            rod.kind = -1;
            rod.iconIds[3] = 0;
            rod.offsetsX[3] = 5;
            rod.offsetsY[3] = -20;
            rod.iconIds[14] = 1;
            rod.offsetsX[14] = 8;
            rod.offsetsY[14] = -10;
            records[Rod] = rod;
            MapLabel icon = new MapLabel();
            icon.id = CatchIcon;
            icon.kind = -1;
            icon.iconIds[0] = 2;
            records[CatchIcon] = icon;
            GameDataCache.Templates = records;
            GameDataCache.Frames = new[] { Region(6), Region(10), Region(12) };
            ImageRecord image = new ImageRecord();
            image.id = ImageId;
            iconPicture = GameImage.Create(12, 12);
            image.image = iconPicture;
            GameDataCache.Images.Put(GameDataCache.KeyText(ImageId), image);
            FishingScreen.floatImage = GameImage.Create(6, 6);
            FishingScreen.catchSprites = new SpriteSheet(GameImage.Create(16, 8), 8, 8);
            Wear(player);
            Wear(World.FindCharacterById(ServerMessagesProbe.BrenId));
            ServerMessagesProbe.Sent();
            return player;
        }

        static void Restore()
        {
            UiComponent.Unit = savedUnit;
            FishingScreen.instance = null;
            FishingScreen.listRequests = null;
            FishingScreen.clock = null;
            FishingScreen.floatImage = null;
            FishingScreen.catchSprites = null;
            GameScreen.fishingLines.Clear();
            GameDataCache.ResetForTests();
            ServerMessagesProbe.Restore();
        }

        static FrameRegion Region(int width)
        {
            FrameRegion region = new FrameRegion();
            region.width = (short)width;
            region.height = 8;
            region.imageId = ImageId;
            return region;
        }

        static void Wear(GameCharacter c)
        {
            ItemEntry entry = new ItemEntry();
            entry.itemId = Rod;
            c.AddItem(entry);
        }

        // One frame of the line: the frame counter moves on first, as the controller's does.
        static void Step(FishingLine line)
        {
            GameController.FrameCounter++;
            line.Update();
        }

        // The display scale is the host's again after every case (a case may reset several times).
        public static string Run(string name, int[] a)
        {
            savedUnit = UiComponent.Unit;
            try
            {
                switch (name)
                {
                case "Launch": return Launch(a[0], a[1]);
                case "Mirror": return Mirror(a[0], a[1]);
                case "Drawn": return Drawn(a[0], a[1], a[2], a[3]);
                case "FloatHold": return FloatHold(a[0]);
                case "Settled": return Settled(a[0]);
                case "CatchIcon": return CatchIconFrames();
                case "Reel": return Reel(a[0], a[1]);
                case "NoRod": return NoRod();
                case "Bite": return Bite(a[0], a[1], a[2]);
                case "TimeLimit": return TimeLimit(a[0], a[1]);
                case "Keys": return Keys(a[0]);
                case "Pad": return Pad(a[0], a[1]);
                case "PadSide": return PadSide(a[0], a[1]);
                case "Result": return Result(a[0]);
                case "Stranger": return Stranger(a[0]);
                case "Removed": return Removed(a[0]);
                }
                return "unknown case " + name;
            }
            finally
            {
                Restore();
            }
        }

        // ---- The line ------------------------------------------------------------------------

        // The cast animation of the player (who) or Bren (rod up, pose 2) from frame counter c0:
        // the timer when the line was launched, where its points were, the pose, what was sent.
        static string Launch(int who, int c0)
        {
            GameCharacter player = Reset(1);
            GameCharacter c = who == 0 ? player : World.FindCharacterById(ServerMessagesProbe.BrenId);
            c.state = FishingLine.RodUpPose;
            FishingLine line = new FishingLine();
            line.Attach(c);
            string sent = ServerMessagesProbe.Sent();
            GameController.FrameCounter = c0;
            int launchedAt = -1;
            bool atTip1 = false;
            string poses = "";
            for (int n = 1; n <= 40 && launchedAt == -1; n++)
            {
                sbyte before = c.state;
                Step(line);
                if (c.state != before)
                    poses += " " + n + ":" + c.state;
                if (line.launched == 1)
                {
                    launchedAt = n;
                    atTip1 = true;
                    foreach (SlotEntry p in line.points)
                        atTip1 &= p.X == line.rodTips[1].X && p.Y == line.rodTips[1].Y;
                }
            }
            return "launched at " + launchedAt + " tip 1 " + (atTip1 ? "yes" : "no") + " tips " + Tip(line.rodTips[0]) + " " + Tip(line.rodTips[1]) +
                   " timer " + line.castTimer + " pose " + c.state + " poses" + poses + " sent " + sent;
        }

        static string Tip(SlotEntry p) { return p.X + "," + p.Y; }

        // The same cast facing right and facing left (the same random draws): whether the
        // simulated points agree and every drawn point is mirrored about the character's x.
        static string Mirror(int scale, int frames)
        {
            SlotEntry[][] runs = new SlotEntry[4][];
            int cx = 0;
            for (int f = 0; f < 2; f++)
            {
                Reset(scale);
                GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
                c.facing = (sbyte)(f == 0 ? 0 : 2);
                c.state = FishingLine.RodUpPose;
                cx = c.x;
                FishingLine line = new FishingLine();
                line.Attach(c);
                for (int n = 0; n < frames; n++)
                    Step(line);
                runs[2 * f] = Copy(line.points);
                runs[2 * f + 1] = Copy(line.drawPoints);
                if (line.launched == 0)
                    return "not launched";
            }
            bool same = runs[0].Length == runs[2].Length, mirrored = same;
            for (int i = 0; same && i < runs[0].Length; i++)
            {
                same &= runs[0][i].X == runs[2][i].X && runs[0][i].Y == runs[2][i].Y;
                mirrored &= runs[1][i].X - scale * cx == -(runs[3][i].X - scale * cx) && runs[1][i].Y == runs[3][i].Y;
                mirrored &= runs[1][i].X - scale * cx == runs[0][i].X - cx || i == runs[0].Length - 2;
            }
            return "simulation " + (same ? "same" : "differs") + " drawn " + (mirrored ? "mirrored" : "not mirrored");
        }

        static SlotEntry[] Copy(SlotEntry[] points)
        {
            SlotEntry[] copy = new SlotEntry[points.Length];
            for (int i = 0; i < points.Length; i++)
                copy[i] = new SlotEntry(points[i].X, points[i].Y);
            return copy;
        }

        // A line held still (not launched, cast animation over) whose point i sits at offset
        // (dx + i, dy + i) from Bren at (50, 40); its first drawn segment on screen.
        static string Drawn(int scale, int facing, int dx, int dy)
        {
            Reset(scale);
            GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
            c.SetPosition(50, 40);
            c.facing = (sbyte)facing;
            FishingLine line = Held(c);
            for (int i = 0; i < line.pointCount; i++)
            {
                line.points[i].X = c.x + dx + i;
                line.points[i].Y = c.y + dy + i;
            }
            Step(line);
            FishingRecording recording = Paint(line);
            return recording.Lines[0];
        }

        static FishingLine Held(GameCharacter c)
        {
            c.state = FishingLine.RodUpPose;
            FishingLine line = new FishingLine();
            line.Attach(c);
            line.castTimer = -1;
            return line;
        }

        static FishingRecording Paint(FishingLine line)
        {
            FishingRecording recording = new FishingRecording();
            DrawSurface surface = new DrawSurface();
            recording.Surface = surface;
            surface.Recorder = recording;
            surface.LineRecorder = recording;
            line.Paint(surface);
            if (surface.GetTranslateY() != 0)
                recording.Lines.Add("translation left " + surface.GetTranslateY());
            return recording;
        }

        // The float point moved by dx after one frame: how far its drawn x moved.
        static string FloatHold(int dx)
        {
            Reset(1);
            GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
            c.facing = 0;
            FishingLine line = Held(c);
            int f = line.pointCount - 2;
            for (int i = 0; i < line.pointCount; i++)
            {
                line.points[i].X = c.x + 10 * i;
                line.points[i].Y = c.y - 20;
            }
            Step(line);
            int before = line.drawPoints[f].X, neighbour = line.drawPoints[f - 1].X;
            line.points[f].X += dx;
            line.points[f - 1].X += dx;
            Step(line);
            return "float moved " + (line.drawPoints[f].X - before) + " neighbour moved " + (line.drawPoints[f - 1].X - neighbour);
        }

        // What a held line above the water draws, settled or not: its segments (whether the
        // float-to-end one is among them) and the end point's mark.
        static string Settled(int settled)
        {
            Reset(1);
            GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
            FishingLine line = Held(c);
            for (int i = 0; i < line.pointCount; i++)
            {
                line.points[i].X = c.x + 10 * i;
                line.points[i].Y = c.y - 20 + i;
            }
            line.settled = settled;
            Step(line);
            FishingRecording recording = Paint(line);
            SlotEntry end = line.drawPoints[line.pointCount - 1];
            string endText = end.X + "," + end.Y;
            bool lastDrawn = false, marked = false;
            foreach (string l in recording.Lines)
            {
                lastDrawn |= l.StartsWith("line") && l.EndsWith(" " + endText);
                marked |= l == "fill " + endText + " 2x2";
            }
            return "segments " + (line.pointCount - 1 - recording.LineCount) + " short, last " + (lastDrawn ? "drawn" : "not drawn") + ", end mark " + (marked ? "yes" : "no");
        }

        // Over ten frames of a hooked line with a catch: on which the catch's icon was drawn.
        static string CatchIconFrames()
        {
            Reset(1);
            GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
            FishingLine line = Held(c);
            for (int i = 0; i < line.pointCount; i++)
            {
                line.points[i].X = c.x + 10 * i;
                line.points[i].Y = c.y - 20;
            }
            line.Update();
            line.hooked = true;
            line.catchId = CatchIcon;
            StringBuilder text = new StringBuilder();
            for (int frame = 0; frame < 10; frame++)
            {
                GameController.FrameCounter = frame;
                text.Append(Paint(line).Pictures.Contains(iconPicture) ? '1' : '0');
            }
            return text.ToString();
        }

        // A reeling line of that segment length, hooked or not, over 6 frames (one reel step).
        static string Reel(int length, int hooked)
        {
            Reset(1);
            GameCharacter c = World.FindCharacterById(ServerMessagesProbe.BrenId);
            FishingLine line = Held(c);
            line.reeling = true;
            line.hooked = hooked != 0;
            line.segmentLength = length;
            for (int n = 0; n < 6; n++)
                Step(line);
            return "length " + line.segmentLength;
        }

        // A character without a rod: the line stays without one and does nothing.
        static string NoRod()
        {
            GameCharacter player = Reset(1);
            player.items.Clear();
            player.state = FishingLine.RodUpPose;
            FishingLine line = new FishingLine();
            line.Attach(player);
            Step(line);
            FishingRecording recording = Paint(line);
            return "character " + (line.character == null ? "none" : "set") + " timer " + line.castTimer + " drawn " + recording.Lines.Count + " sent " + ServerMessagesProbe.Sent();
        }

        // ---- The screen ----------------------------------------------------------------------

        // The player's line cast and, when settled is 1, flown into the water; the screen
        // current as after request 86's answer.
        static FishingLine PlayerLine(GameCharacter player, int settled)
        {
            FishingScreen screen = FishingScreen.GetInstance();
            screen.BeginFishing(player.x, player.y);
            screen.OnFishingAllowed(true, "");
            player.state = FishingLine.RodUpPose;
            screen.OnCastReported(player.id);
            FishingLine line = screen.line;
            if (settled != 0)
                for (int n = 0; n < 200 && line.settled == 0; n++)
                    Step(line);
            ServerMessagesProbe.Sent();
            return line;
        }

        static sbyte[][] Prompts(int n)
        {
            sbyte[][] images = new sbyte[n][];
            for (int i = 0; i < n; i++)
                images[i] = null;
            return images;
        }

        // A bite of three prompts on the player's line, settled or not, with the player in that
        // pose, reeling already or not.
        static string Bite(int settled, int pose, int reeling)
        {
            GameCharacter player = Reset(1);
            FishingLine line = PlayerLine(player, settled);
            player.state = (sbyte)pose;
            line.reeling = reeling != 0;
            FishingScreen screen = FishingScreen.GetInstance();
            int floating = GameController.FloatingTexts.Count();
            screen.OnBite(player.id, 12, 500, Prompts(3));
            return "reeling " + line.reeling + " catch " + line.catchId + " answers " + (screen.answers == null ? "none" : screen.answers.Length.ToString()) +
                   " pose " + player.state + " bite text " + (GameController.FloatingTexts.Count() - floating);
        }

        static string Answers(FishingScreen screen)
        {
            StringBuilder text = new StringBuilder("[");
            for (int i = 0; i < screen.answers.Length; i++)
                text.Append(i > 0 ? " " : "").Append(screen.answers[i]);
            return text.Append(']').ToString();
        }

        // A bite of three prompts with that time limit; the clock moves by step before each of
        // ten updates: the answer index after each, the answers and what was sent.
        static string TimeLimit(int limit, int step)
        {
            GameCharacter player = Reset(1);
            FishingLine line = PlayerLine(player, 1);
            FishingScreen screen = FishingScreen.GetInstance();
            screen.OnBite(player.id, 12, (short)limit, Prompts(3));
            StringBuilder text = new StringBuilder("index");
            for (int n = 0; n < 10; n++)
            {
                Clock += step;
                screen.Update();
                text.Append(' ').Append(screen.answerIndex);
            }
            return text.Append(" answers ").Append(Answers(screen)).Append(" hooked ").Append(line.hooked).Append(" sent ").Append(Sent84()).ToString();
        }

        // Only the requests 84 among what was sent (the map's own requests aside).
        static string Sent84()
        {
            List<string> kept = new List<string>();
            string sent = " " + ServerMessagesProbe.Sent();
            for (int at = sent.IndexOf(" 84"); at >= 0; at = sent.IndexOf(" 84", at + 1))
            {
                int end = sent.IndexOf(' ', at + 1);
                if (at + 3 < sent.Length && sent[at + 3] == '(')
                    end = sent.IndexOf(')', at) + 1;
                kept.Add(sent.Substring(at + 1, (end < 0 ? sent.Length : end) - at - 1));
            }
            return kept.Count == 0 ? "nothing" : string.Join(" ", kept.ToArray());
        }

        // A key while the prompts are up (prompting 1) or not: the answers and the key slot.
        static string Keys(int code)
        {
            GameCharacter player = Reset(1);
            PlayerLine(player, 1);
            FishingScreen screen = FishingScreen.GetInstance();
            screen.OnBite(player.id, 12, 30000, Prompts(2));
            screen.KeyPressed(code);
            int slot = code - '0';
            return "index " + screen.answerIndex + " slot " + (GameController.KeyPressed[slot] ? "set" : "clear");
        }

        // A tap at (pad x + dx, pad y + dy) while the prompts are up (prompting 1) or not.
        static string Pad(int dx, int dy)
        {
            GameCharacter player = Reset(1);
            PlayerLine(player, 1);
            FishingScreen screen = FishingScreen.GetInstance();
            screen.OnBite(player.id, 12, 30000, Prompts(2));
            UiPainter painter = GameController.Painter as UiPainter;
            painter.padUpTimer = painter.padDownTimer = painter.padLeftTimer = painter.padRightTimer = 0;
            GameController.OnPointerPressed(screen.padX + dx, screen.padY + dy);
            screen.ProcessInput();
            bool left = GameController.PointerPressed;
            GameController.OnPointerReleased(screen.padX + dx, screen.padY + dy);
            GameController.PointerPressed = GameController.PointerReleased = false;
            return "index " + screen.answerIndex + " answers " + Answers(screen) + " tap " + (left ? "left" : "taken");
        }

        // The fishing cell at Mira's feet with graphic g after it, on map id: the pad, the
        // player's facing, what was sent.
        static string PadSide(int g, int map)
        {
            GameCharacter player = Reset(1);
            World.mapId = map;
            World.cellGraphics[World.GetTileIndex(player.x, player.y) + 1] = (short)g;
            FishingScreen screen = FishingScreen.GetInstance();
            bool result = screen.BeginFishing(player.x, player.y);
            return "result " + result + " pad " + screen.padX + "," + screen.padY + " facing " + player.facing + " sent " + ServerMessagesProbe.Sent() +
                   " right " + (screen.RightCommand == screen.backCommand ? "back" : "other") + " box " + (GameController.MessageBox.mode == MessageBox.Waiting ? "waiting" : "other");
        }

        // The server's result for the player's hooked line.
        static string Result(int result)
        {
            GameCharacter player = Reset(1);
            FishingLine line = PlayerLine(player, 1);
            FishingScreen screen = FishingScreen.GetInstance();
            screen.OnBite(player.id, 12, 30000, Prompts(1));
            screen.Answer(2);
            ServerMessagesProbe.Sent();
            int floating = GameController.FloatingTexts.Count();
            screen.OnResult(player.id, (short)result);
            string shown = GameController.FloatingTexts.Count() > floating ? ((FloatingText)GameController.FloatingTexts.Get(floating)).text : "-";
            return "shown '" + shown + "' catch " + line.catchId + " hooked " + line.hooked + " right " + (screen.RightCommand == screen.reelCommand ? "reel" : "other");
        }

        // A fishing message (86 aside) about a character that is not on the map, with Bren's
        // line on the map: the lines afterwards.
        static string Stranger(int command)
        {
            Reset(1);
            GameCharacter bren = World.FindCharacterById(ServerMessagesProbe.BrenId);
            FishingLine line = Held(bren);
            GameScreen.fishingLines.Add(line);
            FishingScreen screen = FishingScreen.GetInstance();
            Handle(screen, command, ServerMessagesProbe.Stranger);
            return Lines() + " sent " + ServerMessagesProbe.Sent();
        }

        static void Handle(FishingScreen screen, int command, int id)
        {
            switch (command)
            {
            case 82: screen.OnCastReported(id); break;
            case 84: screen.OnResult(id, 3); break;
            case 85: screen.OnLineFinished(id); break;
            case 87: screen.OnOtherLine(id, 2); break;
            case 91: screen.OnBite(id, 12, 100, Prompts(2)); break;
            }
        }

        static string Lines()
        {
            StringBuilder text = new StringBuilder("lines " + GameScreen.fishingLines.Count());
            for (int i = 0; i < GameScreen.fishingLines.Count(); i++)
            {
                FishingLine l = (FishingLine)GameScreen.fishingLines.Get(i);
                text.Append(" [").Append(l.character.id).Append(" reeling ").Append(l.reeling).Append(" hooked ").Append(l.hooked).Append(" catch ").Append(l.catchId).Append(']');
            }
            return text.ToString();
        }

        // A fishing message about Bren after Bren's settled line was removed from the map's
        // lines (as the path recomputation does): that line and the map's lines afterwards.
        static string Removed(int command)
        {
            Reset(1);
            GameCharacter bren = World.FindCharacterById(ServerMessagesProbe.BrenId);
            FishingLine line = Held(bren);
            line.settled = 1;
            GameScreen.fishingLines.Add(line);
            GameScreen.fishingLines.Remove(line);
            Handle(FishingScreen.GetInstance(), command, bren.id);
            return "line reeling " + line.reeling + " hooked " + line.hooked + " catch " + line.catchId + " pose " + bren.state + " " + Lines();
        }
    }
}
