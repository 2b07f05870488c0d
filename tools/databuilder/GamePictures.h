#pragma once
// The game's UI pictures, drawn here for both display scales: every frame of a picture is one
// flat colour with a white marker pixel in its top-left corner, so a screenshot tells frames,
// pictures and mirrored draws apart. Each picture is stored twice, under the asset folder prefix
// of each resource set (kGameAssetPrefixes, the game's catalogue entry 319 items 1 and 2): the
// painters' own pictures as text assets holding PNG files (prefix + name, loaded with
// GameImage.Load), the cached images and sheets as entries of the resource pack
// prefix + kGameUiPack (name + the image suffix, loaded through AssetCache).
#include <cstdint>
#include <string>
#include <vector>

namespace DataBuilder
{
    // Index 0 is display scale 1, index 1 display scale 2.
    inline constexpr const char* kGameAssetPrefixes[2] = {"Low/", "High/"};
    // The pack the painters' class initialisation selects (the catalogue's entry 76).
    inline constexpr const char* kGameUiPack = "Packs/Group76";
    inline constexpr uint32_t kGamePictureMarker = 0xFFFFFF;
    // The light inside of the cloud pictures (their outline is the frame colour).
    inline constexpr uint32_t kGameCloudInk = 0xE6ECF2;

    struct GamePicture
    {
        std::string name;
        int frameWidth[2];    // by scale index
        int frameHeight[2];
        int frames;           // a vertical strip: frame n starts at y = n * frame height
        bool packed;          // an entry of kGameUiPack rather than a text asset of its own
    };

