using Game.Foundation;

namespace Game.Screens
{
    // The back command of a place's description: the base action closes the message box, and
    // nothing else happens.
    public class PlaceCloseAction : CommandAction
    {
    }
}
