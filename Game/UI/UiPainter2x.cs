namespace Game.UI
{
    // The painter of display scale 2 (640 x 960 screens). Its class initialisation loads the
    // scale's pictures under the prefix of GameController.ResourceSet, which the controller sets
    // to 2 first.
    public class UiPainter2x : UiPainter
    {
        public static readonly PainterPictures Pictures;

        static UiPainter2x()
        {
            Pictures = PainterPictures.Install(PainterScale.High);
        }

        public UiPainter2x() : base(PainterScale.High, Pictures) { }
    }
}