    // The named pictures; GamePictures() adds the numbered map-sprite frames after them.
    struct NamedGamePicture
    {
        const char* name;
        int frameWidth[2];
        int frameHeight[2];
        int frames;
        bool packed;
    };
    inline constexpr NamedGamePicture kNamedGamePictures[] = {
        // The painters' prefixed pictures.
        {"Ui/PanelCorners", {40, 80}, {40, 80}, 14, false},
        {"Ui/PanelEdges", {40, 80}, {40, 80}, 12, false},
        // The panel icons: frames 0 and 1 (shown, pressed) the strip menu's back button, an arrow to
        // the left; frames 2 and 3 flat.
        {"Ui/PanelIcons", {23, 45}, {22, 45}, 4, false},
        {"Ui/MenuButton", {36, 72}, {38, 77}, 3, false},
        {"Ui/FieldIcons", {13, 26}, {13, 26}, 4, false},
        {"Ui/QuickButton", {36, 72}, {38, 77}, 3, false},
        {"Ui/CommandButtons", {88, 175}, {36, 72}, 3, false},
        {"Ui/FrameButtonA", {36, 72}, {38, 76}, 3, false},
        {"Ui/FrameButtonB", {36, 72}, {38, 76}, 3, false},
        {"Ui/CloseIcon", {20, 40}, {20, 40}, 1, false},
        {"Ui/PopupMenu", {30, 60}, {30, 60}, 3, false},
        {"Ui/ScreenMark", {20, 40}, {20, 40}, 1, false},
        {"Ui/ChatButton", {36, 72}, {38, 77}, 3, false},
        {"Ui/Arrow00", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow01", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow02", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow03", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow10", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow11", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow12", {12, 24}, {12, 24}, 1, false},
        {"Ui/Arrow13", {12, 24}, {12, 24}, 1, false},
        {"Ui/SoftKeys", {82, 164}, {37, 74}, 3, false},
        {"Ui/FramePiece0", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece1", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece2", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece3", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece4", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece5", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece6", {20, 40}, {20, 40}, 1, false},
        {"Ui/FramePiece7", {20, 40}, {20, 40}, 1, false},
        {"Ui/TitlePiece0", {20, 40}, {24, 48}, 1, false},
        {"Ui/TitlePiece1", {20, 40}, {24, 48}, 1, false},
        {"Ui/TitlePiece2", {20, 40}, {24, 48}, 1, false},
        {"Ui/OptionDialog", {10, 20}, {10, 20}, 2, false},
        {"Ui/PanelBackground", {160, 320}, {240, 480}, 1, false},
        {"Ui/AreaSheet0", {81, 162}, {63, 126}, 2, false},
        {"Ui/AreaSheet1", {81, 162}, {63, 126}, 2, false},
        {"Ui/AreaSheet2", {81, 162}, {63, 126}, 2, false},
        {"Ui/TabButtons", {32, 67}, {20, 40}, 2, false},
        {"Ui/SpritePlaceholder", {24, 48}, {32, 64}, 1, false},
        // The cached images and sheets of the pack.
        {"Backdrop", {32, 64}, {48, 96}, 1, true},
        {"CheckMarks", {20, 40}, {20, 40}, 2, true},
        {"CharacterBody", {100, 100}, {96, 96}, 2, true},
        {"CharacterMark", {22, 22}, {20, 20}, 2, true},
        {"ControllerMark", {16, 32}, {16, 32}, 1, true},
        {"ScreenMark", {16, 32}, {16, 32}, 1, true},
        {"Companion0", {16, 32}, {16, 32}, 1, true},
        {"Companion1", {16, 32}, {16, 32}, 1, true},
        {"MenuMarks", {9, 9}, {6, 6}, 2, true},
        {"MessageBoxSheet", {20, 40}, {20, 40}, 2, true},
        {"PopupSheet", {24, 48}, {24, 48}, 2, true},
        {"RadialSheet", {24, 48}, {24, 48}, 2, true},
        {"ScreenButton", {17, 34}, {19, 38}, 1, true},
        {"ScreenButtons", {17, 34}, {19, 38}, 2, true},
        {"CharacterIcons", {9, 18}, {9, 18}, 2, true},
        {"FieldStrip", {29, 58}, {29, 58}, 3, true},
        {"MenuSheet", {8, 30}, {14, 30}, 2, true},
        {"Loading0", {32, 64}, {32, 64}, 1, true},
        {"Loading1", {32, 64}, {32, 64}, 1, true},
        // The weather's drifting sprites (GameController.WeatherSheetName): 7 x 4 units, drifting
        // left and right.
        {"WeatherParticles", {7, 14}, {4, 8}, 2, true},
        // The variant choice screen's two buttons (frame v shows variant v, 75 x 72 per scale
        // unit) and the highlight under the pressed one (VariantChoiceScreen).
        {"Ui/VariantButtons", {75, 150}, {72, 144}, 2, false},
        {"Ui/VariantHighlight", {70, 140}, {10, 20}, 1, false},
        // The prize wheel's particle sheet (SpinWheelScreen.ParticleSheetName): 11 x 11 units,
        // a frame per five frames of a particle's life.
        {"WheelParticles", {11, 22}, {11, 22}, 5, true},
        // The text box's two row buttons (TextBox.ButtonNameA and B).
        {"Ui/TextBoxButtonA", {20, 40}, {14, 28}, 1, false},
        {"Ui/TextBoxButtonB", {20, 40}, {14, 28}, 1, false},
        // The popup menu's selection bar (PopupMenu.HighlightImageName): its width is the bar's.
        {"Ui/MenuHighlight", {150, 300}, {20, 40}, 1, false},
        // The grid screen (TextListScreen): the header's two currency icons, the picture in every
        // grid cell (small, so the cell's colour shows around it) and the entries' small icons
        // (6 x 6 per scale unit).
        {"Ui/CurrencyIconA", {12, 24}, {12, 24}, 1, false},
        {"Ui/CurrencyIconB", {12, 24}, {12, 24}, 1, false},
        {"Ui/GridCell", {8, 16}, {8, 16}, 1, false},
        {"Ui/SmallIcons", {6, 12}, {6, 12}, 4, false},
        // The scroll bar's thumb strip (ScrollBar.ThumbImageName): top cap, middle, bottom cap.
        {"Ui/ScrollThumb", {4, 7}, {10, 20}, 3, false},
        // The login form's logo (LoginScreen.LogoName for provider 6, LogoNameAlt otherwise) and
        // the server list's icons before a group title (prefixed) and a server (in the pack).
        {"Ui/LoginLogo", {120, 240}, {40, 80}, 1, false},
        {"Ui/LoginLogoAlt", {120, 240}, {40, 80}, 1, false},
        {"Ui/ServerGroup", {12, 24}, {12, 24}, 1, false},
        {"ServerIcon", {12, 24}, {12, 24}, 1, true},
        // The game hall's item icons (frame i is item i, 70 x 70 per scale unit) and the frame
        // over the selected one (OverlayScreen).
        {"Ui/HallIcons", {70, 140}, {70, 140}, 3, false},
        {"Ui/HallSelection", {76, 152}, {76, 152}, 1, false},
        // The icon grid picker's cell icons (frame n is icon number n, 34 x 16 per scale unit;
        // frame 0 the empty cell) and the frame over the selected cell (ListOverlayScreen).
        {"Ui/GridIcons", {34, 68}, {16, 32}, 8, false},
        {"Ui/GridSelection", {48, 96}, {48, 96}, 1, false},
        // The two-page panel's tab button (chosen, not chosen).
        {"Ui/TabButton", {32, 67}, {20, 40}, 2, false},
        // The guide's next arrow.
        {"Ui/NextArrow", {10, 20}, {16, 32}, 1, false},
        // The Xiangqi table (TileMapLogic): the board under the 9 x 10 points, the pieces (frames
        // 0..6 red king to pawn, 7..13 black), the cursor's and the target's marks (small, so the
        // piece under them shows) and, in the pack, the mark over a gliding piece.
        {"Xiangqi/Board", {262, 524}, {280, 560}, 1, false},
        {"Xiangqi/Pieces", {25, 50}, {25, 50}, 14, false},
        {"Xiangqi/MarkA", {8, 16}, {8, 16}, 1, false},
        {"Xiangqi/MarkB", {8, 16}, {8, 16}, 1, false},
        {"XiangqiMoving1", {6, 12}, {6, 12}, 1, true},
        // Five-in-a-row's stones in the pack (FiveInRowArea): the local player's and the
        // opponent's, 24 x 24 in the 30 x 30 cells at scale 1, 32 x 32 in the 40 x 40 at scale 2.
        {"FiveStone0", {24, 32}, {24, 32}, 1, true},
        {"FiveStone1", {24, 32}, {24, 32}, 1, true},
        // The gem duel's particle strip (ScrollingArea.ParticleImage: 11 x 11 per scale unit)
        // and the dice table's arrow over the selected square (ListArea.HintImage).
        {"Ui/DuelParticles", {11, 22}, {11, 22}, 6, false},
        {"Ui/BetHint", {16, 32}, {16, 32}, 1, false},
        // The table's seat marks over a ready participant and over the owner, and the card
        // tables' turn marker beside the label of the player to move (AreaBase.LoadMarkImages).
        {"Ui/ReadyMark", {14, 28}, {14, 28}, 1, false},
        {"Ui/OwnerMark", {14, 28}, {14, 28}, 1, false},
        {"Ui/TurnMarker", {10, 20}, {10, 20}, 1, false},
        // The ring menu's spinner in place of a quick item's icon still on its way
        // (PainterPictures' RingSpinnerName): three frames of 24 x 24 per scale unit.
        {"Ui/RingSpinner", {24, 48}, {24, 48}, 3, false},
        // The ring menu's round button behind each action-ring entry (PainterPictures'
        // RingButtonName): frame 0 normal, frame 1 armed, 30 x 30 per scale unit.
        {"RingButton", {30, 60}, {30, 60}, 2, true},
        // The shop's row icon.
        {"ShopRow", {16, 32}, {16, 32}, 1, true},
        // The trader list's two picture frames (GameScreen.ItemSheet, drawn by its frame rows in
        // the grid's cells): frame 0 the small frame, frame 1 the large one, each a frame of its
        // flat colour around a light picture, 32 x 32 per scale unit.
        {"TraderFrames", {32, 64}, {32, 64}, 2, true},
        // The emblem the transition into the overlay shows centred over the panel background
        // (PanelScreen.EmblemName).
        {"Ui/PanelEmblem", {60, 120}, {40, 80}, 1, false},
        // The farm (FarmScreen): the sign on the next plot to buy, the tool beside the working
        // player (frames by work kind), the cell menu's two row icons, the cells' two pictures,
        // the crop of a cell (frame n is growth stage n, 0..6), the farm's map elements and, in
        // the asset set's folder, the mark over marked cells.
        {"FarmPlotSign", {20, 40}, {20, 40}, 1, true},
        {"FarmTools", {24, 48}, {24, 48}, 11, true},
        {"FarmCellActions", {16, 32}, {16, 32}, 2, true},
        {"FarmCellA", {24, 48}, {24, 48}, 1, true},
        {"FarmCellB", {24, 48}, {24, 48}, 1, true},
        {"FarmCrops", {13, 26}, {9, 18}, 7, true},
        {"FarmElementsA", {27, 54}, {17, 34}, 2, true},
        {"FarmElementsB", {13, 26}, {13, 26}, 2, true},
        {"Ui/FarmMark", {24, 48}, {24, 48}, 1, false},
        // The two cloud pictures (PainterPictures' CloudStem + n, WorldMapScreen.cloudImages):
        // the world map's clouds of speed 0 and 1; cloud 0 also drifts over the live map's sky
        // by day.
        {"Cloud0", {40, 80}, {16, 32}, 1, true},
        {"Cloud1", {30, 60}, {12, 24}, 1, true},
    };
    // The map-sprite frames: kGameSpriteFrameStem + the decimal number 0 to kGameSpriteFrameCount - 1.
    inline constexpr const char* kGameSpriteFrameStem = "Ui/Sprite";
    inline constexpr int kGameSpriteFrameCount = 52;
    inline constexpr int kGameSpriteFrameWidth[2] = {24, 48};
    inline constexpr int kGameSpriteFrameHeight[2] = {32, 64};

