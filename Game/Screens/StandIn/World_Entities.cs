using Game.Foundation;
using MirelEngine;

namespace Game.Screens
{
    // The world's effects and what its creatures use of it: the running weather, the selected
    // map object, the items lying on the map and the colour index of the pen's marker.
    public partial class World
    {
        // The map object whose status the entities show (one at a time); null for none.
        public static object SelectedObject;
        // Items lying on the map that actors collect (FieldItem).
        public static ObjectList Items = new ObjectList();
        // Selects the pen marker's colour.
        public static int ColourIndex;

        // Marks every running effect as ending; any kind but -1 then starts a burst of it.
        public void StartEffect(sbyte kind)
        {
            for (int i = 0; i < GameController.Effects.Count(); i++)
                ((AnimatedEffect)GameController.Effects.Get(i)).Ending = true;
            if (kind == -1)
                return;
            EffectBurst burst = new EffectBurst(kind);
            AnimatedEffect.Register(burst);
            Debug.Log("Weather burst of kind " + burst.Kind + " started with " + burst.Count + " particles");
        }
    }
}
