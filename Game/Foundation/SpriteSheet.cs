using System;
using MirelEngine;

namespace Game.Foundation
{
    // A picture cut into frames of equal size. The main layout is a vertical strip: frame n is
    // (0, n * frameHeight, frameWidth, frameHeight); grid frames run down the columns.
    public class SpriteSheet
    {
        public GameImage image;
        public int frameWidth;
        public int frameHeight;
        // Whole frames only: a partial last frame is never drawn by DrawFrame.
        public int frameCount;

        public SpriteSheet(GameImage image, int frameWidth, int frameHeight)
        {
            this.image = image;
            this.frameWidth = frameWidth;
            this.frameHeight = frameHeight;
            frameCount = image.height / frameHeight;
        }

        // A sheet over the image of that name in the asset cache's current pack. A name the pack
        // does not hold is a FileNotFoundException naming it (a sheet without its image could
        // only fail later, at some draw).
        public static SpriteSheet Load(string name, int frameWidth, int frameHeight)
        {
            GameImage image = Game.Screens.AssetCache.Load(name);
            if (image == null)
                throw new System.IO.FileNotFoundException("The picture " + name + " is not in the selected pack", name);
            return new SpriteSheet(image, frameWidth, frameHeight);
        }

        public void DrawFrame(int n, int x, int y, int transform, int anchor, DrawSurface surface)
        {
            if (n < 0 || n >= frameCount)
                return;
            surface.DrawRegion(image, 0, n * frameHeight, frameWidth, frameHeight, transform, x, y, anchor);
        }

        // As DrawFrame, at the map zoom (UiComponent.Zoom) about the screen's origin: the GUI
        // matrix is scaled for this one frame and put back after it.
        public void DrawFrameScaled(int n, int x, int y, int transform, int anchor, DrawSurface surface)
        {
            if (UiComponent.Zoom == 1.0f)
            {
                DrawFrame(n, x, y, transform, anchor, surface);
                return;
            }
            Matrix4x4 before = GUI.matrix;
            GUIUtility.ScaleAroundPivot(new Vector2(UiComponent.Zoom, UiComponent.Zoom), Vector2.zero);
            try
            {
                DrawFrame(n, x, y, transform, anchor, surface);
            }
            finally
            {
                GUI.matrix = before;
            }
        }

        // No range check: whatever region the index gives.
        public void DrawFrameSimple(int n, int x, int y, int transform, DrawSurface surface)
        {
            surface.DrawRegion(image, 0, n * frameHeight, frameWidth, frameHeight, transform, x, y, 0);
        }

        public void DrawCell(int column, int row, int x, int y, int anchor, DrawSurface surface)
        {
            if (column < 0 || column >= frameCount)
                return;
            surface.DrawRegion(image, column * frameWidth, row * frameHeight, frameWidth, frameHeight, 0, x, y, anchor);
        }

        // frameCount frames per column.
        public void DrawGridFrame(int n, int x, int y, int anchor, DrawSurface surface)
        {
            if (n < 0)
                return;
            surface.DrawRegion(image, (n / frameCount) * frameWidth, (n % frameCount) * frameHeight, frameWidth, frameHeight, 0, x, y, anchor);
        }
    }
}
