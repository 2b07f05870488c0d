namespace Game.Foundation
{
    // What a DrawSurface hands to its Recorder: the calls of drawing code with their arguments as
    // given. The draw calls answer whether the surface should go on and draw.
    public interface ISurfaceRecorder
    {
        void SetColor(int rgb);
        bool FillRect(int x, int y, int width, int height);
        bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor);
        bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror);
    }
}
