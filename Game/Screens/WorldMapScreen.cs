using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The world map: the overview grid as a tile map the player drags with one finger (with
    // momentum after a release), the places on it as bobbing markers with their names, drifting
    // clouds and, on the first opening, a title banner. A tap on a place selects it and glides
    // the view to it; a tap on the selected place runs the place command. The in-game screen
    // builds the grid and the places (GameScreen.LoadOverviewGrid), hands them to Setup and opens
    // the screen. One instance for the run (GetInstance). Main thread only.
    public partial class WorldMapScreen : ScreenBase
    {
        // The overview pack holds the screen's pictures besides the tiles.
        public const string PlaceImageName = "WorldPlace";
        public const string SelectedPlaceImageName = "WorldPlaceSelected";
        public const string PlaceIconsName = "WorldPlaceIcons";
        public const string BannerName = "WorldBanner";
        // The place that is never drawn, named or tapped.
        public const int HiddenPlace = 2;
        public const int BannerFrames = 100;
        public const int CloudCount = 7;
        // A press and release closer than this on both axes is a tap; a drag this far on both
        // axes hides the selection look.
        public const int TapRange = 20;
        // A release within this many input steps of the last sample flings the map.
        public const int FlickSteps = 10;
        public const int MapMusic = 85;
        // Requested when the map is set up: the icon the screen's chrome shows.
        public const int ChromeIcon = 839;

        public const string MenuMessages = "Messages";
        public const string MenuRequestA = "Requests";
        public const string MenuInput = "Change value";
        public const string MenuRequestB = "Invitations";
        public const string MenuNotices = "Notices";
        public const string MenuResume = "Resume";

        // ---- Shared state -------------------------------------------------------------------

        static WorldMapScreen instance;

        // Index into the places of the one selected (0 after Setup; the in-game screen sets 3).
        public static int selectedPlace;
        // Set until the in-game screen builds the world map the first time.
        public static bool firstOpen = true;
        // Set by the in-game screen before Setup: the places show their own icons and Refresh
        // asks the in-game screen's follow-up question.
        public static bool detailMode;
        // Run at the end of every input step in which no place was selected and no place
        // command ran; Setup clears it, the in-game screen installs one after.
        public static IUiAction frameAction;

        public static SpriteSheet tileSheet;
        public static GameImage placeImage, selectedPlaceImage;
        public static SpriteSheet bannerSheet;
        // One frame of 40 x 40 times the scale per place, loaded by Setup in detail mode and
        // dropped when the screen leaves.
        public static SpriteSheet placeIcons;
        // The two cloud pictures, installed by the painters' class initialisation ([0] is also
        // the cloud the live map draws); a missing one draws nothing.
        public static GameImage[] cloudImages = new GameImage[2];
        // x, y and speed (0 or 1, also the cloud picture's index).
        public static ObjectList clouds = new ObjectList();
        // The view's offset into the grid, where it heads, its limits (0 on an axis where the grid
        // is smaller than the screen) and the glide's sixteenths.
        public static float scrollX, scrollY, targetX, targetY, maxScrollX, maxScrollY;
        public static float remainderX, remainderY;
        public static string titleText = "";
        // Frames the banner still shows; -1 until the first opening.
        public static int bannerTimer = -1;

        // ---- Instance state -----------------------------------------------------------------

        public sbyte[] grid = new sbyte[0];
        // The places (OverviewSite: cell column and row, icon id, name, and the bobbing counter
        // 0 to 17 as its phase).
        public ObjectList places = new ObjectList();
        public ScreenBase returnScreen;
        public SoftCommand placeCommand;
        public int columns = 1, rows;
        public int cellSize = 16;
        public int originX, originY;
        public bool dragStarted;
        // The selected place is drawn like the others.
        public bool hideSelection;
        public int velocityX, velocityY;
        // The scroll when the drag began; ScreenBase.dragging is set while a press on the map lasts.
        public float dragStartX, dragStartY;
        // The pointer every third frame of a drag and the input step of that sample (-1: none).
        public int sampleX, sampleY;
        public long sampleFrame = -1;
        public long inputFrames;

        public static WorldMapScreen GetInstance()
        {
            if (instance == null)
                instance = new WorldMapScreen();
            return instance;
        }

        // Runs the loads with the overview pack open; a pack or picture that cannot be read is
        // logged and the screen draws without it.
        static void WithOverviewPack(System.Action load)
        {
            try
            {
                AssetCache.GetOrLoad(GameScreen.OverviewPackName);
                load();
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (System.Exception failure)
            {
                DebugLog.LogException(failure);
            }
            finally
            {
                AssetCache.Release();
            }
        }

        // The markers and the banner from the overview pack.
        WorldMapScreen()
        {
            int s = UiComponent.Unit;
            WithOverviewPack(() =>
            {
                placeImage = AssetCache.Load(PlaceImageName);
                selectedPlaceImage = AssetCache.Load(SelectedPlaceImageName);
                bannerSheet = SpriteSheet.Load(BannerName, 85 * s, 35 * s);
            });
        }

        public static WorldMapScreen Instance
        {
            get { return instance; }
        }

        // ---- Set-up and opening -------------------------------------------------------------

        public void Setup(SpriteSheet tiles, sbyte[] cells, ObjectList placeList, int columnCount, int size, SoftCommand command)
        {
            GameDataCache.GetInstance().GetOrRequestIcon(ChromeIcon);
            GameSettings.WorldMapFlag = 0;
            cellSize = size;
            grid = cells ?? new sbyte[0];
            places = placeList ?? new ObjectList();
            columns = columnCount > 0 ? columnCount : 1;
            placeCommand = command;
            if (GameController.ResourceSet == 0)
                MiddleCommand = command;
            rows = grid.Length / columns;
            RightCommand = null;
            ComputeOrigin();
            frameAction = null;
            clouds.Clear();
            for (int k = 0; k < CloudCount; k++)
                clouds.Add(new SlotEntry(columns * cellSize * k / 10 + 50, ScreenMath.Random(10) * (rows * cellSize / 10) + 20, ScreenMath.Random(2)));
            selectedPlace = 0;
            scrollX = targetX = scrollY = targetY = 0;
            CentreSelectedPlace();
            if (detailMode)
            {
                int s = UiComponent.Unit;
                WithOverviewPack(() => placeIcons = SpriteSheet.Load(PlaceIconsName, 40 * s, 40 * s));
            }
            tileSheet = tiles;
        }

        // The argument is the in-game screen the caller returns to; the screen keeps the one
        // current when it opens.
        public void Open(ScreenBase from)
        {
            returnScreen = GameController.CurrentScreen;
            GameController.CurrentScreen = this;
            if (ResponseApplier.linkOffered == 0)
                GameController.HideMessageBox();
            if (GameController.TutorialPending)
            {
                // The pending guide starts here, on the map, once: the next opening starts none.
                GameController.TutorialPending = false;
                GameController.Guide = new TutorialGuide();
                TutorialGuide.Owner = this;
                TutorialGuide.Active = true;
            }
            if (GameController.MapReady == 0)
                GameController.MapReady = 1;
            ResetView();
            World.mapId = -1;
            // The farm held from the last reply goes: the farm entrance asks for the own farm
            // again instead of entering the one shown last (possibly another player's).
            FarmScreen.cells = null;
            SoundBank.PlayMusic(MapMusic);
            if (bannerTimer == -1)
                bannerTimer = BannerFrames;
        }

        // The grid centred on the screen when it is smaller (then it cannot scroll on that axis).
        void ComputeOrigin()
        {
            int w = columns * cellSize, h = rows * cellSize;
            int bottom = GameController.BottomBarHeight;
            originX = System.Math.Max((GameController.ScreenWidth - w) / 2, 0);
            originY = System.Math.Max((GameController.FullHeight - bottom - h) / 2, 0);
            maxScrollX = w - GameController.ScreenWidth;
            maxScrollY = h - GameController.FullHeight;
            if (maxScrollX < 0)
                maxScrollX = scrollX = 0;
            if (maxScrollY < 0)
                maxScrollY = scrollY = 0;
        }

        // The view heads for the selected place; during a two-finger gesture it jumps there.
        void CentreSelectedPlace()
        {
            if (selectedPlace < 0 || selectedPlace >= places.Count())
                return;
            OverviewSite place = (OverviewSite)places.Get(selectedPlace);
            targetX = Clamp(place.column * cellSize - GameController.ScreenWidth / 2, maxScrollX);
            targetY = Clamp(place.row * cellSize - GameController.FullHeight / 2, maxScrollY);
            if (GameController.PinchActive)
            {
                scrollX = targetX;
                scrollY = targetY;
            }
        }

        static float Clamp(float value, float max)
        {
            return value < 0 ? 0 : value > max ? max : value;
        }

        // ---- The screen protocol ------------------------------------------------------------

        public override void Show()
        {
            GameController.CurrentScreen = this;
            hideSelection = true;
        }

        public override void ResetView()
        {
            ComputeOrigin();
            CentreSelectedPlace();
        }

        public override void OnCommand(int id)
        {
            if (id == 1)
                LeaveToGameScreen();
        }

        public override void Refresh()
        {
            if (!detailMode && !(GameController.CurrentScreen is ServerSelectScreen))
                LeaveToGameScreen();
            else
                GameScreen.GetInstance().ShowTimeoutChoice();
        }

        static void LeaveToGameScreen()
        {
            GameScreen.GetInstance().Show();
            placeIcons = null;
        }

        public override void OpenMenu()
        {
            if (GuideWaiting())
                return;
            ObjectList items = new ObjectList();
            items.Add(SoftCommand.CreateWithId(MenuMessages, 8));
            items.Add(SoftCommand.CreateWithId(MenuRequestA, 2));
            items.Add(SoftCommand.CreateWithId(MenuInput, 3));
            items.Add(SoftCommand.CreateWithId(MenuRequestB, 5));
            items.Add(SoftCommand.CreateWithId(MenuNotices, 7));
            items.Add(SoftCommand.CreateWithId(MenuResume, 6));
            if (!(GameController.CurrentScreen is TextListScreen))
                GameController.PopupMenu.ShowSlidePanel(items, 0);
        }

        // The menu's entries, by id.
        public override void OnMenuItem(int id)
        {
            switch (id)
            {
                case 1:
                case 7:
                    NoticeScreen.GetInstance().Show();
                    break;
                case 2:
                    GameScreen.Games.SendCmdM55(6, "");
                    break;
                case 3:
                    GameScreen.GetInstance().OpenInputForm();
                    break;
                case 5:
                    GameScreen.Games.SendCmdM55(3, "");
                    break;
                case 6:
                    GameScreen.GetInstance().ResumeAfterPause();
                    bannerTimer = -1;
                    break;
                case 8:
                    GameScreen.GetInstance().OpenMessages();
                    break;
            }
        }

        static bool GuideWaiting()
        {
            return GameController.Guide is TutorialGuide && TutorialGuide.Active;
        }
    }
}
