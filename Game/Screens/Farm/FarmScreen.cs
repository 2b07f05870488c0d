using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm: the player's character walks a tile map of up to four plots of 12 cells each
    // (3 columns by 4 rows), plants seeds that grow by the server's minutes, waters, cares for
    // and harvests them in timed work steps, keeps animals that wander, eat and ask for care,
    // and visits other players' farms. It is shown on map 24 (the own farm), map 53 (the same
    // map while another player's farm is shown) and map 25 (the shop side: no cursor, no owner
    // name, no floating change numbers). Most state is static: the item reply handler, the
    // action classes and the animal classes read and write it directly. Main thread only.
    //
    // A farm cell is a TimedMapItem (see Game/Screens/README.md for which field is which).
    public partial class FarmScreen : ScreenBase
    {
        // ---- Shared state ----

        public static FarmScreen instance;
        // The player id of the farm shown; the player's own id on the own farm.
        public static int ownerId;
        // Cells of all bought plots, plot after plot, cellsPerPlot per plot (TimedMapItem); null
        // until the first farm reply.
        public static ObjectList cells;
        // The four stock lists (KeyedEntry); produce stays null until the first stock reply.
        // (The statics start with their values, without a class constructor, so that the first
        // frame that reads them allocates nothing.)
        public static ObjectList seeds = new ObjectList();
        public static ObjectList items = new ObjectList();
        public static ObjectList goods = new ObjectList();
        public static ObjectList produce;
        // Troughs of animal group 1 and 2: x, y in map pixels, Value the animal kind.
        public static ObjectList troughSpotsA;
        public static ObjectList troughSpotsB;
        // The animals of the farm shown (MapEntity).
        public static ObjectList animals = new ObjectList();
        // Feed pieces lying on the ground for group 1 ([0]) and the others ([1]).
        public static ObjectList[] thrownFeed = new ObjectList[2];
        // The cursor tile; (-1, -1) when there is none.
        public static SlotEntry cursor = new SlotEntry(0, 0);
        // The current work step: -1 none, 0 till or clear, 1 water, 2 harvest, 3 care item,
        // 4 animal; its item (-1 none) and the frame of its animation.
        public static sbyte workKind = -1;
        public static int workItemId = -1;
        public static sbyte workFrame;
        // The tool sheet's frame per work kind and animation frame.
        public static sbyte[][] workFrames =
        {
            new sbyte[] { 0, 0, 1, 1, 2, 2, 1, 1, 0, 0 },
            new sbyte[] { 3, 3, 4, 4, 5, 5, 4, 4, 3, 3 },
            new sbyte[] { 6, 6, 7, 7, 6, 6, 7, 7, 6, 6 },
            new sbyte[] { 8, 8, 8, 9, 9, 9, 8, 8, 9, 9 },
            new sbyte[] { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 },
        };
        public static int cellsPerPlot = 12;
        public static int plotRows = 4;
        // The care tour runs; a press that began on a cell is held (blocks the cursor update).
        public static bool tourActive;
        public static bool cellPressed;
        // The marking run (-1 none, else 0 or the seed index to plant) and the last cell tapped
        // while marking (-1 none).
        public static int markRun = -1;
        public static int lastMarked = -1;
        // Extra columns the farm's owner bought (from the farm reply).
        public static sbyte extraColumnsA;
        public static sbyte extraColumnsB;
        // Extents the animal classes read.
        public static int pastureWidth;
        public static int pastureHeight;
        // Map-pixel anchors the map parse sets: the columns after which the bought columns go in,
        // and the owner name's place.
        public static SlotEntry leftAnchor;
        public static SlotEntry rightAnchor;
        public static SlotEntry ownerNameAnchor;
        // Frames since the last need bubble.
        public static int chatterTicks;
        public static SoftCommand cellCommand;
        public static SoftCommand animalCommand;
        public static SoftCommand troughCommand;
        public static SoftCommand tourDoneCommand;
        public static SoftCommand tourNextCommand;

        // ---- Pictures (LoadImages / ReleaseImages, except the last two) ----

        // Its size sizes the sign element on the first tile of the next plot to buy.
        public static GameImage plotSignImage;
        // Frames 24 x 24 units: the tool beside the working player.
        public static SpriteSheet toolSheet;
        // Frames 16 x 16 units: the cell menu's rows.
        public static SpriteSheet cellActionSheet;
        // Two pictures of the cells' drawing.
        public static GameImage[] cellImages;
        // Frames 13 x 9 units: a cell's crop, one frame per growth stage.
        public static SpriteSheet cellSheet;
        // Frames 27 x 17 and 13 x 13 units: the map elements of the farm.
        public static SpriteSheet elementSheetA;
        public static SpriteSheet elementSheetB;
        // Over marked cells; from the asset set's folder.
        public static GameImage markImage;
        // Loaded with the game's common pictures and kept.
        public static GameImage sellIcon;
        public static SpriteSheet needIconSheet;

        // Ground-layer codes of cells: [0] where the bought plots end, [1] tilled, [2] untilled,
        // [3] dry, [4] planted (graphic numbers of the farm's tile sheet).
        public static readonly sbyte[] DefaultGroundCodes = { 38, 34, 35, 36, 37 };

        // ---- The screen's own state ----

        public string ownerName;
        // Top-left tile of each plot; created when the farm map is built, filled by the map parse.
        public SlotEntry[] plots;
        // Actions a visitor recorded; null while none.
        public ObjectList pendingVisits;
        public sbyte[] groundCodes;
        // Tile of the current work step.
        public SlotEntry workTarget;
        // Actions waiting for the current work step to end.
        public ObjectList actionQueue;
        // The context command the cursor update chose.
        public SoftCommand contextCommand;
        public ObjectList menuEntries;
        // The animal that waits for the player.
        public MapEntity heldAnimal;
        // Cells marked in marking mode: X, Y the tile, Value the cell index.
        public ObjectList markedCells;
        // 0..9.
        public int animFrame;
        public int workTicks;
        // Milliseconds of the last periodic farm request.
        public long refreshStamp;
        // Tenths of a second of the last work-animation change; -1 while none runs.
        public long workStamp;
        public int chatterCountdown;
        public int chatterInterval;
        public bool markMode;
        public bool careMarkMode;
        public bool walkingToTap;
        // The instance's copy of the press flag (the static cellPressed blocks the cursor).
        public bool pressHeld;
        // 1..8.
        public int cursorFrame;
        // The next farm reply builds the farm map.
        public bool fullSetup;
        public int tourIndex;

        public static FarmScreen GetInstance()
        {
            if (instance == null)
                instance = new FarmScreen();
            return instance;
        }

        public FarmScreen()
        {
            ownerName = null;
            plots = null;
            pendingVisits = null;
            groundCodes = (sbyte[])DefaultGroundCodes.Clone();
            workTarget = null;
            actionQueue = new ObjectList();
            contextCommand = null;
            heldAnimal = null;
            markedCells = new ObjectList();
            refreshStamp = 0;
            workStamp = -1;
            chatterInterval = 350;
            fullSetup = true;
            thrownFeed[0] = new ObjectList();
            thrownFeed[1] = new ObjectList();
            cellCommand = new SoftCommand(FarmTexts.selectText, (sbyte)0);
            animalCommand = new SoftCommand(FarmTexts.selectText, (sbyte)2);
            troughCommand = new SoftCommand(FarmTexts.selectText, (sbyte)3);
            tourDoneCommand = new SoftCommand(FarmTexts.doneText, (sbyte)8);
            tourNextCommand = new SoftCommand(FarmTexts.nextText, (sbyte)9);
            BuildMenu();
        }
    }
}
