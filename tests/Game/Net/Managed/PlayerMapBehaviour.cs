using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour with a stand-in for the login form (as PlayerDataBehaviour): at its
    // 10th update it starts the connection. Once the data cache is complete and the main screen
    // has been handed a map's characters, it makes PlayerMapScreen current with the first of
    // them, and after PaintedFrames paints of it captures the screenshot ShotName (in the
    // documents folder) and quits two updates later.
    public class PlayerMapBehaviour : ScriptHost
    {
        public const string ShotName = "map.png";
        public const int PaintedFrames = 5;

        PlayerMapScreen screen;
        int quitAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                // The map screen's server entry points log what they are handed.
                GameScreen.Observer = (what, values) => ObservedValues.Call(what, values);
                Debug.Log("[map] starting the connection");
                GameController.StartConnection();
            }
            ObjectList entered = GameScreen.Instance != null ? GameScreen.Instance.enteredCharacters : null;
            if (screen == null && updateCount > 10 && GameDataCache.PendingCount == 0 && entered != null && entered.Count() > 0)
            {
                screen = new PlayerMapScreen((GameCharacter)entered.Get(0));
                GameController.CurrentScreen = screen;
            }
            if (screen != null && quitAt < 0 && screen.paints >= PaintedFrames)
            {
                Application.CaptureScreenshot(ShotName);
                Debug.Log("[map] screenshot");
                quitAt = updateCount + 2;
            }
            if (quitAt >= 0 && updateCount == quitAt)
                Application.Quit();
        }
    }

    // Paints one received character with PaintAt at its map position times the unit, with its
    // name, and a speech bubble (style 1, "Hello") over it, on a dark green ground; logs the
    // layout once: "[map] figure at X Y unit U label at X Y font height H name width W bubble
    // L T W H".
    public class PlayerMapScreen : ScreenBase
    {
        public const int Ground = 0x204020;
        public int paints;
        readonly GameCharacter character;

        public PlayerMapScreen(GameCharacter character)
        {
            this.character = character;
            character.bubble = new SpeechBubble();
            character.bubble.Init(-1, "Hello", 1);
            // Higher than a walker keeps it (BubbleRise), clear of the name label.
            character.bubble.SetPosition(character.x, character.y - 70);
        }

        public override void Update() { }

        public override void Paint(DrawSurface surface)
        {
            GameController.ActiveDialog = null;
            int u = UiComponent.Unit;
            surface.SetColor(Ground);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            int px = character.x * u, py = character.y * u;
            character.PaintAt(surface, px, py, true);
            if (paints == 0)
            {
                SpeechBubble b = character.bubble;
                int labelY = py - UiComponent.FontHeight5 - character.figureHeight * u;
                Debug.Log("[map] figure at " + px + " " + py + " unit " + u + " label at " + (px + GameCharacter.labelOffsets[character.facing] * u) + " " +
                          labelY + " font height " + GameController.Font7.LineHeight() + " name width " + character.nameWidth + " bubble " +
                          (u * b.x - b.width / 2) + " " + (u * b.y - b.height) + " " + b.width + " " + b.height + " translate " +
                          surface.GetTranslateX() + " " + surface.GetTranslateY());
            }
            paints++;
        }
    }
}
