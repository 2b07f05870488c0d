using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The fishing screen's server messages (86 allowed, 82 cast, 91 bite, 84 result, 85 line
    // finished, 87 another character's line, 88 the catch panel). A message about a character
    // that is not on the map, or about a line that is gone, changes nothing.
    public partial class FishingScreen
    {
        public const int CatchSound = 1;
        public const int BiteSound = 0;

        // Every server entry point reports its name and values here before it acts (tests see
        // what the dispatcher read); null in the game.
        internal static System.Action<string, object[]> Observer;

        static void Report(string what, params object[] values)
        {
            System.Action<string, object[]> observer = Observer;
            if (observer != null)
                observer(what, values);
        }

        // 86: allowed, the screen comes up with the cast command; refused, the server's text
        // with a close command that leaves the spot.
        public void OnFishingAllowed(bool ok, string text)
        {
            Report("FishingScreen.OnFishingAllowed", ok, text);
            if (!ok)
            {
                GameController.MessageBox.Show(text, SoftCommand.CreateWithListener(FishingTexts.closeText, RefusalClosedId, this));
                return;
            }
            line.Reset();
            MiddleCommand = castCommand;
            Show();
            MapCamera.leadDistance = GameController.ScreenWidth / 3;
            GameController.HideMessageBox();
        }

        // 82: a character cast; its earlier line goes, a new one attaches now (rod up) or, for
        // another character, once it takes a rod pose.
        public void OnCastReported(int id)
        {
            Report("FishingScreen.OnCastReported", id);
            GameCharacter c = World.FindCharacterById(id);
            if (c == null)
                return;
            FishingLine old = FindLine(id);
            if (old != null)
                GameScreen.fishingLines.Remove(old);
            FishingLine l = new FishingLine();
            bool player = IsPlayer(c);
            if (player)
            {
                GameController.HideMessageBox();
                line = l;
            }
            GameScreen.fishingLines.Add(l);
            if (c.state == FishingLine.RodUpPose)
                l.Attach(c);
            else if (!player)
            {
                l.character = c;
                l.reattach = true;
            }
        }

        // 91: a bite on a settled line of a character in a rod pose that is not reeling yet.
        public void OnBite(int id, short catchId, short limit, sbyte[][] images)
        {
            Report("FishingScreen.OnBite", id, catchId, limit, images);
            FishingLine l = FindLine(id);
            if (l == null || l.settled == 0 || !l.IsCastPose() || l.reeling)
                return;
            GameCharacter c = l.character;
            l.reeling = true;
            l.SetPose(0);
            c.state = FishingLine.RodUpPose;
            l.catchId = catchId;
            GameController.AddFloatingLabel(FishingTexts.biteText, c.x, c.y - 60, -1, 1, -1);
            SoundBank.PlayEffect(BiteSound);
            if (!IsPlayer(c))
                return;
            lastInputTime = Now();
            answerIndex = 0;
            poseCountdown = 2;
            int n = images != null ? images.Length : 0;
            prompts = new GameImage[n];
            for (int i = 0; i < n; i++)
                prompts[i] = images[i] != null ? GameImage.FromBytes(ByteConvert.ToUnsignedBytes(images[i])) : null;
            answers = new sbyte[n];
            timeLimit = limit;
            SlotEntry f = l.drawPoints[l.pointCount - 2];
            promptX = f.X;
            promptY = f.Y - 30;
        }

        // 84: the server's verdict; a line whose character left the rod poses only goes.
        public void OnResult(int id, short result)
        {
            Report("FishingScreen.OnResult", id, result);
            FishingLine l = FindLine(id);
            if (l == null)
                return;
            GameCharacter c = l.character;
            if (!l.IsCastPose())
            {
                GameScreen.fishingLines.Remove(l);
                return;
            }
            if (result < 0)
                GameController.AddFloatingLabel(FishingTexts.escapedText, c.x, c.y - 60, -1, 1, -1);
            else
                SoundBank.PlayEffect(CatchSound);
            l.catchId = result;
            l.hooked = true;
            l.SetPose(0);
            if (IsPlayer(c))
            {
                RightCommand = reelCommand;
                GameController.HideMessageBox();
            }
        }

        // 85: the line is in; the catch floats up from the character as "+1" beside its picture,
        // and the line goes.
        public void OnLineFinished(int id)
        {
            Report("FishingScreen.OnLineFinished", id);
            GameCharacter player = GameSettings.Player;
            if (player != null && player.id == id)
            {
                MiddleCommand = castCommand;
                RightCommand = backCommand;
                GameController.HideMessageBox();
            }
            FishingLine l = FindLine(id);
            if (l == null)
                return;
            GameImage picture = l.catchId > 0 ? CatchPicture(l.catchId) : null;
            if (picture != null)
            {
                GameCharacter c = l.character;
                GameController.FloatingTexts.Add(new FloatingText(c.x, c.y + c.verticalOffset - 50, 1, -1, picture, -1));
            }
            GameScreen.fishingLines.Remove(l);
        }

        // The frame the catch's icon record names, cut from its picture at the display scale.
        static GameImage CatchPicture(int catchId)
        {
            MapLabel icon = GameDataCache.GetInstance().GetRecord(catchId) as MapLabel;
            if (icon == null || icon.iconIds.Length == 0)
                return null;
            int frameId = icon.iconIds[0];
            FrameRegion[] frames = GameDataCache.Frames;
            if (frameId < 0 || frameId >= frames.Length || frames[frameId] == null)
                return null;
            FrameRegion f = frames[frameId];
            ImageRecord record = GameDataCache.GetInstance().FindImage(f.imageId);
            if (record == null || record.image == null)
                return null;
            int s = UiComponent.Unit;
            return GameImage.CreateRegion(record.image, f.x * s, f.y * s, f.width * s, f.height * s, 0);
        }

        // 87: another character already fishing: its line is placed straight in the water;
        // state 2 reels, state 3 reels with something hooked.
        public void OnOtherLine(int id, sbyte state)
        {
            Report("FishingScreen.OnOtherLine", id, state);
            GameCharacter c = World.FindCharacterById(id);
            if (c == null || (c.state != FishingLine.RodUpPose && c.state != FishingLine.RodDownPose))
                return;
            FishingLine l = new FishingLine();
            l.Attach(c);
            if (l.character == null)
                return;
            GameScreen.fishingLines.Add(l);
            l.Launch();
            int s = UiComponent.Unit;
            SlotEntry end = l.points[l.pointCount - 1];
            end.X = c.x + 70 + (s - 1) * 35 + ScreenMath.Random(25);
            end.Y = c.y;
            l.settled = 1;
            l.castTimer = -1;
            l.SetPose(1);
            if (state == 2)
                l.reeling = true;
            else if (state == 3)
            {
                l.reeling = true;
                l.hooked = true;
                l.segmentLength = 2;
            }
        }
    }
}
