using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The class-wide values the guide and effects probes change, kept before their first case and
    // put back after each test, so the tests that run later see what they would have seen.
    public static class ProbeStatics
    {
        static bool kept;
        static UiFont font0, font3;
        static float width, height;
        static int unit, mapScale, layoutA, layoutB, screenWidth, centerX, fullHeight, mapId, resourceSet, frameCounter;
        static sbyte fontHeight3, stripHeight;
        static short mapWidth, mapHeight;
        static ObjectList objects;
        static GameCharacter player;
        static DataTemplate[] templates;
        static MapCamera camera;
        static bool tutorial;
        static UiComponent guide;
        static ScreenBase current;
        static string[] list311;
        static string text89, text71;
        static RandomSource random;
        static GameImage shadow;

        public static void Keep()
        {
            if (kept)
                return;
            kept = true;
            font0 = GameController.Font0;
            font3 = GameController.Font3;
            width = ScreenScaler.Width;
            height = ScreenScaler.Height;
            unit = UiComponent.Unit;
            mapScale = MapObject.scale;
            layoutA = UiComponent.LayoutValueA;
            layoutB = UiComponent.LayoutValueB;
            screenWidth = GameController.ScreenWidth;
            centerX = GameController.CenterX;
            fullHeight = GameController.FullHeight;
            mapId = World.mapId;
            resourceSet = GameController.ResourceSet;
            frameCounter = GameController.FrameCounter;
            fontHeight3 = UiComponent.FontHeight3;
            stripHeight = ListMenu.stripHeight;
            mapWidth = World.mapWidth;
            mapHeight = World.mapHeight;
            objects = World.objects;
            player = GameSettings.Player;
            templates = GameDataCache.Templates;
            camera = MapCamera.instance;
            tutorial = GameController.TutorialFlag;
            guide = GameController.Guide;
            current = GameController.CurrentScreen;
            list311 = GameTexts.List311;
            text89 = GameTexts.Text89;
            text71 = GameTexts.Text71;
            random = ScreenMath.random;
            shadow = World.ShadowImage;
        }

        public static void Restore()
        {
            if (!kept)
                return;
            kept = false;
            GameController.Font0 = font0;
            GameController.Font3 = font3;
            ScreenScaler.Width = width;
            ScreenScaler.Height = height;
            UiComponent.Unit = unit;
            MapObject.scale = mapScale;
            UiComponent.LayoutValueA = layoutA;
            UiComponent.LayoutValueB = layoutB;
            GameController.ScreenWidth = screenWidth;
            GameController.CenterX = centerX;
            GameController.FullHeight = fullHeight;
            World.mapId = mapId;
            GameController.ResourceSet = resourceSet;
            GameController.FrameCounter = frameCounter;
            UiComponent.FontHeight3 = fontHeight3;
            ListMenu.stripHeight = stripHeight;
            World.mapWidth = mapWidth;
            World.mapHeight = mapHeight;
            World.objects = objects;
            GameSettings.Player = player;
            GameDataCache.Templates = templates;
            MapCamera.instance = camera;
            MapCamera.manual = false;
            GameController.TutorialFlag = tutorial;
            GameController.Guide = guide;
            GameController.CurrentScreen = current;
            GameTexts.List311 = list311;
            GameTexts.Text89 = text89;
            GameTexts.Text71 = text71;
            ScreenMath.random = random;
            World.ShadowImage = shadow;
            TutorialGuide.Owner = null;
            TutorialGuide.Active = false;
        }
    }
}
