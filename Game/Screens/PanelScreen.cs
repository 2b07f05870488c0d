using Game.Foundation;

namespace Game.Screens
{
    // The panel screen's background picture: loaded by the painters' LoadSharedImages when it is
    // not loaded, dropped by ReleaseSharedImages. The screen itself comes with its issue.
    public partial class PanelScreen
    {
        public static GameImage BackgroundImage;
        // Drawn centred by DrawPanelEmblem; null until the screen loads it.
        public static GameImage EmblemImage;
    }
}
