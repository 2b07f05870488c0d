namespace Game.UI
{
    // Stand-in of the painter for display scale 1.
    public class UiPainter1x : UiPainterStandIn
    {
        public UiPainter1x() : base("UiPainter1x", 30) { }
    }
}