    // The panel pieces the painter frames a panel with (Ui/PanelCorners and Ui/PanelEdges, the
    // four frames 4 s to 4 s + 3 of style s = 0, 1, 2: corners top left, top right, bottom left,
    // bottom right; edges top, right, bottom, left). Each such frame shows its flat colour only
    // in a band of kGamePanelBand pixels per scale unit along its outer side or sides (the
    // marker pixel still in its top-left corner); inside the band it shows the style's fill,
    // the colour the painter fills the panel's middle with (PanelFillColours of
    // Game/UI/PainterScale.cs), so that a panel reads as one surface and the text drawn on it
    // stands out against the fill. The corners' frames 12 and 13 are the strip menu's tab ends
    // (the right end of a tab, drawn after its caption): outer along the top and the right, with
    // the fill of style 1 (frame 12, a plain tab's) and style 2 (frame 13, a highlighted one's),
    // so that a tab ends in its own frame instead of a flat square.
    inline constexpr int kGamePanelBand = 8;
    inline constexpr int kGamePanelStyles = 3;
    // The style of a corner frame that is a tab end (12 → 1, 13 → 2), else -1.
    inline constexpr int GamePanelTabEndStyle(int cornerFrame) { return cornerFrame == 12 ? 1 : cornerFrame == 13 ? 2 : -1; }
    inline constexpr uint32_t kGamePanelFills[2][kGamePanelStyles] = {{0x35BBA6, 0x7ADED4, 0xCED718}, {0x0DAAB2, 0x7ADED4, 0x000000}};

