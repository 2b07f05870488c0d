using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The fishing screen's line-finished message (85) on the live map of MapLiveProbe: the
    // player (id 7) at (100, 100) holds a hooked line whose catch is record 31, an icon record
    // naming frame region 0 of image record 500.
    public static class FishingCatchProbe
    {
        const int PlayerId = 7, ImageId = 500;
        const short CatchRecord = 31;

        // The floating texts 85 leaves for a line with that catch id: text, picture or not, and
        // where, then the lines left on the map.
        public static string LineFinished(int catchId, int verticalOffset)
        {
            MapLiveProbe.Setup(20, 10);
            GameCharacter player = new GameCharacter();
            player.id = PlayerId;
            player.SetPosition(100, 100);
            player.verticalOffset = (sbyte)verticalOffset;
            GameSettings.Player = player;
            World.AddObject(player);
            GameDataCache.ResetForTests();
            DataTemplate[] records = new DataTemplate[40];
            MapLabel icon = new MapLabel();
            icon.id = CatchRecord;
            icon.iconIds[0] = 0;
            records[CatchRecord] = icon;
            GameDataCache.Templates = records;
            FrameRegion region = new FrameRegion();
            region.width = 12;
            region.height = 8;
            region.imageId = ImageId;
            GameDataCache.Frames = new[] { region };
            ImageRecord image = new ImageRecord();
            image.id = ImageId;
            image.image = GameImage.Create(12, 12);
            GameDataCache.Images.Put(GameDataCache.KeyText(ImageId), image);
            FishingScreen.instance = null;
            FishingScreen screen = FishingScreen.GetInstance();
            FishingLine line = new FishingLine();
            line.character = player;
            line.hooked = true;
            line.catchId = (short)catchId;
            GameScreen.fishingLines.Clear();
            GameScreen.fishingLines.Add(line);
            GameController.FloatingTexts.Clear();
            try
            {
                screen.OnLineFinished(PlayerId);
                string text = "";
                for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
                {
                    FloatingText f = (FloatingText)GameController.FloatingTexts.Get(i);
                    text += "'" + f.text + "' " + (f.picture != null ? "picture" : "none") + " at " + f.x + "," + f.y + " speed " + f.speed + " delay " + f.delay + "; ";
                }
                return text + "lines " + GameScreen.fishingLines.Count();
            }
            finally
            {
                GameController.FloatingTexts.Clear();
                GameScreen.fishingLines.Clear();
                GameDataCache.ResetForTests();
                FishingScreen.instance = null;
            }
        }
    }
}
