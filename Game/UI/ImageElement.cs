using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // A map element showing picture number kind of the game's picture pack ("<kind>.png"); an
    // element whose picture could not be loaded stands for the cached icon of that number.
    public class ImageElement : UiElement
    {
        // The pack the element pictures come from.
        public const string PictureSet = "Packs/Pictures";

        public GameImage image;

        public ImageElement(int kind, int x, int y, int width, int height) : base(kind, x, y, width, height)
        {
            try
            {
                AssetCache.GetOrLoad(PictureSet);
                image = AssetCache.Load(kind.ToString());
                AssetCache.Release();
            }
            catch (Exception failure)
            {
                // A missing pack or picture: the element falls back to the icon.
                image = null;
                DebugLog.LogWithException(failure, "Element picture " + kind);
            }
        }
    }
}
