using System;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // Entering a map: the per-map reset, day or night, the strips and the tile sheet of that
    // variant, the map record from the map pack, the sky (clouds by day, stars by night) and the
    // map effect of the server's -63.
    public partial class World
    {
        // The packs and records the loading reads (the data builder writes them with these names).
        public const string StripPackName = "Packs/MapStrips";
        public const string MapPackPath = "Packs/Maps";
        public const string TileSheetRecord = "TileSheet";
        public const string TileSheetTailRecord = "TileSheetTail";

        // Image-set number per map id; -1 an indoor map without strips (a plain map: map 11, id
        // 10, and ids 13 to 18).
        public static sbyte[] mapImageSets = {
            0, 0, 1, 1, 2, 2, 0, 1, 2, 0, -1, 2, 0, -1, -1, -1, -1, -1, -1, 1, 1, 2, 0, 1, 2, 0 };
        // The image set whose strips are loaded, and the variant (night mode) of the tile sheet;
        // -1 none.
        public static int loadedImageSet = -1;
        public static int loadedSheetVariant = -1;
        // The foreground strip of the loaded image set; null on plain maps.
        public GameImage mapImage;
        // 0, 1 or 2, drawn once by the constructor; stars come only when it is not 0.
        public static int starChance;
        // Night stars: X, Y and the colour index 0 ... 3 (Value).
        public static ObjectList stars = new ObjectList();
        // Four day clouds, null at night.
        public SlotEntry[] clouds;
        // The next-target soft command (SelectNextTargetAction).
        public static SoftCommand nextTargetCommand;

        // The hour of the day the variant is chosen by; -1 reads the device's local clock. Tests
        // set it to stand for the clock.
        public static int clockHour = -1;
        // How often the strips and the tile sheet were read (tests read them).
        internal static int stripLoads;
        internal static int sheetLoads;

        // The merge sentinels: standing for an exhausted list, below every map object.
        readonly MapWalker objectSentinel = new MapWalker();
        readonly UiElement decorationSentinel = new UiElement(10000, 10000);

        public World()
        {
            tileSize = 24;
            nextTargetCommand = new SoftCommand(NextTargetLabel, new SelectNextTargetAction());
            // The controller makes its tables before the world; a world made on its own (tests,
            // tools) makes them here.
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            starChance = ScreenMath.Random(3);
            LoadTapMarker();
        }

        public const string NextTargetLabel = "Next";
        // The common pack and its tap-marker picture: frames of 32 x 11 per scale unit, top to bottom.
        public const string CommonPackName = "Packs/Common";
        public const string TapMarkerEntry = "TapMarker";

        // A level without the game's resources has no common pack: the marker is then not drawn.
        static void LoadTapMarker()
        {
            if (Resources.Load(GameTexts.GetAssetPrefix() + CommonPackName, typeof(TextAsset)) == null)
                return;
            try
            {
                AssetCache.GetOrLoad(CommonPackName);
                GameImage image = AssetCache.Load(TapMarkerEntry);
                int s = UiComponent.Unit;
                if (image != null)
                    tapMarkerSheet = new SpriteSheet(image, 32 * s, 11 * s);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            AssetCache.Release();
        }

        public static int CurrentHour()
        {
            return clockHour >= 0 ? clockHour : DateTime.Now.Hour;
        }

        // Enters standard map n (1-based); prerender starts the tile layer's prerender.
        public void LoadMap(int n, bool prerender)
        {
            int id = n - 1;
            if (id == 14 || id == 15 || id == 16)
                UiComponent.Zoom = 1.0f;
            bool connected = IsConnected();
            if (connected)
            {
                GameController.MapReady = 0;
                GameController.HideMessageBox();
            }
            // The layout again with the stored screen size, once the controller has laid out.
            if (GameController.Painter != null)
                GameController.ApplyScreenSize(GameController.AppliedWidth, GameController.AppliedHeight);
            pathIndex = 0;
            customMapId = -1;
            customSlotsEnabled = false;
            nextTargetCommand.Label = NextTargetLabel;
            GameController.Effects.Clear();
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.busy = false;
            ArrivalVehicle.busy = 0;
            MapCamera.freeScroll = false;
            if (player != null)
                player.SetPoseFrame(0);
            ClearAllLists();
            GameScreen.fishingLines.Clear();
            selectedObject = null;
            GameScreen.selectedObject = null;
            int hour = CurrentHour();
            nightMode = (sbyte)(hour >= 18 || hour < 6 ? 1 : 0);
            LoadMapImages(id);
            LoadTileSheet();
            DataStream stream = OpenMapRecord(n);
            if (stream != null)
                mapHeight = MapHeightOf(id);
            ParseMap(stream, n, true);
            mapId = id;
            if (mapEffect != -1 && id < 26 && id >= 0 && mapImageSets[id] != -1)
                AnimatedEffect.Register(new EffectBurst(mapEffect));
            CreateClouds();
            CreateStars();
            if (connected && player != null && player.onMap != 0)
                AddObject(player);
            DropPrerender();
            if (prerender)
                BeginMapPrerender();
            if (GameController.MapReady == 0)
                GameController.MapReady = 1;
        }

        // The map table's height of map id (8 for maps it does not name).
        public static short MapHeightOf(int id)
        {
            switch (id)
            {
                case 9: case 21: case 25:
                    return 7;
                case 10: case 19: case 20: case 57: case 58: case 59: case 62: case 63: case 64:
                    return 11;
                case 17:
                    return 6;
                case 18:
                    return 10;
                case 60: case 61: case 65:
                    return 5;
            }
            return 8;
        }

        // Forgets the loaded strips, sheet and prerender when the game leaves the map views.
        public void Reset()
        {
            mapImage = null;
            loadedImageSet = -1;
            loadedSheetVariant = -1;
            if (customMapId == -1)
                tileSheet = null;
            DropPrerender();
            Resources.UnloadUnusedAssets();
        }

        // The sky and foreground strips of map id k's image set, for the current night mode.
        public void LoadMapImages(int k)
        {
            if (k < 0 || k >= mapImageSets.Length || mapImageSets[k] == -1)
            {
                loadedImageSet = -1;
                mapImage = null;
                skyImage = null;
                return;
            }
            if (loadedImageSet == mapImageSets[k] && loadedSheetVariant == nightMode)
                return;
            loadedImageSet = mapImageSets[k];
            stripLoads++;
            try
            {
                AssetCache.GetOrLoad(StripPackName);
                mapImage = AssetCache.Load(loadedImageSet.ToString() + nightMode.ToString());
                skyImage = AssetCache.Load(nightMode.ToString());
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            AssetCache.Release();
        }

        // The tile sheet of the current variant, from two records of the asset set's folder. A
        // record that is missing or does not decode is logged and the old sheet stays.
        public void LoadTileSheet()
        {
            if (loadedSheetVariant == nightMode && tileSheet != null)
                return;
            loadedSheetVariant = nightMode;
            sheetLoads++;
            try
            {
                string folder = GameTexts.GetAssetPrefix();
                sbyte[] first = ReadRecord(folder + TileSheetRecord + nightMode.ToString());
                sbyte[] second = ReadRecord(folder + TileSheetTailRecord);
                // Decoded here rather than through ScreenMath.ImageFromSignedBytes so that the size
                // can be checked first: bytes that are no picture decode to the engine's 8 x 8
                // placeholder, smaller than one frame, which must not become the sheet.
                int frame = 24 * UiComponent.Unit;
                sbyte[] joined = new sbyte[first.Length + second.Length];
                Array.Copy(first, 0, joined, 0, first.Length);
                Array.Copy(second, 0, joined, first.Length, second.Length);
                GameImage image = new GameImage();
                Texture2D texture = image.texture;
                texture.LoadImage(ByteConvert.ToUnsignedBytes(joined));
                if (texture.width < frame || texture.height < frame)
                    throw new FormatException("The tile sheet " + folder + TileSheetRecord + nightMode + " is not a picture of at least one frame; the previous sheet stays");
                // Point sampled and clamped, as every game picture.
                texture.anisoLevel = 0;
                texture.filterMode = 0;
                texture.mipMapBias = 0f;
                texture.wrapMode = 1;
                image.width = texture.width;
                image.height = texture.height;
                tileSheet = new SpriteSheet(image, frame, frame);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        static sbyte[] ReadRecord(string name)
        {
            DataStream stream = DataStream.OpenResource(name);
            if (stream == null)
                throw new System.IO.FileNotFoundException("The record " + name + " is missing", name);
            sbyte[] bytes = new sbyte[stream.Available()];
            stream.ReadInto(bytes);
            stream.Close();
            return bytes;
        }

        // The record of map n from the map pack; null (logged) when the pack or the record is
        // missing. Map 20 reads record 11; map 11 record 67 or 68 in player group 1 or 2.
        public static DataStream OpenMapRecord(int n)
        {
            try
            {
                AssetCache pack = new AssetCache(MapPackPath);
                AssetCache.current = pack;
                sbyte[] bytes = pack.FindBytes(MapRecordName(n));
                if (bytes == null)
                {
                    DebugLog.LogValue("Map " + n + ": no record " + MapRecordName(n) + " in " + MapPackPath);
                    return null;
                }
                return new DataStream(bytes);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
                return null;
            }
        }

        public static string MapRecordName(int n)
        {
            if (n == 20)
                return "11";
            if (n == 11 && GameController.PlayerGroup == 1)
                return "67";
            if (n == 11 && GameController.PlayerGroup == 2)
                return "68";
            return n.ToString();
        }

        // Four clouds by day; none at night.
        public void CreateClouds()
        {
            clouds = null;
            if (nightMode == 1)
                return;
            float cameraX = MapCamera.GetInstance().x;
            clouds = new SlotEntry[4];
            for (int i = 0; i < clouds.Length; i++)
                clouds[i] = new SlotEntry((int)cameraX + ScreenMath.Random(GameController.ScreenWidth / 20 + 5) * 20, -110 - ScreenMath.Random(3) * 10);
            ScreenMath.SumListValues();
        }

        // Each cloud drifts one pixel left a frame and comes back on the right.
        public void UpdateClouds()
        {
            if (clouds == null)
                return;
            int cameraX = (int)MapCamera.GetInstance().x;
            for (int i = 0; i < clouds.Length; i++)
            {
                SlotEntry cloud = clouds[i];
                cloud.X--;
                if (cloud.X < cameraX - 100)
                {
                    cloud.X = cameraX + GameController.ScreenWidth + 20 + ScreenMath.Random(10) * 50;
                    cloud.Y = -110 - ScreenMath.Random(6) * 10;
                }
            }
        }

        // Stars by night, when the run drew a star chance and no map effect runs.
        public static void CreateStars()
        {
            stars.Clear();
            if (nightMode != 1 || starChance == 0 || mapEffect != -1)
                return;
            int count = ScreenMath.Random(GameController.ScreenWidth / 10);
            bool high = mapId == 9 || mapId == 12;
            for (int i = 0; i < count; i++)
            {
                int x = ScreenMath.Random(mapWidth * 24);
                int y = -(ScreenMath.Random(GameController.CenterY) + (high ? 98 : 38));
                stars.Add(new SlotEntry(x, y, ScreenMath.Random(4)));
            }
        }

        // The server's -63: every running effect ends; a kind other than -1 starts its burst.
        public static void OnMapEffect(sbyte kind)
        {
            for (int i = 0; i < GameController.Effects.Count(); i++)
                ((AnimatedEffect)GameController.Effects.Get(i)).Ending = true;
            if (kind != -1)
            {
                EffectBurst burst = new EffectBurst(kind);
                AnimatedEffect.Register(burst);
                Debug.Log("Weather burst of kind " + burst.Kind + " started with " + burst.Count + " particles");
            }
            mapEffect = kind;
        }
    }
}
