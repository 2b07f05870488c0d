namespace Game.UI
{
    // The painter of display scale 1 (320 x 480 screens). Its class initialisation loads the
    // scale's pictures under the prefix of GameController.ResourceSet, which the controller sets
    // to 1 first.
    public class UiPainter1x : UiPainter
    {
        public static readonly PainterPictures Pictures;

        static UiPainter1x()
        {
            Pictures = PainterPictures.Install(PainterScale.Low);
        }

        public UiPainter1x() : base(PainterScale.Low, Pictures) { }
    }
}
