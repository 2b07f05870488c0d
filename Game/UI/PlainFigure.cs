namespace Game.UI
{
    // A figure drawn by its kind alone.
    public class PlainFigure : MapFigure
    {
    }
}
