using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Stand-in of what the characters take from the world: the shadow picture under every
    // figure and the companion figures (each call one line with its values).
    public partial class World
    {
        // Drawn centred under each character; none until the shared pictures load it.
        public static GameImage ShadowImage;
        // Its name in the UI pack (tools/databuilder/GameSharedPictures.h).
        public const string ShadowName = "WorldShadow";

        // The companion figure made for a character with a companion (companionId).
        public static void SpawnCompanion(GameCharacter character)
        {
            StandInValues.Call("World.SpawnCompanion", character.id, character.companionId);
        }

        // The companion figure linked to that record; the stand-in has none.
        public static object FindLinkedObjectById(int id)
        {
            StandInValues.Call("World.FindLinkedObjectById", id);
            return null;
        }
    }
}