    // The map elements' pictures (Game/UI/ImageElement.cs): one entry "<kind>" + the image
    // suffix per kind in the pack kGameAssetPrefixes[scale] + kGameElementPack, for every kind
    // the map derivation and the farm place (Game/Screens/Map/CellDerivation.cs,
    // Game/Screens/Farm/FarmScreen_Map.cs, World_CustomMap.cs). Each is a sign: a board of the
    // kind's colour (GameElementColour) with a dark outline on a post, on a transparent
    // ground, kGameElementWidth x kGameElementHeight per scale; the element is drawn centred on
    // its point with its bottom there, so the post stands on it.
    // The catalogue's entry 79 (tools/textcatalogue/make_game_texts.py), the name the elements
    // load.
    inline constexpr const char* kGameElementPack = "Packs/Group79";
    inline constexpr int kGameElementKinds[] = {828, 829, 830, 831, 832, 833, 834, 835, 836, 837, 838,
                                                840, 841, 842, 844, 845, 846, 847, 848, 849, 975};
    inline constexpr int kGameElementWidth[2] = {20, 40};
    inline constexpr int kGameElementHeight[2] = {24, 48};
    // The board: rows 0 to kGameElementBoardHeight - 1 (per scale unit, from the top), all
    // columns; a one-unit outline of kGameElementOutline. The post below it, centred,
    // kGameElementPostWidth units wide, kGameElementPostColour.
    inline constexpr int kGameElementBoardHeight = 16;
    inline constexpr int kGameElementPostWidth = 4;
    inline constexpr uint32_t kGameElementOutline = 0x202020;
    inline constexpr uint32_t kGameElementPostColour = 0x6A4A2A;
    // The board's colour of the kind (0xRRGGBB) at scale index `scale`: distinct for every kind
    // of kGameElementKinds and scale; false for a kind the game does not ask for.
    bool GameElementColour(int kind, int scale, uint32_t& rgb);
    // The PNG file of the kind's picture at scale index `scale`, or false (logged).
    bool MakeGameElementPNG(int kind, int scale, std::string& bytes);

