namespace Game.Foundation
{
    // The controller's picture installed by the painters' class initialisation.
    public partial class GameController
    {
        public static GameImage MarkImage;
    }
}
