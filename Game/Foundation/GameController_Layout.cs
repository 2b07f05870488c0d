using Game.Screens;

namespace Game.Foundation
{
    // The screen chrome's layout values that the painters' Relayout writes and their bar, button
    // and panel steps read, and the text fonts those steps draw with. The painters' own names for
    // the controller's geometry: the content height is ScreenHeight (the applied height minus
    // TopOffset, the top bar's height), the whole height FullHeight, the half width CenterX, the
    // command-button slots SlotEntries and the corner slot TitleAnchor. Main thread only.
    public partial class GameController
    {
        // Height of the bottom bar: a copy of ScreenBase.softBarSize (Relayout). The screens call
        // it their bottom margin.
        public static int BottomBarHeight;
        // Added to the y of the top-bar buttons.
        public static sbyte HudOffsetY;
        // The layout with a raised bottom bar: Relayout takes a margin of a sixth of the bar off
        // the content height five times and the screens keep no inset above the bar.
        public static bool LayoutFlag;

        // Where the screens draw their status line (the offline text, the traffic): top centre,
        // 2 x scale down; set by every ApplyScreenSize.
        public static int StatusTextX;
        public static int StatusTextY;
        public static TextAlign StatusTextAnchor = TextAlign.Centre;

        static UiFont font1, font3, font5, font6, font8, font9;
        // The right edge of the popup menu's slide-in panel while it moves or is open; 0 when it
        // is closed.
        public static int SidePanelEdge;
        // The layout variant of the map screen's column labels (0, 1 or 2).
        public static int LayoutVariant;

        // Fonts of kinds 1 (panel titles), 3 and 8 (the progress bar at scales 1 and 2), 6 (the
        // map pins' labels) and 9 (the soft keys), made on first use.
        public static UiFont Font1 { get { return font1 ?? (font1 = new UiFont(1)); } set { font1 = value; } }
        public static UiFont Font3 { get { return font3 ?? (font3 = new UiFont(3)); } set { font3 = value; } }
        public static UiFont Font5 { get { return font5 ?? (font5 = new UiFont(5)); } set { font5 = value; } }
        public static UiFont Font6 { get { return font6 ?? (font6 = new UiFont(6)); } set { font6 = value; } }
        public static UiFont Font8 { get { return font8 ?? (font8 = new UiFont(8)); } set { font8 = value; } }
        public static UiFont Font9 { get { return font9 ?? (font9 = new UiFont(9)); } set { font9 = value; } }
    }
}
