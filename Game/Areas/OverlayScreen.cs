using Game.Screens;

namespace Game.Areas
{
    // The overlay screen's dialog and popup (made anew by the painters' LoadSharedImages, dropped
    // by ReleaseSharedImages) and its alternate-text flag (read by SelectAreaText).
    public partial class OverlayScreen
    {
        public static OptionDialog Dialog;
        public static PopupMenu Popup;
        // The message box of the overlay presentation (made with the dialog and popup): the
        // shared MessageBox passes every show to it while IsActive.
        public static OverlayMessageBox HallMessageBox;
        public static bool AlternateText;
        // Hides the two right-hand top-bar buttons (DrawScreenFrame).
        public static bool HidesCornerButtons;
    }
}
