using System.Threading;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The UI pictures of the Data folder as the painters load them: a prefixed picture through
    // GameImage.Load with the asset folder prefix of the resource set, a packed one from the pack
    // the catalogue's entry 76 names, under the same prefix.
    public static class PictureProbe
    {
        // The picture's width and height, then per frame of frameHeight rows its top-left,
        // top-right, bottom-left and centre pixels (0xRRGGBB); an empty array when it did not load.
        public static int[] Frames(string name, int resourceSet, bool packed, int frameHeight)
        {
            if (ScriptHost.MainThreadName == null)
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            int kept = GameController.ResourceSet;
            GameController.ResourceSet = resourceSet;
            try
            {
                GameImage image;
                if (packed)
                {
                    // The cache keeps each resource set's pack of this name apart.
                    AssetCache.GetOrLoad(GameTexts.Text76);
                    image = AssetCache.Load(name);
                    AssetCache.Release();
                }
                else
                {
                    image = GameImage.Load(GameTexts.GetAssetPrefix() + name);
                }
                if (image == null)
                    return new int[0];
                int frames = image.height / frameHeight;
                int[] result = new int[2 + 4 * frames];
                result[0] = image.width;
                result[1] = image.height;
                for (int n = 0; n < frames; n++)
                {
                    int top = n * frameHeight;
                    result[2 + 4 * n] = Rgb(image, 0, top);
                    result[3 + 4 * n] = Rgb(image, image.width - 1, top);
                    result[4 + 4 * n] = Rgb(image, 0, top + frameHeight - 1);
                    result[5 + 4 * n] = Rgb(image, image.width / 2, top + frameHeight / 2);
                }
                return result;
            }
            finally
            {
                GameController.ResourceSet = kept;
            }
        }

        // The pixel at x, y counted from the top (the texture's rows count from the bottom).
        static int Rgb(GameImage image, int x, int y)
        {
            Color c = image.texture.GetPixel(x, image.height - 1 - y);
            return (int)System.Math.Round(c.r * 255) << 16 | (int)System.Math.Round(c.g * 255) << 8 | (int)System.Math.Round(c.b * 255);
        }
    }
}
