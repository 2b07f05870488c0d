using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The world map's pictures: the tiles, the places and their names, the clouds, the banner.
    public partial class WorldMapScreen
    {
        // Centred horizontally, standing on the point.
        const int AnchorBottomCentre = DrawSurface.HCenter | DrawSurface.Bottom;
        const int AnchorCentre = DrawSurface.HCenter | DrawSurface.VCenter;
        const TextAlign TextCentre = TextAlign.Centre;

        public override void PaintContent(DrawSurface g)
        {
            int s = UiComponent.Unit;
            GameController.BeginScreenDraw(g);
            g.Translate(originX, originY);
            g.Translate(-(int)scrollX, -(int)scrollY);
            if (tileSheet != null)
                for (int i = 0; i < grid.Length; i++)
                    tileSheet.DrawFrameScaled(grid[i], i % columns * cellSize, i / columns * cellSize, 0, 0, g);
            int count = places.Count();
            for (int k = 0; k < count; k++)
            {
                if (k == HiddenPlace)
                    continue;
                OverviewSite place = (OverviewSite)places.Get(k);
                int frame = place.phase;
                int cx = place.column * cellSize + cellSize / 2, cy = place.row * cellSize;
                if (k != selectedPlace || hideSelection)
                {
                    if (placeImage != null)
                        g.DrawImage(placeImage, cx, cy - frame / 3, AnchorBottomCentre);
                    continue;
                }
                if (selectedPlaceImage != null)
                    g.DrawImage(selectedPlaceImage, cx, cy, AnchorBottomCentre);
                if (detailMode)
                {
                    if (placeIcons != null)
                        placeIcons.DrawFrame(k, cx, cy - 12 * s, 0, AnchorBottomCentre, g);
                }
                else
                    GameDataCache.GetInstance().DrawIconById(g, place.siteId, cx, cy - 12 * s, AnchorBottomCentre);
            }
            UiFont font = GameController.Font1;
            for (int k = 0; k < count && font != null; k++)
            {
                if (k == HiddenPlace)
                    continue;
                OverviewSite place = (OverviewSite)places.Get(k);
                int frame = place.phase;
                int x = ClampInt(place.column * cellSize, (int)scrollX + 20, (int)scrollX + GameController.ScreenWidth - 47);
                int y = ClampInt(place.row * cellSize, (int)scrollY + 50, (int)scrollY + GameController.FullHeight - 20);
                int h = k == selectedPlace && !hideSelection ? 70 : 35;
                font.DrawString(g, place.name, x + 10, y - h * s - frame / 6, TextCentre);
            }
            for (int i = 0; i < clouds.Count(); i++)
            {
                SlotEntry cloud = (SlotEntry)clouds.Get(i);
                GameImage image = CloudImage(cloud.Value);
                if (image != null && cloud.X > scrollX - 30 && cloud.X < scrollX + 30 + GameController.ScreenWidth && cloud.Y > scrollY - 20 &&
                    cloud.Y < scrollY + 20 + GameController.ScreenHeight)
                    g.DrawImage(image, cloud.X, cloud.Y, AnchorCentre);
            }
        }

        // The cloud picture of that speed; none outside the two pictures.
        static GameImage CloudImage(int speed)
        {
            if (cloudImages == null || speed < 0 || speed >= cloudImages.Length)
                return null;
            return cloudImages[speed];
        }

        static int ClampInt(int value, int min, int max)
        {
            return value < min ? min : value > max ? max : value;
        }

        public override void Paint(DrawSurface g)
        {
            PaintContent(g);
            GameController.BeginScreenDraw(g);
            if (bannerTimer > 0 && bannerSheet != null)
            {
                int s = UiComponent.Unit, cx = GameController.CenterX, y = 20 * s + 35 * s / 2;
                bannerSheet.DrawFrame(0, cx - 85 * s / 2, y, 0, AnchorCentre, g);
                bannerSheet.DrawFrame(0, cx + 85 * s / 2 + (s == 1 ? 1 : 0), y, 2, AnchorCentre, g);
                UiFont font = GameController.Font2;
                if (font != null)
                    font.DrawString(g, titleText, cx, y - font.LineHeight() / 2, TextCentre);
            }
            if (!GuideWaiting())
                base.Paint(g);
        }
    }
}
