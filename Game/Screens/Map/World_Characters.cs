using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // What the characters take from the world: the shadow picture under every figure, and the
    // companion figures (kind 4) that follow their owners in World.objects.
    public partial class World
    {
        // Drawn centred under each character; none until the shared pictures load it.
        public static GameImage ShadowImage;
        // Its name in the UI pack (tools/databuilder/GameSharedPictures.h).
        public const string ShadowName = "WorldShadow";

        // A character with a companion (companionId not -1) gets a new companion figure in
        // World.objects.
        public static void AddCompanion(GameCharacter character)
        {
            if (character == null || character.companionId == -1)
                return;
            objects.Add(new CompanionEntity(character));
        }

        // The first companion in World.objects whose owner has that id; null when there is none.
        public static CompanionEntity FindLinkedObjectById(int id)
        {
            for (int i = 0; i < objects.Count(); i++)
            {
                CompanionEntity companion = objects.Get(i) as CompanionEntity;
                if (companion != null && companion.kind == CompanionEntity.ObjectKind && companion.leader != null && companion.leader.id == id)
                    return companion;
            }
            return null;
        }
    }
}
