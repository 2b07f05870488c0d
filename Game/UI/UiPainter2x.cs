namespace Game.UI
{
    // The painter of display scale 2 (640 x 960 screens). The first painter made loads the
    // scale's pictures under the prefix of GameController.ResourceSet, which the controller sets
    // to 2 first. On construction rather than in the class's static initialisation: a load that
    // fails is tried again by the next construction instead of failing every later use of the
    // class, and with the pictures cleared (the game's statics put back to their start) the next
    // painter installs them again as the game's start does.
    public class UiPainter2x : UiPainter
    {
        public static PainterPictures Pictures;

        public UiPainter2x() : base(PainterScale.High, Installed()) { }

        static PainterPictures Installed()
        {
            if (Pictures == null)
                Pictures = PainterPictures.Install(PainterScale.High);
            return Pictures;
        }
    }
}
