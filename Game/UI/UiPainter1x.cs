namespace Game.UI
{
    // The painter of display scale 1 (320 x 480 screens). The first painter made loads the
    // scale's pictures under the prefix of GameController.ResourceSet, which the controller sets
    // to 1 first. On construction rather than in the class's static initialisation: a load that
    // fails is tried again by the next construction instead of failing every later use of the
    // class, and with the pictures cleared (the game's statics put back to their start) the next
    // painter installs them again as the game's start does.
    public class UiPainter1x : UiPainter
    {
        public static PainterPictures Pictures;

        public UiPainter1x() : base(PainterScale.Low, Installed()) { }

        static PainterPictures Installed()
        {
            if (Pictures == null)
                Pictures = PainterPictures.Install(PainterScale.Low);
            return Pictures;
        }
    }
}
