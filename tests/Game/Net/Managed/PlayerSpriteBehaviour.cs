using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour logging in and playing the sprite animation the server sends: at its
    // 10th update it starts the connection (as the login form will). Once a placement has joined
    // the world's placements it makes PlayerSpriteScreen current ("[sprite] placement ..." with
    // the place and the unit); when the first sprite's step is FirstStep and again at SecondStep
    // it captures a screenshot ("[sprite] shot NAME step S"; "sprite-1.png", "sprite-2.png" in the
    // documents folder), logs the update the sprite has left its list, and quits.
    public class PlayerSpriteBehaviour : ScriptHost
    {
        public const int FirstStep = 10;
        public const int SecondStep = 45;

        PlayerSpriteScreen screen;
        AnimationSprite sprite;
        int shots;
        int quitAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Wren";
                Debug.Log("[sprite] starting the connection");
                GameController.StartConnection();
            }
            if (screen == null && World.Placements.Count() > 0)
            {
                PlacedSprite placement = (PlacedSprite)World.Placements.Get(0);
                screen = new PlayerSpriteScreen();
                GameController.CurrentScreen = screen;
                Debug.Log("[sprite] placement at update " + updateCount + ": definition " + placement.definitionId + " layer " + placement.mode +
                          " at " + placement.posA + " " + placement.posB + " unit " + UiComponent.Unit + " cached " +
                          (GameDataCache.GetInstance().FindRecordE(placement.definitionId) != null));
            }
            if (screen == null || quitAt >= 0)
            {
                if (quitAt >= 0 && updateCount == quitAt)
                    Application.Quit();
                return;
            }
            if (sprite == null && World.SecondObjects.Count() > 0)
                sprite = World.SecondObjects.Get(0) as AnimationSprite;
            if (sprite == null)
                return;
            if ((shots == 0 && sprite.step == FirstStep) || (shots == 1 && sprite.step == SecondStep))
            {
                shots++;
                string name = "sprite-" + shots + ".png";
                Application.CaptureScreenshot(name);
                Debug.Log("[sprite] shot " + name + " step " + sprite.step + " at " + sprite.x + " " + sprite.y);
            }
            bool listed = false;
            for (int i = 0; i < World.SecondObjects.Count(); i++)
                listed |= World.SecondObjects.Get(i) == sprite;
            if (!listed)
            {
                Debug.Log("[sprite] finished at step " + sprite.step + ", placements " + World.Placements.Count());
                quitAt = updateCount + 2;
            }
        }
    }

    // The world's sprite step on a dark ground: the placements' update and the sprites' of every
    // layer list in the screen's update, the sprites painted at their map position times the
    // unit (the camera at 0).
    public class PlayerSpriteScreen : ScreenBase
    {
        public const int Ground = 0x102030;

        public override void Update()
        {
            World.UpdatePlacements();
            for (int layer = 0; layer < 4; layer++)
            {
                ObjectList list = World.LayerList(layer, false);
                for (int i = 0; list != null && i < list.Count();)
                {
                    AnimationSprite sprite = list.Get(i) as AnimationSprite;
                    if (sprite != null)
                        sprite.Update();
                    if (i < list.Count() && list.Get(i) == sprite)
                        i++;
                    else if (sprite == null)
                        i++;
                }
            }
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.ActiveDialog = null;
            surface.SetColor(Ground);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            for (int layer = 0; layer < 4; layer++)
            {
                ObjectList list = World.LayerList(layer, false);
                for (int i = 0; list != null && i < list.Count(); i++)
                {
                    AnimationSprite sprite = list.Get(i) as AnimationSprite;
                    if (sprite != null)
                        sprite.Paint(surface);
                }
            }
        }
    }
}
