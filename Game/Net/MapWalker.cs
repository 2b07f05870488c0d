namespace Game.Net
{
    // Base of everything that walks on the map's 24-pixel tile grid. Today only the fields the
    // dispatcher fills from server messages (position, name, identifier, facing); the walking
    // itself comes with the map's issue.
    public class MapWalker
    {
        // The facing every walker starts with (2: facing left).
        public static sbyte DefaultFacing = 2;

        // Position in map pixels.
        public int x;
        public int y;
        public string name = "";
        public int id;
        // 0 facing right, 2 facing left.
        public sbyte facing = DefaultFacing;
    }
}
