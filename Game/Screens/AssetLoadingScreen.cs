using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The asset set's loading screen (-92): made at start and compared with the current screen.
    // It keeps what the set brought (its sheet of square frames, bytes, LoadEntry list, byte,
    // frame size and reload command) and the screen to return to; the reload command loads the
    // entry at CurrentIndex. The guide's asset lesson points at its items: each a column and a
    // row, cells of CellSize, in view of its position minus the class-wide scroll.
    public partial class AssetLoadingScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AssetLoadingScreen Instance;

        // The loading screen's two pictures, installed by the painters' class initialisation.
        public static GameImage[] Images;

        // Set by the asset set message: not busy, a set pending.
        public static byte busy;
        public static byte pending;

        // Scroll of the item view, shared by every instance.
        public static int scrollX;
        public static int scrollY;

        // The set's LoadEntry list and the selected entry (the guide writes the item index).
        public ObjectList Entries = new ObjectList();
        public int CurrentIndex;

        // The items (OverviewSite: a column and a row each) and their cell size.
        public ObjectList items = new ObjectList();
        public sbyte cellSize;
        // The view's position on the screen.
        public int positionX;
        public int positionY;

        // What Prepare was handed.
        public SpriteSheet sheet;
        public sbyte[] bytes;
        public sbyte setByte;
        public int frameSize;
        public SoftCommand reloadCommand;
        // The screen Start was given to return to.
        public UiComponent returnTarget;

        public static AssetLoadingScreen GetInstance()
        {
            if (Instance == null)
                Instance = new AssetLoadingScreen();
            return Instance;
        }

        // Keeps the set; the first entry is the selected one.
        public void Prepare(SpriteSheet sheet, sbyte[] bytes, ObjectList entries, sbyte b, int frameSize, SoftCommand command)
        {
            this.sheet = sheet;
            this.bytes = bytes;
            Entries = entries;
            setByte = b;
            this.frameSize = frameSize;
            reloadCommand = command;
            CurrentIndex = 0;
        }

        public void Start(UiComponent returnTarget)
        {
            this.returnTarget = returnTarget;
        }

        // The item of that index, with its column and row.
        public OverviewSite ItemCell(int index)
        {
            return (OverviewSite)items.Get(index);
        }

        public int CellSize()
        {
            return cellSize;
        }

        // The view offset: the screen's two positions minus the two scroll values.
        public int ViewOffsetX()
        {
            return positionX - scrollX;
        }

        public int ViewOffsetY()
        {
            return positionY - scrollY;
        }
    }
}
