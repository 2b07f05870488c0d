using Game.Foundation;

namespace Game.UI
{
    // The map object that follows its leader; for now its two pictures, installed by the
    // painters' class initialisation.
    public partial class CompanionEntity
    {
        public static GameImage[] Images;
    }
}
