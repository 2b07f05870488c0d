namespace Game.UI
{
    // The numbers in which the two painters differ: pixel sizes, offsets, frame sizes and the
    // few colours and switches of one display scale. UiPainter2x holds High, UiPainter1x Low.
    public sealed class PainterScale
    {
        public int Scale;
        // Frame size of the panel corner and edge sheets.
        public int Edge;
        public int PanelIconWidth, PanelIconHeight;
        public int MenuButtonWidth, MenuButtonHeight;
        public int FieldIconSize;
        public int CheckMarkSize;
        public int[] PanelFillColours;
        // DrawPanel's corner icon at (x + w - PanelIconX, y + PanelIconY); DrawTabPanel's likewise.
        public int PanelIconX, PanelIconY, TabIconX, TabIconY;
        // Added to the height of a tab panel (a plain panel always adds 8).
        public int TabHeightExtra;
        // The tab panel's bottom band: its height, and its two side pieces' width and height.
        public int BandHeight, BandSideWidth, BandSideHeight;
        public int PopupMargin;
        public bool ClearsRects;
        public int SpriteOffsetX, SpriteOffsetY;
        public int FixedExtent;
        public int QuickButtonWidth, QuickButtonHeight;
        public int PopupMenuFrame;
        public int CommandButtonWidth, CommandButtonHeight;
        public int FrameButtonWidth, FrameButtonHeight;
        public int SoftKeyWidth, SoftKeyHeight;
        public int OptionDialogFrame;
        public int AreaSheetWidth, AreaSheetHeight;
        // The area sheet picture of kinds 2 and above: the third at scale 2, the second at scale 1.
        public int LastAreaSheet;
        // Scale 1 only: LoadAreaSheet logs its kind, SelectAreaText stores the text number.
        public bool LogsAreaSheet, StoresAreaTextNumber;
        // Frame sizes of the pictures installed for other classes.
        public int MessageBoxFrame, PopupIconFrame, RadialFrame;
        public int ScreenButtonWidth, ScreenButtonHeight;
        public int CharacterIconFrame;
        public int FieldStripFrame;
        public int MenuStripWidth, MenuStripHeight;
        public int ArrowBarExtra;
        public int CommandBarHeight;
        // Relayout: the bottom bar's height limits, the inset above it, ApplyScaleMetrics' top
        // margin; how far a command button's label sits above its centre; whether slot-placed
        // command buttons give way to the on-screen keyboard.
        public int BarMin, BarMax, BarInset, TopMargin, CommandLabelRaise;
        public bool SlotButtonsYieldToKeyboard;
        // The top bar: the first button's centre, the step between buttons and the size of the
        // corner buttons' square.
        public int HudCentre, HudStep, HudButtonSize;
        // Scale 2: the corner buttons start each press unarmed and the quick button takes its
        // press, the chat entry is tested before the corner buttons and the menu button opens the
        // option dialog; scale 1 runs the game screen's menu command and ends every release.
        public bool HighHud;
        // PickBackgroundColour's tile picture size; the progress bar's fill: what it takes off the
        // picture width at most, its x offset, top offset and height, its light line's offset,
        // and how far the value text sits lower than at scale 1.
        public int TileSize, BarFillLess, BarFillX, BarFillTop, BarFillHeight, BarLineTop, BarValueDrop;
        // The strip menu (DrawListMenu): the cells' shift under leadingInset, what the box panel
        // and the strip's clip take off the height and width, whether cells out of view are
        // skipped, the body panel's top and what it takes off the height, the caption's
        // underline inset, shortening and height, the caption's shift for soft button B, the
        // labels' and caption's baselines, soft button A's offsets and the close mark's centre.
        public int MenuInset, MenuPanelLess, MenuClipLess;
        public bool MenuCulls;
        public int MenuBodyTop, MenuBodyLess;
        public int MenuUnderlineInset, MenuUnderlineLess, MenuUnderlineHeight, MenuCaptionShift;
        public int MenuLabelY, MenuCaptionY;
        public int MenuSoftAX, MenuSoftAY, MenuCloseAt;
        // The direction pad: the side of each arrow's tap square, the frames a tapped arrow's
        // timer starts at, the arrows' distance from the centre and the timer frames per arrow
        // state; the extra gap of the arrow pair's right arrow.
        public int PadSquare, PadPressFrames, PadDistance, PadStateFrames, ArrowPairExtra;
        // GetTileLabel: scale 2 labels codes 74 and 75 with nothing and 77 by the phase; scale 1
        // takes items 2 to 5 of entry 299 for codes 74 to 77.
        public bool HighTileLabels;
        // HandleMapTap: the reach from the player in area 24 and elsewhere (times the scale), the
        // tile probe's distance; scale 2 probes the tile always and gives up on a tile alone.
        public int TapReachArea24, TapReach, TapProbe;

        public static readonly PainterScale High = new PainterScale {
            Scale = 2, Edge = 80, PanelIconWidth = 45, PanelIconHeight = 45, MenuButtonWidth = 72, MenuButtonHeight = 77,
            FieldIconSize = 26, CheckMarkSize = 40,
            // The third colour is never stored at this scale: style 2 fills black.
            PanelFillColours = new int[] { 0x0DAAB2, 0x7ADED4, 0x000000 },
            PanelIconX = 56, PanelIconY = 12, TabIconX = 56, TabIconY = 12, TabHeightExtra = 8,
            BandHeight = 16, BandSideWidth = 8, BandSideHeight = 30, PopupMargin = 12, ClearsRects = true,
            SpriteOffsetX = 72, SpriteOffsetY = 97, FixedExtent = 120,
            QuickButtonWidth = 72, QuickButtonHeight = 77, PopupMenuFrame = 60, CommandButtonWidth = 175, CommandButtonHeight = 72,
            FrameButtonWidth = 72, FrameButtonHeight = 76, SoftKeyWidth = 164, SoftKeyHeight = 74, OptionDialogFrame = 20,
            AreaSheetWidth = 162, AreaSheetHeight = 126, LastAreaSheet = 2, LogsAreaSheet = false, StoresAreaTextNumber = false,
            MessageBoxFrame = 40, PopupIconFrame = 48, RadialFrame = 48, ScreenButtonWidth = 34, ScreenButtonHeight = 38,
            CharacterIconFrame = 18, FieldStripFrame = 58, MenuStripWidth = 30, MenuStripHeight = 30, ArrowBarExtra = 8,
            CommandBarHeight = 72,
            BarMin = 80, BarMax = int.MaxValue, BarInset = 64, TopMargin = 18, CommandLabelRaise = 5, SlotButtonsYieldToKeyboard = true,
            HudCentre = 50, HudStep = 100, HudButtonSize = 100, HighHud = true,
            TileSize = 48, BarFillLess = 8, BarFillX = 4, BarFillTop = 5, BarFillHeight = 10, BarLineTop = 6, BarValueDrop = 2,
            MenuInset = 58, MenuPanelLess = 8, MenuClipLess = 60, MenuCulls = true, MenuBodyTop = 60, MenuBodyLess = 62,
            MenuUnderlineInset = 8, MenuUnderlineLess = 30, MenuUnderlineHeight = 30, MenuCaptionShift = 20,
            MenuLabelY = 35, MenuCaptionY = 36, MenuSoftAX = 53, MenuSoftAY = 10, MenuCloseAt = 32,
            PadSquare = 60, PadPressFrames = 5, PadDistance = 60, PadStateFrames = 3, ArrowPairExtra = 0,
            HighTileLabels = true, TapReachArea24 = 300, TapReach = 72, TapProbe = 24,
        };

        public static readonly PainterScale Low = new PainterScale {
            Scale = 1, Edge = 40, PanelIconWidth = 23, PanelIconHeight = 22, MenuButtonWidth = 36, MenuButtonHeight = 38,
            FieldIconSize = 13, CheckMarkSize = 20,
            PanelFillColours = new int[] { 0x35BBA6, 0x7ADED4, 0xCED718 },
            PanelIconX = 18, PanelIconY = 4, TabIconX = 28, TabIconY = 6, TabHeightExtra = 4,
            BandHeight = 8, BandSideWidth = 4, BandSideHeight = 15, PopupMargin = 5, ClearsRects = false,
            SpriteOffsetX = 36, SpriteOffsetY = 49, FixedExtent = 60,
            QuickButtonWidth = 36, QuickButtonHeight = 38, PopupMenuFrame = 30, CommandButtonWidth = 88, CommandButtonHeight = 36,
            FrameButtonWidth = 36, FrameButtonHeight = 38, SoftKeyWidth = 82, SoftKeyHeight = 37, OptionDialogFrame = 10,
            AreaSheetWidth = 81, AreaSheetHeight = 63, LastAreaSheet = 1, LogsAreaSheet = true, StoresAreaTextNumber = true,
            MessageBoxFrame = 20, PopupIconFrame = 24, RadialFrame = 24, ScreenButtonWidth = 17, ScreenButtonHeight = 19,
            CharacterIconFrame = 9, FieldStripFrame = 29, MenuStripWidth = 8, MenuStripHeight = 14, ArrowBarExtra = 4,
            CommandBarHeight = 30,
            BarMin = 50, BarMax = 70, BarInset = 40, TopMargin = 5, CommandLabelRaise = 2, SlotButtonsYieldToKeyboard = false,
            HudCentre = 25, HudStep = 50, HudButtonSize = 50, HighHud = false,
            TileSize = 24, BarFillLess = 4, BarFillX = 2, BarFillTop = 4, BarFillHeight = 5, BarLineTop = 5, BarValueDrop = 0,
            MenuInset = 29, MenuPanelLess = 10, MenuClipLess = 35, MenuCulls = false, MenuBodyTop = 30, MenuBodyLess = 32,
            MenuUnderlineInset = 4, MenuUnderlineLess = 15, MenuUnderlineHeight = 15, MenuCaptionShift = 10,
            MenuLabelY = 17, MenuCaptionY = 17, MenuSoftAX = 29, MenuSoftAY = 4, MenuCloseAt = 16,
            PadSquare = 40, PadPressFrames = 9, PadDistance = 40, PadStateFrames = 5, ArrowPairExtra = 5,
            HighTileLabels = false, TapReachArea24 = 100, TapReach = 48, TapProbe = 12,
        };
    }
}
