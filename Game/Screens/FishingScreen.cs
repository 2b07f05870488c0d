using System;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The fishing mini-game over the running map: the player's line is cast from a fishing
    // cell; on a bite the server's prompt images are answered on the direction pad, one within
    // each time limit, and the answers go to the server, which decides the catch. Other
    // characters' lines are animated as the server reports them. Every line is a FishingLine in
    // GameScreen.fishingLines, stepped and painted by the map screen.
    //
    // The pad's arrows answer 1 up, 2 down, 3 left, 4 right (the arrow pictures' order plus 1).
    public partial class FishingScreen : ScreenBase
    {
        public const sbyte CastId = 0, ReelId = 1, BackId = 2, RefusalClosedId = 4;

        public static FishingScreen instance;
        // Drawn by the lines; loaded with the controller's shared pictures.
        public static GameImage floatImage;
        public static SpriteSheet catchSprites;

        public SoftCommand castCommand;
        public SoftCommand reelCommand;
        public SoftCommand backCommand;
        public FishingLine line;
        public GameImage[] prompts;
        public sbyte[] answers;
        public int promptX, promptY;
        public int answerIndex;
        public long lastInputTime;
        public short timeLimit;
        public int poseCountdown;
        public int padX, padY;

        // The request builders; tests may put their own.
        internal static ListRequests listRequests;
        internal static ListRequests Lists { get { return listRequests ?? ListRequests.GetInstance(); } }
        // The millisecond clock of the answers' time limit; tests may put their own.
        internal static Func<long> clock;

        static long Now() { return clock != null ? clock() : ArrayUtil.TickCount(); }

        public const string FloatName = "FishingFloat";
        public const string CatchSheetName = "FishingCatch";

        // The float and the catch sheet (8 x 8 units a frame) from the selected pack; without
        // them the lines are drawn without float and catch, and the game goes on.
        public static void LoadPictures()
        {
            int unit = UiComponent.Unit;
            floatImage = AssetCache.Load(FloatName);
            try
            {
                catchSprites = SpriteSheet.Load(CatchSheetName, 8 * unit, 8 * unit);
            }
            catch (System.IO.FileNotFoundException failure)
            {
                catchSprites = null;
                MirelEngine.Debug.LogError("The shared picture " + CatchSheetName + " is missing: " + failure.Message);
            }
            if (floatImage == null)
                MirelEngine.Debug.LogError("The shared picture " + FloatName + " is missing");
        }

        public static FishingScreen GetInstance()
        {
            if (instance == null)
                instance = new FishingScreen();
            return instance;
        }

        public FishingScreen()
        {
            line = new FishingLine();
            castCommand = SoftCommand.CreateWithListener(FishingTexts.castText, CastId, this);
            reelCommand = SoftCommand.CreateWithListener(FishingTexts.doneText, ReelId, this);
            backCommand = SoftCommand.CreateWithListener(GameTexts.BackLabel, BackId, this);
            MiddleCommand = castCommand;
        }

        // The first line on the map whose character has that id, or null.
        public static FishingLine FindLine(int id)
        {
            ObjectList lines = GameScreen.fishingLines;
            for (int i = 0; i < lines.Count(); i++)
            {
                FishingLine l = lines.Get(i) as FishingLine;
                if (l != null && l.character != null && l.character.id == id)
                    return l;
            }
            return null;
        }

        bool Prompting { get { return line != null && line.reeling && !line.hooked; } }

        static bool IsPlayer(GameCharacter c)
        {
            return c != null && GameSettings.Player != null && c.id == GameSettings.Player.id;
        }

        // ---- Starting at a fishing cell --------------------------------------------------------

        // The pad beside the water, the player facing it; asks the server whether it may fish.
        public bool BeginFishing(int x, int y)
        {
            int s = UiComponent.Unit;
            int w = GameController.ScreenWidth, h = GameController.ScreenHeight;
            padY = Math.Min(h - h / 4, h - 70 * s);
            padX = Math.Max(60, (w - World.mapWidth * 24) / 2 + 50 * s);
            answerIndex = 0;
            int index = World.GetTileIndex(x, y) + 1;
            short g = World.cellGraphics != null && index >= 0 && index < World.cellGraphics.Length ? World.cellGraphics[index] : (short)0;
            GameCharacter player = GameSettings.Player;
            bool waterLead = g == 100 || g == 16 || g == 13;
            if (player != null)
                player.facing = waterLead ? MapWalker.faceLead : MapWalker.faceBack;
            if (waterLead != (World.mapId == 16))
                padX = w - padX;
            if (player != null)
                StandAtSpot(player);
            Lists.SendCmd86();
            GameController.ShowLoading();
            RightCommand = backCommand;
            GameController.ClearKeyStates();
            return true;
        }

        // The player stops where the fishing cell met it: the tapped walk ends there.
        static void StandAtSpot(GameCharacter player)
        {
            World.StopAutoWalk();
            player.StopWalking();
            player.targetX = player.x;
            player.targetY = player.y;
        }

        // ---- Screen protocol -----------------------------------------------------------------

        public override void ProcessInput()
        {
            int d = HitDirectionPad(padX, padY);
            if (d != -1 && Prompting)
                Answer(d);
            base.ProcessInput();
        }

        // The painter's pad step; the arrow whose timer this call set answers (-1 none).
        internal static int HitDirectionPad(int x, int y)
        {
            UiPainter painter = GameController.Painter as UiPainter;
            IUiPainter any = GameController.Painter;
            if (any == null)
                return -1;
            any.UpdateDirectionPad(x, y);
            if (painter == null)
                return -1;
            int t = UiComponent.Unit == 2 ? 5 : 9;
            if (painter.padUpTimer == t) return 1;
            if (painter.padDownTimer == t) return 2;
            if (painter.padLeftTimer == t) return 3;
            if (painter.padRightTimer == t) return 4;
            return -1;
        }

        public override void OnListenerCommand(int id, int option)
        {
            GameCharacter player = GameSettings.Player;
            switch (id)
            {
            case CastId:
                if (player != null && player.state != FishingLine.RodUpPose && player.state != FishingLine.RodDownPose)
                    GameScreen.GetInstance().Show();
                Lists.SendCmd82();
                GameController.ShowLoading();
                MiddleCommand = null;
                break;
            case ReelId:
                Lists.SendCmd85();
                GameController.ShowLoading();
                break;
            case BackId:
                Stop();
                Lists.SendCmd85();
                break;
            case RefusalClosedId:
                Stop();
                break;
            }
        }

        public override void Paint(DrawSurface surface)
        {
            GameScreen.GetInstance().PaintContent(surface);
            if (Prompting)
            {
                PaintPrompt(surface);
                if (GameController.Painter != null)
                    GameController.Painter.DrawDirectionPad(surface, padX, padY);
            }
            base.Paint(surface);
        }

        // The prompt to answer, above the float (x already at the display scale, y not).
        void PaintPrompt(DrawSurface surface)
        {
            GameController.BeginScreenDraw(surface);
            MapCamera camera = MapCamera.GetInstance();
            surface.Translate(-(int)camera.x, -(int)camera.y);
            if (prompts != null && answers != null && answerIndex < answers.Length && answerIndex < prompts.Length && prompts[answerIndex] != null)
                surface.DrawImage(prompts[answerIndex], promptX, promptY * UiComponent.Unit, 0);
        }

        // While the prompts are up the digit keys 2, 4, 6 and 8 only mark their key slot and
        // every other key is ignored: only the pad answers.
        public override void KeyPressed(int code)
        {
            if (Prompting)
            {
                // The key slots of the four directions are numbered as those digits.
                if (code == 50 || code == 52 || code == 54 || code == 56)
                    GameController.KeyPressed[code - '0'] = true;
                return;
            }
            GameScreen.GetInstance().KeyPressed(code);
        }

        public override void Update()
        {
            GameScreen.GetInstance().Update();
            if (!Prompting)
                return;
            if (answers != null && answerIndex < answers.Length && Now() - lastInputTime > timeLimit)
                Answer(0);
            GameCharacter player = GameSettings.Player;
            if (player != null && player.state == FishingLine.RodUpPose)
            {
                poseCountdown--;
                if (poseCountdown < 0)
                {
                    poseCountdown = 0;
                    line.SetPose(1);
                }
            }
        }

        // One answer (0 a missed one); the last sends them all.
        public void Answer(int d)
        {
            lastInputTime = Now();
            if (answers == null)
                return;
            if (answerIndex < answers.Length)
            {
                answers[answerIndex] = (sbyte)d;
                answerIndex++;
            }
            GameCharacter player = GameSettings.Player;
            if (player != null && player.state != FishingLine.RodUpPose)
            {
                line.SetPose(0);
                poseCountdown = 2;
            }
            if (answerIndex >= answers.Length && !line.hooked)
            {
                line.SetPose(0);
                line.hooked = true;
                Lists.SendCmd84(true, answers);
                GameController.ShowLoading();
            }
        }

        // Leaving the spot: a step back from the water, the camera's lead as on the map, the
        // player's line gone, the map screen current.
        public void Stop()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                player.x += player.facing == MapWalker.faceLead ? -18 : 18;
                player.y -= 10;
                player.targetX = player.x;
                player.targetY = player.y;
            }
            MapCamera.leadDistance = GameController.ScreenWidth / 10;
            if (line != null)
                GameScreen.fishingLines.Remove(line);
            GameScreen.GetInstance().Show();
        }
    }
}
