using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Stand-in of the main screen's sprite step: a -84 placement joins the world's placement
    // list, which the world updates every frame.
    public partial class GameScreen
    {
        public void OnPlaceSprite(PlacedSprite placement)
        {
            StandInValues.Call("GameScreen.OnPlaceSprite", placement);
            World.Placements.Add(placement);
        }
    }
}
