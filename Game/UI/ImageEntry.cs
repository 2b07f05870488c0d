using Game.Foundation;

namespace Game.UI
{
    // An entry of the game data cache's icon and picture caches, by requested id: stamp (the
    // last use) is -1 while requested and not yet arrived, else the tick count in seconds at the
    // last use (0 when just filled).
    public class ImageEntry
    {
        public GameImage image;
        public short width;
        public short height;
        public int stamp;

        public static ImageEntry Placeholder()
        {
            ImageEntry entry = new ImageEntry();
            entry.stamp = -1;
            return entry;
        }

        public static ImageEntry Of(GameImage image)
        {
            ImageEntry entry = new ImageEntry();
            entry.image = image;
            if (image != null)
            {
                entry.width = (short)image.width;
                entry.height = (short)image.height;
            }
            return entry;
        }
    }
}
