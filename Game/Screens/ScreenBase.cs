using Game.Foundation;
using MirelEngine;

namespace Game.Screens
{
    // The screens' shared layout values and chrome pictures (class-wide, for the whole run): the
    // painters' Relayout writes the bar and button sizes whenever the screen size changes, their
    // class initialisation installs the chat button's sheet. What the strip menu and the top-bar
    // buttons ask of the current screen.
    public partial class ScreenBase
    {
        // The chat top-bar button (72 x 77 frames at scale 2, 36 x 38 at scale 1).
        public static SpriteSheet iconSheet;
        // Height of the soft-key bar: the usable height / 12, at least 80 at scale 2, 50..70 at
        // scale 1 (Relayout).
        public static int softBarSize;
        // Width of one command button: 175 at scale 2, 88 at scale 1 (Relayout).
        public static int softButtonWidth;
        // Height reserved above the footer; every Relayout sets it to 0.
        public static int topReserve = 20;
        // Space the screens keep above the bottom bar: 64 at scale 2, 40 at scale 1, 0 in the
        // layout of GameController.LayoutFlag (Relayout).
        public static int BarInset;
        // The main-menu top-bar button exists while this is above 0 (the top-bar buttons read it).
        public static int MenuLevel;
        // The plain background colour of the screens and its mode; PickBackgroundColour takes the
        // colour from the map and sets the mode to -1.
        public static Color BackgroundColour;
        public static int BackgroundMode;

        // The strip menu's close corner was tapped; the base does nothing.
        public virtual void OnCloseRequest() { }
        // The strip menu's top-right soft button was released on; the base does nothing.
        public virtual void OnSoftButton() { }
        // The quick-menu top-bar button was released on; the base does nothing.
        public virtual void OpenQuickMenu() { }
    }
}
