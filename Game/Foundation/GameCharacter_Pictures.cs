namespace Game.Foundation
{
    // The characters' class-wide sheets, installed by the painters' class initialisation: the
    // body (100 x 96 frames) and mark (22 x 20) sheets at both scales and the icons (18 x 18 at
    // scale 2, 9 x 9 at scale 1).
    public partial class GameCharacter
    {
        public static SpriteSheet BodySheet;
        public static SpriteSheet MarkSheet;
        public static SpriteSheet IconSheet;
        // The rising particles' two frames (null until a picture is installed).
        public static SpriteSheet ParticleSheet;
    }
}
