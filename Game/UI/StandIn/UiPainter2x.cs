namespace Game.UI
{
    // Stand-in of the painter for display scale 2.
    public class UiPainter2x : UiPainterStandIn
    {
        public UiPainter2x() : base("UiPainter2x", 72) { }
    }
}
