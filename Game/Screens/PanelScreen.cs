using Game.Areas;
using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The short screen through which the game passes from the map presentation into the overlay
    // presentation (the full-screen hall and table areas of OverlayScreen). Show switches the
    // controller to the whole view, sets the hall mode, loads the two full-screen pictures the
    // overlay shares (the emblem on every show, the background once) and drops the painter's
    // screen pictures; the screen then draws the emblem centred on the background for about ten
    // frames, prepares the overlay's layout and pictures on its second update and hands over to
    // OverlayScreen on its twelfth. The tile triggers 10 and 19 show it and then set frameCount
    // to 0. One shared instance; main thread only.
    public partial class PanelScreen : ScreenBase
    {
        // The emblem drawn centred over the background, in the resource set's folder.
        public const string EmblemName = "Ui/PanelEmblem";
        // Updates counted above this hand over to the overlay.
        public const int HandOverAfter = 10;
        // The update whose count is this prepares the overlay.
        public const int PrepareAt = 1;

        // Null until GetInstance.
        public static PanelScreen Instance;
        // The overlay's background picture: loaded by Show and by the painters' LoadSharedImages
        // only while it is null, dropped by ReleaseSharedImages; drawn by DrawPanelBackground.
        public static GameImage BackgroundImage;
        // The overlay's emblem: loaded again by every Show; drawn by Paint and DrawPanelEmblem.
        public static GameImage EmblemImage;

        // Updates since the screen was shown; its callers set it to 0 right after Show.
        public int frameCount;

        public static PanelScreen GetInstance()
        {
            if (Instance == null)
                Instance = new PanelScreen();
            return Instance;
        }

        // No ticker text waits and the top band is gone; the whole view is the screen; hall mode
        // on; the two pictures; current; the painter's screen pictures dropped.
        public override void Show()
        {
            UiPainter painter = GameController.Painter as UiPainter;
            if (painter != null && painter.tickerTexts != null)
                painter.tickerTexts.Clear();
            GameController.TopOffset = 0;
            GameController.ApplyScreenSize((int)ScreenScaler.Width, (int)ScreenScaler.Height);
            OverlayScreen.IsActive = true;
            string prefix = GameTexts.GetAssetPrefix();
            EmblemImage = GameImage.Load(prefix + EmblemName);
            if (BackgroundImage == null)
                BackgroundImage = GameImage.Load(prefix + PainterPictures.PanelBackgroundName);
            GameController.CurrentScreen = this;
            if (GameController.Painter != null)
                GameController.Painter.ReleaseScreenImages();
        }

        // Counts 0 to 11: the update with count 1 reserves the overlay's soft-key bar and loads
        // its shared pictures (which makes a new area menu); the one after count 10 shows the
        // overlay, which from then on is updated instead of this screen.
        public override void Update()
        {
            if (frameCount > HandOverAfter)
                OverlayScreen.GetInstance().Show();
            else if (frameCount == PrepareAt)
            {
                OverlayScreen.ApplyFooter();
                if (GameController.Painter != null)
                    GameController.Painter.LoadSharedImages();
            }
            frameCount++;
        }

        public override void Paint(DrawSurface surface)
        {
            IUiPainter painter = GameController.Painter;
            if (painter != null)
                painter.DrawPanelBackground(surface);
            surface.DrawImage(EmblemImage, GameController.CenterX, GameController.CenterY, DrawSurface.HCenter | DrawSurface.VCenter);
        }
    }
}
