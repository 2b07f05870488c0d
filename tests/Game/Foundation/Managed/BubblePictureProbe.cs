using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace GameTests
{
    // The controller's shared pictures loaded from the player's UI pack, then a speech bubble of
    // style 1 painted in the next repaint (SurfaceCases.Custom) at the scale's unit.
    public static class BubblePictureProbe
    {
        // "corners W x H frames N, tail W x H, corner size C" for each style, after loading
        // the pictures of resource set `set`.
        public static string Load(int set)
        {
            GameController.ResourceSet = set;
            GameTexts.InitTables();
            SpeechBubble.CornerSheets = new SpriteSheet[2];
            SpeechBubble.TailImages = new GameImage[2];
            SpeechBubble.CornerSize = 0;
            GameController.LoadSharedImages();
            string text = "";
            for (int style = 0; style < 2; style++)
            {
                SpriteSheet corners = SpeechBubble.CornerSheets[style];
                GameImage tail = SpeechBubble.TailImages[style];
                text += (style > 0 ? "; " : "") + "corners " + corners.frameWidth + " x " + corners.frameHeight + " frames " + corners.frameCount +
                        ", tail " + tail.width + " x " + tail.height;
            }
            return text + ", corner size " + SpeechBubble.CornerSize;
        }

        // A bubble of style 1 anchored at (x, y) with the text; its frame's left, top, width and
        // height as painted.
        public static int[] Stage(int x, int y, string text)
        {
            if (GameController.Font16 == null)
                GameController.Font16 = new Game.Screens.UiFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            UiComponent.Unit = 1;
            GameController.CurrentScreen = null;
            AreaBase.BubbleArea = null;
            SpeechBubble bubble = new SpeechBubble();
            bubble.Init(100, text, 1);
            bubble.SetPosition(x, y);
            SurfaceCases.Custom = delegate(DrawSurface surface)
            {
                SurfaceCases.Custom = null;
                bubble.Draw(surface);
            };
            return new int[] { x - bubble.width / 2, y - bubble.height, bubble.width, bubble.height };
        }
    }
}