    // Every picture: kNamedGamePictures, then the map-sprite frames in number order.
    const std::vector<GamePicture>& GamePictures();

    // The flat colour (0xRRGGBB) of frame `frame` of picture `picture` (its index in
    // GamePictures()) at scale index `scale`: distinct for every picture, frame and scale, never
    // the marker's white.
    uint32_t GamePictureColour(int picture, int frame, int scale);
    // The same for the picture of that name; 0 (no picture's colour) for a name not in
    // GamePictures().
    uint32_t GamePictureColour(const std::string& name, int frame, int scale);

    // The colour (0xRRGGBB) and alpha the picture's PNG holds at (fx, fy) of frame `frame`, counted
    // from the frame's top left: its flat colour, the marker, a panel piece's fill or what an
    // icon draws there. Tests read what a picture shows at a spot from here.
    void GamePicturePixel(int picture, int frame, int scale, int fx, int fy, uint32_t& rgb, uint8_t& alpha);

    // The card pictures (the map-sprite frames kGameSpriteFrameStem + n, which the card tables
    // draw): a light card with a dark edge, its rank in the top-left corner (row n / 4: A, 2 to
    // 10, J, Q, K) and its suit's sign in the middle (n % 4: diamonds, clubs, hearts, spades;
    // diamonds and hearts red, clubs and spades black). The marker corner, the two other corners
    // the tests look at and the centre pixel keep the frame's flat colour. The sprite placeholder,
    // which the card tables draw for a face-down card, shows a card's back (kGameCardBack).
    inline constexpr uint32_t kGameCardFace = 0xFAF8F0, kGameCardEdge = 0x404040, kGameCardRed = 0xC81E1E, kGameCardBlack = 0x1C1C1C;
    inline constexpr uint32_t kGameCardBack = 0xB02A30;
    // The Xiangqi board ("Xiangqi/Board"): wood with dark lines through the points where the game
    // draws the pieces (the river between ranks 4 and 5, the palaces' diagonals) inside a frame;
    // the pieces ("Xiangqi/Pieces", frames 0..6 red, 7..13 black: king, advisor, elephant, horse,
    // rook, cannon, pawn) ivory discs with a ring and a letter (K, A, E, H, R, C, P) in red or
    // black, clear around. Both keep the frame's flat colour at the marker corner, the two other
    // corners the tests look at (the board), the centre and (the pieces) 5 right and 5 down of it.
    inline constexpr uint32_t kXiangqiBoardWood = 0xE3C283, kXiangqiBoardLine = 0x5A3A1A, kXiangqiIvory = 0xF4E8CC;
    inline constexpr uint32_t kXiangqiRed = 0xC02020, kXiangqiBlack = 0x202020;

    // Whether the picture is a shape clear around it (the stones and the table's marks): only its
    // marker corner and centre keep the frame's flat colour.
    bool GamePictureClearAround(const std::string& name);

    // The PNG file of the picture at scale index `scale`, or false (logged).
    bool MakeGamePicturePNG(int picture, int scale, std::string& bytes);
}
