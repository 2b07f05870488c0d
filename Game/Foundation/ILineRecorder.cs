namespace Game.Foundation
{
    // What a DrawSurface hands to its LineRecorder: each line of drawing code with its end
    // points as given (before the surface's translation). The answer says whether the surface
    // should go on and draw it.
    public interface ILineRecorder
    {
        bool DrawLine(int x1, int y1, int x2, int y2);
    }
}
