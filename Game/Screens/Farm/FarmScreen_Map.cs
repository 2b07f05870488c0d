using System;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Entering a farm: the farm map (map 25) widened by the bought columns, its cells, troughs
    // and animals; the cells' stages and the floating change numbers; the farm pictures.
    public partial class FarmScreen
    {
        // Tile code of a bought cell's tile.
        public const int CellTileCode = 51;
        // The farm map's number (it becomes map id 24 once loaded).
        public const int FarmMapNumber = 25;
        // The pack entries of the farm pictures, and the mark's file in the asset set's folder.
        public const string PlotSignName = "FarmPlotSign";
        public const string ToolSheetName = "FarmTools";
        public const string CellActionSheetName = "FarmCellActions";
        public const string CellImageNameA = "FarmCellA";
        public const string CellImageNameB = "FarmCellB";
        public const string CellSheetName = "FarmCrops";
        public const string ElementSheetNameA = "FarmElementsA";
        public const string ElementSheetNameB = "FarmElementsB";
        public const string MarkImageName = "Ui/FarmMark";


        public static bool OnFarmMap() { return World.mapId == 24 || World.mapId == 53; }

        // The farm shown is the player's own.
        public static bool IsOwnFarm()
        {
            GameCharacter player = GameSettings.Player;
            return player != null && ownerId == player.id;
        }

        // The cell at that index of the farm's cells; null outside the list.
        public static TimedMapItem CellAt(int index)
        {
            return cells != null && index >= 0 && index < cells.Count() ? cells.Get(index) as TimedMapItem : null;
        }

        // The cell's ground code into the map's ground layer; a tile outside the map is left.
        static void WriteGround(TimedMapItem cell)
        {
            int at = cell.tileY * World.mapWidth + cell.tileX;
            if (World.cellGraphics != null && cell.tileX >= 0 && cell.tileX < World.mapWidth && at >= 0 && at < World.cellGraphics.Length)
                World.cellGraphics[at] = cell.groundCode;
        }

        public static int CellCount()
        {
            return cells == null ? 0 : cells.Count();
        }

        // plot x 12 + k of the first plot cell on that tile (plots and cells in order), else -1.
        // The answer can be the cell count: the first cell of the next plot to buy.
        public int CellIndexAt(int tileX, int tileY)
        {
            if (plots == null)
                return -1;
            for (int p = 0; p < plots.Length; p++)
            {
                SlotEntry plot = plots[p];
                if (plot == null)
                    continue;
                for (int k = 0; k < cellsPerPlot; k++)
                    if (plot.X + k / plotRows == tileX && plot.Y + k % plotRows == tileY)
                        return p * cellsPerPlot + k;
            }
            return -1;
        }

        public int CellIndexAt(SlotEntry tile)
        {
            return tile == null ? -1 : CellIndexAt(tile.X, tile.Y);
        }

        // The index in cells of the cell on that tile, else -1.
        public static int FindCellAt(int tileX, int tileY)
        {
            for (int i = 0; i < CellCount(); i++)
            {
                TimedMapItem cell = CellAt(i);
                if (cell != null && cell.tileX == tileX && cell.tileY == tileY)
                    return i;
            }
            return -1;
        }

        public static int FindCellAt(SlotEntry tile)
        {
            return tile == null ? -1 : FindCellAt(tile.X, tile.Y);
        }

        // The change of a cell's minutes or vigour, or an animal's mood, floats up from it: a rise
        // with the plus sign, a fall as the negative number. Nothing on map 25 or without change.
        public static void ShowDeltaNumber(int before, int after, TimedMapItem cell, MapEntity animal)
        {
            if (World.mapId == 25 || before == after)
                return;
            string text = (after > before ? FarmTexts.plusText : "") + (after - before);
            int x, y;
            if (cell != null)
            {
                x = cell.tileX * World.tileSize + 12;
                y = cell.tileY * World.tileSize - 12;
            }
            else if (animal != null)
            {
                x = animal.x;
                y = animal.y - 30;
            }
            else
                return;
            GameController.AddFloatingLabel(text, x, y, -1, 0, -1);
        }

        // The farm pictures from the farm pack, and the mark from the asset set's folder. A
        // missing picture is logged and left null; the farm is drawn without it.
        public static void LoadImages()
        {
            int s = UiComponent.Unit;
            try
            {
                AssetCache.GetOrLoad(GameTexts.Text76);
                plotSignImage = AssetCache.Load(PlotSignName);
                toolSheet = LoadSheet(ToolSheetName, 24 * s, 24 * s);
                cellActionSheet = LoadSheet(CellActionSheetName, 16 * s, 16 * s);
                cellImages = new GameImage[] { AssetCache.Load(CellImageNameA), AssetCache.Load(CellImageNameB) };
                cellSheet = LoadSheet(CellSheetName, 13 * s, 9 * s);
                elementSheetA = LoadSheet(ElementSheetNameA, 27 * s, 17 * s);
                elementSheetB = LoadSheet(ElementSheetNameB, 13 * s, 13 * s);
                AssetCache.Release();
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
                AssetCache.Release();
            }
            markImage = GameImage.Load(GameTexts.GetAssetPrefix() + MarkImageName);
        }

        static SpriteSheet LoadSheet(string name, int w, int h)
        {
            try
            {
                return SpriteSheet.Load(name, w, h);
            }
            catch (System.IO.FileNotFoundException failure)
            {
                MirelEngine.Debug.LogError("The farm picture " + name + " is missing: " + failure.Message);
                return null;
            }
        }

        public static void ReleaseImages()
        {
            plotSignImage = null;
            toolSheet = null;
            cellActionSheet = null;
            cellImages = null;
            cellSheet = null;
            elementSheetA = null;
            elementSheetB = null;
            markImage = null;
        }

        // The farm's exit on map 25.
        public static void OnLeaveFarm()
        {
            ReleaseImages();
        }

        public override void Show()
        {
            base.Show();
        }

        public override void ResetView()
        {
            MapCamera.GetInstance().Reset(25);
        }

        // Reply 61, or the farm entrance with the farm held from the last reply.
        public void EnterFarm(int owner, ObjectList newCells, ObjectList newAnimals, int extraA, int extraB)
        {
            extraColumnsA = (sbyte)extraA;
            extraColumnsB = (sbyte)extraB;
            ownerId = owner;
            GuardEntity.WarningShown = 0;
            GameCharacter player = GameSettings.Player;
            if (player == null || owner != player.id)
            {
                GameCharacter visited = ScrollListScreen.FindOwnCharacter(owner);
                if (visited == null)
                {
                    GameController.ShowMessage(FarmTexts.farmOwnerMissingText);
                    fullSetup = true;
                    return;
                }
                // The name drawn over the farm is the owner's short display form.
                if (visited.shortName == null)
                    visited.SetName(visited.name);
                ownerName = visited.shortName;
                thrownFeed[0].Clear();
                thrownFeed[1].Clear();
            }
            else
                ownerName = player.shortName ?? player.name;
            cells = newCells != null ? newCells : new ObjectList();
            if (!OnFarmMap() && animals.Count() == 0 && newAnimals != null)
                animals = newAnimals;
            UpdateAnimals();
            if (fullSetup)
            {
                if (!OnFarmMap())
                    BuildNewFarmMap(extraA, extraB);
                // The previous farm's cells go, and so does its plot sign: placing the cells puts
                // the sign on the first tile of the next plot again (a bought plot would otherwise
                // keep a stale one, another for every farm reply).
                for (int i = World.decorations.Count() - 1; i >= 0; i--)
                {
                    UiElement element = World.decorations.Get(i) as UiElement;
                    bool cell = element is TimedMapItem && (element.kind < 100 || element.kind > 199);
                    bool sign = element != null && !(element is TimedMapItem) && element.kind == PlotSignKind;
                    if (cell || sign)
                        World.decorations.RemoveAt(i);
                }
                if (player != null)
                {
                    player.targetX = player.x;
                    player.targetY = player.y;
                }
                PlaceCells();
                refreshStamp = ArrayUtil.TickCount();
                if (GameController.CurrentScreen != this)
                    Show();
                if (GameController.TutorialFlag)
                {
                    TutorialGuide guide = new TutorialGuide();
                    GameController.Guide = guide;
                    guide.NextStepThirdLesson();
                }
            }
            fullSetup = true;
        }

        void BuildNewFarmMap(int extraA, int extraB)
        {
            ResetWork();
            plots = new SlotEntry[4];
            World world = GameController.World;
            if (world != null)
                world.LoadMap(FarmMapNumber, false);
            GameController.MapReady = 0;
            BuildFarmMap(extraA, extraB);
            World.prerenderRow = 0;
            troughSpotsA = new ObjectList();
            troughSpotsB = new ObjectList();
            PlaceTroughs(1, FollowerActor.TroughAnchor, 87, -8, troughSpotsA);
            PlaceTroughs(2, FieldEntity.TroughAnchor, 86, -7, troughSpotsB);
            for (int i = 0; i < animals.Count(); i++)
            {
                MapEntity animal = animals.Get(i) as MapEntity;
                if (animal == null)
                    continue;
                animal.Place();
                World.objects.Add(animal);
            }
            GameController.MapReady = 1;
            GameController.HideMessageBox();
        }

        // Widens map 25's graphics by the bought columns: extraB copies of the left anchor's
        // column, extraA of the column two right of the right anchor; the player moves extraA
        // tiles right. A failure is logged and ends the step with what was built.
        public void BuildFarmMap(int extraA, int extraB)
        {
            try
            {
                if (extraA < 0)
                    extraA = 0;
                if (extraB < 0)
                    extraB = 0;
                pastureHeight = PenAnimal.PastureBase + extraB;
                pastureWidth = FieldEntity.PastureBase + extraA;
                int left = leftAnchor != null ? leftAnchor.X / World.tileSize : -1;
                int right = rightAnchor != null ? rightAnchor.X / World.tileSize + 2 : -1;
                DataStream record = World.OpenMapRecord(FarmMapNumber);
                if (record == null)
                    throw new InvalidOperationException("The farm map's record is missing");
                int n = record.Available();
                short[] graphics = new short[n];
                for (int i = 0; i < n; i++)
                    graphics[i] = (short)(record.ReadByte() & 0xFF);
                int width = World.mapWidth;
                if (width <= 0)
                    throw new InvalidOperationException("The farm map has no width");
                short[] wide = new short[n + World.mapHeight * (extraA + extraB)];
                int j = 0;
                for (int i = 0; i < n; i++)
                {
                    wide[j++] = graphics[i];
                    int column = i % width;
                    if (column == left)
                        for (int k = 0; k < extraB; k++)
                            wide[j++] = graphics[i];
                    if (column == right)
                        for (int k = 0; k < extraA; k++)
                            wide[j++] = graphics[i];
                }
                World.mapWidth = (short)(width + extraA + extraB);
                World.cellGraphics = wide;
                World.decorations.Clear();
                GameController.World.ParseMap(null, World.mapId + 1, true);
                GameCharacter player = GameSettings.Player;
                if (player != null)
                    player.x += extraA * World.tileSize;
                if (leftAnchor != null)
                    World.AddDecoration(849, leftAnchor.X + 12 + World.tileSize * ScreenMath.Random(Math.Max(pastureHeight - 2, 1)), leftAnchor.Y + 12 + World.tileSize * ScreenMath.Random(3));
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // Marks the bought cells' tiles, puts each cell on its tile and the plot sign on the
        // first tile of the next plot; the tiles of plots not bought show graphic 4 up to the end
        // marker. A failure is logged and ends the step with what was placed.
        public void PlaceCells()
        {
            try
            {
                int count = CellCount();
                bool ended = false;
                for (int p = 0; p < 4 && !ended; p++)
                {
                    SlotEntry plot = plots != null && p < plots.Length ? plots[p] : null;
                    if (plot == null)
                        continue;
                    for (int k = 0; k < cellsPerPlot; k++)
                    {
                        int tx = plot.X + k / plotRows, ty = plot.Y + k % plotRows;
                        int tile = ty * World.mapWidth + tx;
                        if (World.tileCodes == null || tile < 0 || tile >= World.tileCodes.Length)
                            continue;
                        World.tileCodes[tile] = CellTileCode;
                        int i = p * cellsPerPlot + k;
                        if (i < count)
                        {
                            TimedMapItem cell = CellAt(i);
                            if (cell == null)
                                continue;
                            cell.tileX = tx;
                            cell.tileY = ty;
                            cell.x = tx * World.tileSize + 12;
                            cell.y = ty * World.tileSize + 18;
                            RefreshCell(i);
                            World.decorations.Add(cell);
                            continue;
                        }
                        if (i == count)
                        {
                            int w = plotSignImage != null ? plotSignImage.width : 0;
                            int h = plotSignImage != null ? plotSignImage.height : 0;
                            World.decorations.Add(new UiElement(-3, tx * World.tileSize + 20, ty * World.tileSize + 20, w, h));
                        }
                        if (World.cellGraphics[tile] == groundCodes[0])
                        {
                            ended = true;
                            break;
                        }
                        World.cellGraphics[tile] = 4;
                    }
                }
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            World.SortObjects(World.decorations);
        }

        // One trough per animal kind of the group that yields produce, in a row right of the
        // anchor: the spot, the tile code and the trough's decoration.
        public static void PlaceTroughs(int group, SlotEntry anchor, int tileCode, int decoration, ObjectList spots)
        {
            if (anchor == null || spots == null)
                return;
            int n = 0;
            for (int i = 0; i < animals.Count(); i++)
            {
                MapEntity animal = animals.Get(i) as MapEntity;
                if (animal == null)
                    continue;
                TableRecord record = DataTables.FindC(animal.Kind);
                if (record == null || record.AnchorKind != group || ProduceIconOf(record) == -1)
                    continue;
                if (FindTroughSpot(spots, animal.Kind) != null)
                    continue;
                int x = anchor.X + World.tileSize * n;
                spots.Add(new SlotEntry(x, anchor.Y, animal.Kind));
                int tile = World.GetTileIndex(x, anchor.Y);
                if (World.tileCodes != null && tile >= 0 && tile < World.tileCodes.Length)
                    World.tileCodes[tile] = (sbyte)tileCode;
                World.AddDecoration(decoration, x, anchor.Y);
                n++;
            }
        }

        // The produce icon of an animal kind's record; -1 none.
        public static int ProduceIconOf(TableRecord record)
        {
            return record == null ? -1 : record.extraC;
        }

        // Walking animals follow the first walking animal of their kind; each animal's growth
        // stage from its age and its kind's grow time (0 for age -1 and for the guards).
        public static void UpdateAnimals()
        {
            for (int i = 0; i < animals.Count(); i++)
            {
                MapEntity animal = animals.Get(i) as MapEntity;
                if (animal == null)
                    continue;
                TableRecord record = DataTables.FindC(animal.Kind);
                MapActor walker = animal as MapActor;
                if (walker != null)
                {
                    walker.FollowId = walker.id;
                    for (int j = 0; j < i; j++)
                    {
                        MapActor first = animals.Get(j) as MapActor;
                        if (first != null && first.Kind == walker.Kind)
                        {
                            walker.FollowId = first.id;
                            break;
                        }
                    }
                }
                if (record == null)
                    continue;
                int step = record.TimeLimit * 60 / 3;
                if (step > 0)
                    animal.Stage = Math.Min(animal.Elapsed / step, 2);
                if (animal.Elapsed == -1 || record.AnchorKind == 3)
                    animal.Stage = 0;
            }
        }

        // A cell's stage and ground code from its seed, minutes, dryness and take mark.
        public static void RefreshCell(int index)
        {
            TimedMapItem cell = CellAt(index);
            if (cell == null)
                return;
            sbyte[] codes = instance != null ? instance.groundCodes : DefaultGroundCodes;
            if (cell.recordId == -1)
                cell.groundCode = codes[2];
            else
            {
                MapObjectType crop = DataTables.FindB(cell.recordId);
                cell.cropStage = CropStage(cell, crop);
                cell.groundCode = cell.slotFlag ? codes[3] : codes[4];
            }
            WriteGround(cell);
        }

        // 0..4 growing, 5 ripe, 6 withered or harvested.
        public static int CropStage(TimedMapItem cell, MapObjectType crop)
        {
            int growTime = crop != null ? crop.valueC : 0;
            int ripeTime = crop != null ? crop.valueD : 0;
            int stageLength = growTime * 60 / 5;
            // A crop without a grow time is ripe at once (and never divides by zero).
            int stage = stageLength > 0 ? cell.elapsedMinutes / stageLength : 5;
            if (stage > 5)
                stage = 5;
            if (cell.elapsedMinutes < 0 || (ripeTime > 0 && cell.elapsedMinutes - growTime * 60 > ripeTime * 60) || cell.stage == 100 || stage < 0)
                stage = 6;
            return stage;
        }
    }
}
