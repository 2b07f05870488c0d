using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // The game's drawing interface: the standard pieces every screen, dialog and widget draws
    // (panels, fields, the menu strip, command buttons, frames, map sprites, the direction pad)
    // and their layout arithmetic. One painter per display scale (UiPainter2x, UiPainter1x), held
    // in GameController.Painter; callers never test the scale for these pieces. Operations in
    // their slot order; coordinates are screen pixels of the scale, colours 0xRRGGBB.
    public interface IUiPainter
    {
        // 0: frame strip, optional side icon, text or hint, blinking caret.
        void DrawTextField(DrawSurface surface, int x, int y, int w, int h, TextField field, bool focused, bool alternate, sbyte iconFrame);
        // 1: corner and edge frames of the style around a filled centre, an optional corner icon
        // (frame icon / 3, -1 none); colourA and colourB are not used.
        void DrawPanel(DrawSurface surface, int x, int y, int w, int h, int colourA, int colourB, int style, int icon);
        // 2: the menu strip widget.
        void DrawListMenu(DrawSurface surface, int x, int y, int height, int width, int selected, int itemWidth, int captionWidth,
                          int stripHeight, int count, int visibleCount, int[] tags, int[] values, string caption, sbyte softAState,
                          sbyte softBState, bool leadingInset, bool extraFlag, string[] labels, float currentOffset);
        // 3: the up to three command buttons of a component.
        void DrawCommandButtons(DrawSurface surface, SoftCommand button0, SoftCommand button1, SoftCommand button2);
        // 4: a list panel grown by a fixed margin above and below.
        void DrawPopupBox(DrawSurface surface, int x, int y, int w, int h);
        // 5: the scale-dependent top margin.
        void ApplyScaleMetrics();
        // 6: the 52 map-sprite frames and the placeholder, once.
        void LoadSpriteFrames();
        // 7 to 10: a map sprite (its direction frame or the placeholder); one each for the map
        // sprite's four draw entries.
        void DrawMapSpriteA(DrawSurface surface, PlayingCard sprite);
        void DrawMapSpriteB(DrawSurface surface, PlayingCard sprite);
        void DrawMapSpriteC(DrawSurface surface, PlayingCard sprite);
        void DrawMapSpriteD(DrawSurface surface, PlayingCard sprite);
        // 11: the buttons of the screen's top bar.
        void DrawScreenFrame(DrawSurface surface);
        // 12: top-bar height, margins and command-button slots.
        void Relayout();
        // 13: 0, 1 or 2 for the command button under the pointer, else -1.
        int HitTestCommandButtons(SoftCommand button0, SoftCommand button1, SoftCommand button2);
        // 14: a form dialog and its three input fields.
        void LayoutFormDialog(KeyboardFormScreen dialog);
        // 15, 16: no effect.
        void ShowTickerText(string text, bool flag);
        void TickerOperation16();
        // 17: every 50 to 249 calls hands a random stored text to ShowTickerText.
        void UpdateTicker();
        // 18: no effect.
        void TickerOperation18();
        // 19: black (scale 2); nothing at scale 1.
        void ClearRect(DrawSurface surface, int x, int y, int w, int h);
        // 20: DrawPanel with the menu strip's frame colours and no icon.
        void DrawListPanel(DrawSurface surface, int x, int y, int w, int h, int style);
        // 21: a check mark and a fixed catalogue text.
        void DrawCheckOption(DrawSurface surface, int x, int y, int ignored, bool isChecked);
        // 22: a check mark and a given text.
        void DrawCheckLabel(DrawSurface surface, int x, int y, string label, bool isChecked);
        // 23: DrawListPanel with the style halved.
        void DrawListPanelHalfStyle(DrawSurface surface, int x, int y, int w, int h, int k);
        // 24: a highlight bar, 3 pixels wider on each side.
        void DrawHighlightBar(DrawSurface surface, int x, int y, int w, int h);
        // 25: a left and a right arrow.
        void DrawArrowPair(DrawSurface surface, int ignored, int x, int y, int gap, int leftState, int rightState);
        // 26: a text in one of two fonts.
        void DrawLabel(DrawSurface surface, string text, int x, int y, TextAlign alignment, bool useFont0);
        // 27: width of a text in the label font.
        int MeasureLabel(string text);
        // 28: a selection fill.
        void FillSelection(DrawSurface surface, int x, int y, int w, int h);
        // 29: the backdrop stretched over the whole screen.
        void DrawBackdrop(DrawSurface surface);
        // 30, 31: the direction pad's arrows, and its timers and tap test.
        void DrawDirectionPad(DrawSurface surface, int x, int y);
        void UpdateDirectionPad(int x, int y);
        // 32: no effect.
        void PadOperation32();
        // 33: the five slot tables of the main map area.
        void LayoutAreaSlots();
        // 34: the quantity popup beside the selected grid cell.
        void DrawQuantityPopup(DrawSurface surface, int selected, int columns, int cellSize, int popupWidth, int panelX,
                               int popupHeight, int tab, int quantity, string priceText, int minusState, int plusState);
        // 35: 120 (scale 2) or 60 (scale 1).
        int GetFixedExtent();
        // 36: a tap on the map; true when handled.
        bool HandleMapTap();
        // 37: the label of the tile under a map point, or null.
        string GetTileLabel(int x, int y);
        // 38: records which command button a press holds.
        void TrackCommandButtonPress(SoftCommand button0, SoftCommand button1, SoftCommand button2);
        // 39: the top-corner buttons of the game screen.
        void HandleHudButtons();
        // 40: no effect.
        void EmptyHookA(int a, int b, int c, int d, bool flag, int e, int f);
        // 41: rebuilds the text catalogue.
        void LoadTextTables();
        // 42 to 44: the panel background, its emblem, a titled panel.
        void DrawPanelBackground(DrawSurface surface);
        void DrawPanelEmblem(DrawSurface surface, int x, int y);
        void DrawTitledPanel(DrawSurface surface, string title, string leftText, string rightText);
        // 45: one of three frame sheets into the area class's sheet.
        void LoadAreaSheet(int kind);
        // 46: the screens' background colour from one map tile image.
        void PickBackgroundColour();
        // 47, 48: the shared pictures and the overlay dialog and popup.
        void LoadSharedImages();
        void ReleaseSharedImages();
        // 49: the 27 tile labels from one of two sets.
        void SelectLabelSet(bool alternate);
        // 50: a labelled percentage bar.
        void DrawProgressBar(DrawSurface surface, string label, int cx, int y, int percent);
        // 51: no effect.
        void EmptyHookB(int a, int b, int c, int d);
        // 52: the area text from one of two lists, and the area handler's value.
        void SelectAreaText(int index, int value);
        // 53 to 55: the two-page character panel, its input, its tab sheet.
        void DrawTwoPagePanel(DrawSurface surface, int pageFlag, int mode, int leftTimer, int rightTimer);
        void HandleTwoPageInput();
        void LoadTabSheet();
        // 56: taps of the text list's quantity popup.
        void HandleTextListInput(int cellSize, int selected, int panelX, int panelY, int columns, int popupWidth, int popupHeight);
        // 57: a panel with a mirrored top-right corner and, unless noBand, a bottom band.
        void DrawTabPanel(DrawSurface surface, int x, int y, int w, int h, int style, int icon, bool noBand);
        // 58: one command button centred on x, its top at y.
        void DrawCommandButton(DrawSurface surface, int x, int y, int frame, string label);
        // 59: drops the map-sprite frames.
        void ReleaseSpriteFrames();
        // 60: the local player's two amounts (scale 2; nothing at scale 1).
        void DrawCurrencyLine(DrawSurface surface, int x, int y);
        // 61, 62: the bottom bar and the three soft keys.
        void DrawBottomBar(DrawSurface surface);
        void DrawSoftKeys(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right);
        // 63: a tiled frame with its top row and the inner fill.
        void DrawFrame(DrawSurface surface, int x, int y, int w, int h);
        // 64: a rectangle between two corners in the bar colour.
        void FillBarArea(DrawSurface surface, int x1, int y1, int x2, int y2);
        // 65: a rectangle in the accent colour.
        void FillAccentRect(DrawSurface surface, int x, int y, int w, int h);
        // 66: soft-key presses, drags and releases.
        void HandleSoftKeys(SoftCommand left, SoftCommand middle, SoftCommand right);
        // 67: a tiled frame without its top row, then a title row.
        void DrawTitledFrame(DrawSurface surface, int x, int y, int w, int h);
        // 68, 69: the lazily loaded screen pictures.
        void ReleaseScreenImages();
        void LoadScreenImages();
    }
}
