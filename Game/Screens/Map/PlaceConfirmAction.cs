using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The confirm command of a place's description: a place with a request id asks the server
    // (-49), even when it also has a link; else its link opens (web addresses only, see
    // GameSettings.OpenUrl); else its text message goes out, and the settings' success or
    // failure message shows.
    public class PlaceConfirmAction : CommandAction
    {
        public readonly MapPlace place;

        public PlaceConfirmAction(MapPlace place)
        {
            this.place = place;
        }

        public override void Run()
        {
            if (place.requestId != -1)
            {
                GameScreen.Games.SendCmdM49(place.requestId);
                GameController.ShowLoading();
                return;
            }
            if (!string.IsNullOrEmpty(place.link))
            {
                GameSettings.OpenUrl(place.link);
                return;
            }
            GameSettings.SendConfiguredSms(place.smsText, place.smsNumber, null, null);
        }
    }
}
