using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The world overview: a player whose look is not chosen yet chooses it first; otherwise the
    // world map opens, built from the overview's grid the first time. Its places are OverviewSite
    // records (Game/UI): cell column and row, the site id (the place's icon), the name and the
    // bobbing phase.
    public partial class GameScreen
    {
        public const int OverviewColumns = 34, OverviewRows = 26;
        // A grid cell of this byte (the character "1") is a place.
        public const sbyte OverviewPlaceCell = 49;
        // The icon of the k-th place is this + k.
        public const int OverviewPlaceIcon = 819;
        // The place tiles are square, this many pixels times the display scale.
        public const int OverviewTileSize = 16;
        // The world map selects this place when it opens.
        public const int OverviewFirstPlace = 3;
        // The place command's id (OnListenerCommand: EnterSelectedPlace).
        public const sbyte PlaceCommandId = 3;
        public const string PlaceCommandLabel = "Go";
        // The pack of the place tiles and the tile sheet's name in it.
        public const string OverviewPackName = "Packs/Overview";
        public const string OverviewTileSheetName = "OverviewTiles";
        // The grid's data record per resource set, followed by the suffix.
        public static readonly string[] OverviewRecords = { "Data/Overview", "Data/Overview", "Data/Overview2x" };
        public const string OverviewRecordSuffix = "Grid";

        // Called by the client states, the reload and the appearance screen's answer.
        public void LoadOverviewGrid()
        {
            Report("GameScreen.LoadOverviewGrid");
            GameCharacter player = GameSettings.Player;
            // A look of variant 0 is not chosen yet, unless the box of a link offer must stay up.
            if (player != null && player.variant == 0 && ResponseApplier.linkOffered == 0)
            {
                AppearanceScreen.GetInstance().Show();
                GameController.HideMessageBox();
                return;
            }
            ScreenBase current = GameController.CurrentScreen;
            if (!(current is ConversationScreen) && !(current is NoticeScreen))
                GameController.MapReady = 0;
            if (WorldMapScreen.firstOpen)
            {
                BuildWorldMap();
                WorldMapScreen.firstOpen = false;
            }
            WorldMapScreen.selectedPlace = OverviewFirstPlace;
            WorldMapScreen.GetInstance().Open(this);
            GameController.HideMessageBox();
        }

        // The world map from the overview pack's tiles and the grid's record. A pack or record
        // that cannot be read is logged and the world map gets what could be read (no tiles, an
        // empty grid).
        void BuildWorldMap()
        {
            World.customMapId = -1;
            int size = OverviewTileSize * UiComponent.Unit;
            SpriteSheet tiles = null;
            try
            {
                AssetCache.GetOrLoad(OverviewPackName);
                tiles = SpriteSheet.Load(OverviewTileSheetName, size, size);
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            finally
            {
                AssetCache.Release();
            }
            sbyte[] grid = new sbyte[OverviewColumns * OverviewRows];
            ObjectList places = new ObjectList();
            int set = GameController.ResourceSet;
            if (set < 0 || set >= OverviewRecords.Length)
                DebugLog.LogValue("No overview grid for resource set " + set);
            else
            {
                try
                {
                    places = ReadOverviewGrid(new DataStream(OverviewRecords[set] + OverviewRecordSuffix), grid);
                }
                catch (System.Threading.ThreadAbortException)
                {
                    throw;
                }
                catch (Exception failure)
                {
                    DebugLog.LogException(failure);
                }
            }
            World.mapId = -1;
            WorldMapScreen.detailMode = true;
            WorldMapScreen.GetInstance().Setup(tiles, grid, places, OverviewColumns, size,
                                               SoftCommand.CreateWithListener(PlaceCommandLabel, PlaceCommandId, this));
            WorldMapScreen.frameAction = new LoadingEntryNoAction();
        }

        // Reads the grid row by row into grid (34 x 26 cells) and answers its places, one per
        // cell "1" in reading order, named after the place names. A record that ends early keeps
        // the cells read (the rest stay 0) and is logged; places beyond the names are logged and
        // left out.
        public static ObjectList ReadOverviewGrid(DataStream stream, sbyte[] grid)
        {
            ObjectList places = new ObjectList();
            int cells = Math.Min(grid.Length, OverviewColumns * OverviewRows);
            int available = stream.reader != null ? Math.Max(stream.reader.Available(), 0) : 0;
            if (available < cells)
            {
                DebugLog.LogValue("The overview grid holds " + available + " of its " + cells + " cells");
                cells = available;
            }
            int k = 0;
            for (int i = 0; i < cells; i++)
            {
                sbyte cell = stream.ReadByte();
                grid[i] = cell;
                if (cell != OverviewPlaceCell)
                    continue;
                if (k >= PlaceNames.Length)
                    DebugLog.LogValue("The overview place at " + i % OverviewColumns + "," + i / OverviewColumns + " has no name and is left out");
                else
                {
                    OverviewSite place = new OverviewSite();
                    place.column = (sbyte)(i % OverviewColumns);
                    place.row = (sbyte)(i / OverviewColumns);
                    place.siteId = (short)(OverviewPlaceIcon + k);
                    place.name = PlaceNames[k];
                    places.Add(place);
                }
                k++;
            }
            return places;
        }
    }
}
