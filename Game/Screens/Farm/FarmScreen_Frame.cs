using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm screen's frame update: the counters, the work step's frames, the periodic farm
    // request, the map, the cursor in front of the player and the animals' sounds and bubbles.
    public partial class FarmScreen
    {
        // A work step lasts this many frames after the one that starts it.
        public const int WorkStepFrames = 20;
        // Seconds between two periodic farm requests.
        public const int RefreshSeconds = 300;
        // Frames between need bubbles (the count returns to 0 above it).
        public const int BubbleFrames = 250;

        // The clock of the periodic request and the work animation (milliseconds); tests may put
        // their own.
        internal static System.Func<long> clock;

        static long Now() { return clock != null ? clock() : ArrayUtil.TickCount(); }

        public override void Update()
        {
            if (GameController.Painter != null)
                GameController.Painter.UpdateTicker();
            animFrame++;
            if (animFrame >= 10)
                animFrame = 0;
            if (cursorFrame >= 8)
                cursorFrame = 0;
            cursorFrame++;
            if (workKind != -1)
            {
                if (workKind >= 0 && workKind < workFrames.Length)
                    workFrame = workFrames[workKind][animFrame];
                workTicks++;
                if (workTicks > WorkStepFrames)
                {
                    workTicks = 0;
                    FinishWork();
                }
            }
            if (OnFarmMap() && (Now() - refreshStamp) / 1000 > RefreshSeconds)
            {
                refreshStamp = Now();
                RequestFarm(ownerId, true);
            }
            if (GameController.World != null)
                GameController.World.Update();
            StepFeedPieces();
            if (!tourActive && !cellPressed)
            {
                UpdateCursor();
                // The context command is the right soft key outside marking mode.
                if (!markMode)
                    RightCommand = contextCommand;
            }
            UpdateWork();
            if (OnFarmMap() && animals.Count() > 0)
                AnimalChatter();
        }

        // The tile in front of the player: a bought cell (or the next plot's first tile) takes the
        // cursor and the select command; elsewhere the trough spot or a selected animal decides.
        public void UpdateCursor()
        {
            if (World.mapId == 25)
                return;
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            int ts = World.tileSize;
            int tx = player.facing == MapWalker.faceBack ? (player.x - 23) / ts : (player.x + 23) / ts;
            int ty = player.y / ts;
            int code = TileCodeAt(tx, ty);
            int ci = CellIndexAt(tx, ty);
            if (code == CellTileCode && ci <= CellCount())
            {
                cursor = new SlotEntry(tx, ty);
                contextCommand = workKind == 0 || workKind == 1 ? null : cellCommand;
                return;
            }
            if (contextCommand == cellCommand || contextCommand == troughCommand)
                contextCommand = null;
            cursor = new SlotEntry(-1, -1);
            if (World.selectedObject == null && CheckTroughSpot())
                return;
            if (World.selectedObject != null && contextCommand == null)
                contextCommand = animalCommand;
            else if (World.selectedObject == null && contextCommand == animalCommand)
            {
                contextCommand = null;
                RightCommand = null;
            }
        }

        static int TileCodeAt(int tx, int ty)
        {
            if (World.tileCodes == null || tx < 0 || ty < 0 || tx >= World.mapWidth)
                return -1;
            int i = ty * World.mapWidth + tx;
            return i < World.tileCodes.Length ? World.tileCodes[i] : -1;
        }

        static int GraphicAt(int x, int y)
        {
            int i = World.GetTileIndex(x, y);
            return World.cellGraphics != null && i >= 0 && i < World.cellGraphics.Length ? World.cellGraphics[i] : -1;
        }

        // The player stands at the trough (graphic 100 to its right while facing right, or
        // graphic 14 below it): the trough command becomes the context command.
        public bool CheckTroughSpot()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                int g1 = GraphicAt(player.x + 12, player.y), g2 = GraphicAt(player.x, player.y + 12);
                if ((g1 == 100 && player.facing == MapWalker.faceLead) || g2 == 14)
                {
                    contextCommand = troughCommand;
                    return true;
                }
            }
            contextCommand = null;
            return false;
        }

        // A random animal's sound now and then (while sound is on), and a random animal's needs
        // in a bubble every 251 frames.
        public void AnimalChatter()
        {
            int n = animals.Count();
            if (n == 0)
                return;
            if (!NoticeScreen.Exists || NoticeScreen.GetInstance().Volume > 0)
            {
                chatterCountdown++;
                if (chatterCountdown >= chatterInterval)
                {
                    chatterCountdown = 0;
                    MapEntity animal = animals.Get(ScreenMath.Random(n)) as MapEntity;
                    chatterInterval = n < 4 ? 500 : 350;
                    if (animal != null)
                        SoundBank.PlayEffect(ChatterSound(animal.Kind));
                }
            }
            chatterTicks++;
            if (chatterTicks > BubbleFrames)
            {
                chatterTicks = 0;
                MapEntity animal = animals.Get(ScreenMath.Random(n)) as MapEntity;
                string text = animal != null ? NeedText(animal) : "";
                if (text.Length > 0)
                {
                    SpeechBubble bubble = new SpeechBubble();
                    bubble.Init(25, text, 0);
                    bubble.SetPosition(animal.x, animal.y - 45);
                    animal.bubble = bubble;
                }
            }
        }

        // The thrown feed pieces fly and land; the map's effect list holds them for the animals,
        // but the map steps and draws only its own effects, so the screen moves and draws them.
        static void StepFeedPieces()
        {
            for (int g = 0; g < thrownFeed.Length; g++)
                for (int i = 0; thrownFeed[g] != null && i < thrownFeed[g].Count(); i++)
                {
                    EasedMover piece = thrownFeed[g].Get(i) as EasedMover;
                    if (piece != null && piece.effect != null)
                        piece.Update();
                }
        }

        static void PaintFeedPieces(DrawSurface surface)
        {
            for (int g = 0; g < thrownFeed.Length; g++)
                for (int i = 0; thrownFeed[g] != null && i < thrownFeed[g].Count(); i++)
                {
                    EasedMover piece = thrownFeed[g].Get(i) as EasedMover;
                    if (piece != null && piece.effect != null)
                        piece.Paint(surface);
                }
        }

        public static int ChatterSound(int kind)
        {
            switch (kind)
            {
                case 51: return 70;
                case 52: return 71;
                case 53: return 72;
                default: return 73;
            }
        }

        // The animal's needs in words: hungry, thirsty, sick, sad (mood under 20).
        public static string NeedText(MapEntity animal)
        {
            string text = "";
            if (animal.States != null && animal.States.Length > 1)
            {
                if (animal.States[0])
                    text = Join(text, FarmTexts.animalNeedAText);
                if (animal.States[1])
                    text = Join(text, FarmTexts.animalNeedBText);
            }
            if (animal.CollectEnabled)
                text = Join(text, FarmTexts.animalSickText);
            if (animal.Progress < 20)
                text = Join(text, FarmTexts.animalSadText);
            return text;
        }

        static string Join(string text, string part)
        {
            return text.Length == 0 ? part : text + FarmTexts.needSeparator + part;
        }
    }
}
