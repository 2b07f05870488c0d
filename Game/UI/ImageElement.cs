using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // A map element showing picture number kind of the game's element pack ("<kind>.png"); an
    // element whose picture could not be loaded stands for the cached icon of that number.
    public class ImageElement : UiElement
    {
        // The pack the element pictures come from: the stored asset named by catalogue entry 79.
        public static string PictureSet { get { return GameTexts.Text79; } }

        // The asset set whose picture pack could not be opened (-1 none): the resources are
        // fixed for the run, so it is tried once, not once per element of every map.
        static int missingSet = -1;

        public GameImage image;

        public ImageElement(int kind, int x, int y, int width, int height) : base(kind, x, y, width, height)
        {
            if (missingSet == GameController.ResourceSet)
                return;
            try
            {
                AssetCache.GetOrLoad(PictureSet);
            }
            catch (Exception failure)
            {
                // No pack: every element falls back to its icon.
                missingSet = GameController.ResourceSet;
                DebugLog.LogWithException(failure, "Element pictures " + PictureSet);
                return;
            }
            try
            {
                image = AssetCache.Load(kind.ToString());
            }
            catch (Exception failure)
            {
                // A picture the pack lacks or cannot decode: the element falls back to the icon.
                image = null;
                DebugLog.LogWithException(failure, "Element picture " + kind);
            }
            AssetCache.Release();
        }

        // The kind whose element also shows the game screen's counter above itself.
        public const int CounterKind = 846;

        // Without a picture: the cached icon of number kind, its size taken on the first draw.
        public override void Paint(DrawSurface surface)
        {
            int s = scale;
            const int anchor = DrawSurface.HCenter | DrawSurface.Bottom;
            if (image == null)
            {
                GameDataCache cache = GameDataCache.GetInstance();
                if (width == 0)
                {
                    ImageEntry icon = cache.GetOrRequestIcon(kind);
                    width = icon.width;
                    height = icon.height;
                }
                cache.DrawIconById(surface, kind, x * s, y * s, anchor);
            }
            else
                surface.DrawImage(image, x * s, y * s, anchor);
            if (kind == CounterKind)
                GameController.Font3.DrawString(surface, GameScreen.Counter.ToString(), x * s, y * s - 30 * s, TextAlign.Centre);
        }

        public override void Update() { }
    }
}
