using Game.Areas;
using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // The class-wide pictures and colours of one painter class (each painter class holds its
    // own, of its scale), and the class initialisation that fills them together with the
    // pictures and metrics it installs for other classes. Prefixed pictures come from the asset
    // folder prefix of GameController.ResourceSet and a fixed name; cached images and sheets from
    // the pack of catalogue entry 76. Main thread only.
    public sealed class PainterPictures
    {
        // The 27 tile label texts (SelectLabelSet); null until it has run.
        public string[] tileLabels;
        // The fixed picture names (the data builder draws them: tools/databuilder/GamePictures.h).
        public const string PanelCornersName = "Ui/PanelCorners";
        public const string PanelEdgesName = "Ui/PanelEdges";
        public const string PanelIconsName = "Ui/PanelIcons";
        public const string MenuButtonName = "Ui/MenuButton";
        public const string FieldIconsName = "Ui/FieldIcons";
        public const string QuickButtonName = "Ui/QuickButton";
        public const string CommandButtonsName = "Ui/CommandButtons";
        public const string FrameButtonAName = "Ui/FrameButtonA";
        public const string FrameButtonBName = "Ui/FrameButtonB";
        public const string CloseIconName = "Ui/CloseIcon";
        public const string PopupMenuName = "Ui/PopupMenu";
        public const string ScreenMarkName = "Ui/ScreenMark";
        public const string ChatButtonName = "Ui/ChatButton";
        public const string ArrowStem = "Ui/Arrow";
        public const string SoftKeysName = "Ui/SoftKeys";
        public const string FramePieceStem = "Ui/FramePiece";
        public const string TitlePieceStem = "Ui/TitlePiece";
        public const string OptionDialogName = "Ui/OptionDialog";
        public const string PanelBackgroundName = "Ui/PanelBackground";
        public const string AreaSheetStem = "Ui/AreaSheet";
        public const string SpriteFrameStem = "Ui/Sprite";
        public const string SpritePlaceholderName = "Ui/SpritePlaceholder";
        public const int SpriteFrameCount = 52;
        // Entries of the pack.
        public const string BackdropName = "Backdrop";
        public const string CheckMarksName = "CheckMarks";
        public const string CharacterBodyName = "CharacterBody";
        public const string CharacterMarkName = "CharacterMark";
        public const string ControllerMarkName = "ControllerMark";
        public const string GameScreenMarkName = "ScreenMark";
        public const string CompanionStem = "Companion";
        public const string MenuMarksName = "MenuMarks";
        public const string MessageBoxSheetName = "MessageBoxSheet";
        public const string PopupSheetName = "PopupSheet";
        public const string RadialSheetName = "RadialSheet";
        // The ring menu's button behind each entry: frame 0 normal, frame 1 armed, 30 x 30 per
        // scale unit.
        public const string RingButtonName = "RingButton";
        // The ring menu's spinner in place of a quick item's icon still on its way (prefixed):
        // three frames 24 x 24 per scale unit.
        public const string RingSpinnerName = "Ui/RingSpinner";
        public const string ScreenButtonName = "ScreenButton";
        // The trader list's picture frames (GameScreen.ItemSheet): frame 0 small, 1 large, 32 x 32
        // per scale unit.
        public const string TraderFramesName = "TraderFrames";
        public const string ScreenButtonsName = "ScreenButtons";
        public const string CharacterIconsName = "CharacterIcons";
        public const string FieldStripName = "FieldStrip";
        public const string MenuSheetName = "MenuSheet";
        public const string LoadingStem = "Loading";
        // The two cloud pictures (WorldMapScreen.cloudImages: the world map draws cloud n for
        // its clouds of speed n, the live map's sky cloud 0).
        public const string CloudStem = "Cloud";

        // Filled by the class initialisation.
        public SpriteSheet panelCorners;
        public SpriteSheet panelEdges;
        public SpriteSheet panelIcons;
        public SpriteSheet menuButton;
        public SpriteSheet fieldIcons;
        public SpriteSheet checkMarks;
        public GameImage backdrop;
        public int[] panelFillColours;
        public int colourA = 0x008991;
        public int colourB = 0x004145;
        public int colourC = 0x005A5F;
        public int colourD = 0x9CCFC4;
        // Filled by LoadScreenImages, dropped by ReleaseScreenImages (screenMark stays).
        public SpriteSheet quickButton;
        public SpriteSheet commandButtons;
        public SpriteSheet frameButtonA;
        public SpriteSheet frameButtonB;
        public GameImage closeIcon;
        public GameImage screenMark;
        // Filled by LoadSharedImages, dropped by ReleaseSharedImages.
        public SpriteSheet softKeySheet;
        public GameImage[] framePieces;
        public GameImage[] titlePieces;
        // Filled by LoadSpriteFrames, dropped by ReleaseSpriteFrames: the map-sprite frames by
        // number and the placeholder of a sprite without a value.
        public GameImage[] spriteFrames;
        public GameImage spritePlaceholder;

        readonly PainterScale scale;

        PainterPictures(PainterScale scale)
        {
            this.scale = scale;
        }

        // The class initialisation of a painter class: the other classes' statics in their fixed
        // order, the painter's own pictures once the pack is selected, then the selection ends.
        public static PainterPictures Install(PainterScale scale)
        {
            PainterPictures pictures = new PainterPictures(scale);
            TextField.TextPadding = 8;
            TextField.CaretInset = 8;
            ListMenu.frameColours = (int[])ListMenu.InitialFrameColours.Clone();
            AssetCache.GetOrLoad(GameTexts.Text76);
            pictures.LoadOwn();
            GameCharacter.BodySheet = SpriteSheet.Load(CharacterBodyName, 100, 96);
            GameCharacter.MarkSheet = SpriteSheet.Load(CharacterMarkName, 22, 20);
            GameController.MarkImage = Cached(ControllerMarkName);
            GameScreen.MarkImage = Cached(GameScreenMarkName);
            CompanionEntity.Images = new GameImage[] { Cached(CompanionStem + 0), Cached(CompanionStem + 1) };
            ListMenu.MarkSheet = SpriteSheet.Load(MenuMarksName, 9, 6);
            MessageBox.IconSheet = SpriteSheet.Load(MessageBoxSheetName, scale.MessageBoxFrame, scale.MessageBoxFrame);
            PopupMenu.IconSheet = SpriteSheet.Load(PopupSheetName, scale.PopupIconFrame, scale.PopupIconFrame);
            RadialMenuScreen.MarkSheet = SpriteSheet.Load(RadialSheetName, scale.RadialFrame, scale.RadialFrame);
            RadialMenuScreen.ButtonSheet = SpriteSheet.Load(RingButtonName, scale.RadialFrame * 5 / 4, scale.RadialFrame * 5 / 4);
            RadialMenuScreen.SpinnerSheet = Prefixed(RingSpinnerName, scale.RadialFrame, scale.RadialFrame);
            GameScreen.ItemSheet = SpriteSheet.Load(TraderFramesName, 32 * scale.Scale, 32 * scale.Scale);
            GameScreen.ButtonImage = Cached(ScreenButtonName);
            GameScreen.ButtonSheet = SpriteSheet.Load(ScreenButtonsName, scale.ScreenButtonWidth, scale.ScreenButtonHeight);
            GameCharacter.IconSheet = new SpriteSheet(Cached(CharacterIconsName), scale.CharacterIconFrame, scale.CharacterIconFrame);
            ScreenBase.iconSheet = Prefixed(ChatButtonName, scale.MenuButtonWidth, scale.MenuButtonHeight);
            TextField.FrameStrip = SpriteSheet.Load(FieldStripName, scale.FieldStripFrame, scale.FieldStripFrame);
            WorldMapScreen.cloudImages = new GameImage[] { Cached(CloudStem + 0), Cached(CloudStem + 1) };
            ListMenu.StripSheet = SpriteSheet.Load(MenuSheetName, scale.MenuStripWidth, scale.MenuStripHeight);
            GameImage[][] arrows = new GameImage[2][];
            for (int s = 0; s < 2; s++)
            {
                arrows[s] = new GameImage[4];
                for (int d = 0; d < 4; d++)
                    arrows[s][d] = Picture(ArrowStem + s + d);
            }
            ListMenu.arrowImages = arrows;
            MessageBox.ArrowBarHeight = arrows[0][2].height + scale.ArrowBarExtra;
            AssetLoadingScreen.Images = new GameImage[] { Cached(LoadingStem + 0), Cached(LoadingStem + 1) };
            UiComponent.CommandBarHeight = scale.CommandBarHeight;
            AssetCache.Release();
            return pictures;
        }

        void LoadOwn()
        {
            panelCorners = Prefixed(PanelCornersName, scale.Edge, scale.Edge);
            panelEdges = Prefixed(PanelEdgesName, scale.Edge, scale.Edge);
            panelIcons = Prefixed(PanelIconsName, scale.PanelIconWidth, scale.PanelIconHeight);
            menuButton = Prefixed(MenuButtonName, scale.MenuButtonWidth, scale.MenuButtonHeight);
            fieldIcons = Prefixed(FieldIconsName, scale.FieldIconSize, scale.FieldIconSize);
            checkMarks = SpriteSheet.Load(CheckMarksName, scale.CheckMarkSize, scale.CheckMarkSize);
            backdrop = Cached(BackdropName);
            panelFillColours = (int[])scale.PanelFillColours.Clone();
        }

        // LoadScreenImages: only while quickButton is not loaded.
        public void LoadScreenImages()
        {
            if (quickButton != null)
                return;
            quickButton = Prefixed(QuickButtonName, scale.QuickButtonWidth, scale.QuickButtonHeight);
            PopupMenu.MenuSheet = Prefixed(PopupMenuName, scale.PopupMenuFrame, scale.PopupMenuFrame);
            closeIcon = Picture(CloseIconName);
            commandButtons = Prefixed(CommandButtonsName, scale.CommandButtonWidth, scale.CommandButtonHeight);
            frameButtonA = Prefixed(FrameButtonAName, scale.FrameButtonWidth, scale.FrameButtonHeight);
            frameButtonB = Prefixed(FrameButtonBName, scale.FrameButtonWidth, scale.FrameButtonHeight);
            screenMark = Picture(ScreenMarkName);
        }

        public void ReleaseScreenImages()
        {
            quickButton = null;
            PopupMenu.MenuSheet = null;
            closeIcon = null;
            commandButtons = null;
            frameButtonB = null;
            frameButtonA = null;
        }

        // LoadSharedImages: a missing picture ends the loading (logged), keeping what was loaded
        // before it; the overlay's dialog and popup are made in any case.
        public void LoadSharedImages()
        {
            try
            {
                if (PanelScreen.BackgroundImage == null)
                    PanelScreen.BackgroundImage = Picture(PanelBackgroundName);
                softKeySheet = Prefixed(SoftKeysName, scale.SoftKeyWidth, scale.SoftKeyHeight);
                OptionDialog.SmallSheet = Prefixed(OptionDialogName, scale.OptionDialogFrame, scale.OptionDialogFrame);
                framePieces = new GameImage[8];
                for (int i = 0; i < framePieces.Length; i++)
                    framePieces[i] = Picture(FramePieceStem + i);
                titlePieces = new GameImage[3];
                for (int i = 0; i < titlePieces.Length; i++)
                    titlePieces[i] = Picture(TitlePieceStem + i);
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (System.Exception failure)
            {
                Game.Net.DebugLog.LogException(failure);
            }
            OverlayScreen.LoadSharedImages();
            OverlayScreen.Dialog = new OptionDialog();
            OverlayScreen.Panel = new AreaMenu();
            OverlayScreen.HallMessageBox = new OverlayMessageBox();
        }

        public void ReleaseSharedImages()
        {
            PanelScreen.BackgroundImage = null;
            softKeySheet = null;
            OptionDialog.SmallSheet = null;
            framePieces = null;
            titlePieces = null;
            OverlayScreen.Panel = null;
            OverlayScreen.Dialog = null;
            OverlayScreen.HallMessageBox = null;
        }

        // Once until released: the placeholder, loaded last, marks the set as complete, so a
        // set that failed part way is loaded again from the start by the next call.
        public void LoadSpriteFrames()
        {
            if (spritePlaceholder != null)
                return;
            GameImage[] frames = new GameImage[SpriteFrameCount];
            spriteFrames = frames;
            for (int i = 0; i < SpriteFrameCount; i++)
                frames[i] = Picture(SpriteFrameStem + i);
            spritePlaceholder = Picture(SpritePlaceholderName);
        }

        public void ReleaseSpriteFrames()
        {
            spriteFrames = null;
            spritePlaceholder = null;
        }

        // LoadAreaSheet: no guard, a missing picture reaches the caller.
        public void LoadAreaSheet(int kind)
        {
            if (scale.LogsAreaSheet)
                Game.Net.DebugLog.LogValue("area sheet kind " + kind);
            int picture = kind == 0 ? 0 : kind == 1 ? 1 : scale.LastAreaSheet;
            AreaBase.FrameSheet = new SpriteSheet(Picture(AreaSheetStem + picture), scale.AreaSheetWidth, scale.AreaSheetHeight);
        }

        // The prefixed picture of that name; a missing one is a FileNotFoundException naming it
        // (the loader has already logged it), as a picture the painters need is never optional.
        public static GameImage Picture(string name)
        {
            string path = GameTexts.GetAssetPrefix() + name;
            GameImage image = GameImage.Load(path);
            if (image == null)
                throw new System.IO.FileNotFoundException("The UI picture " + path + " is missing", path);
            return image;
        }

        static SpriteSheet Prefixed(string name, int frameWidth, int frameHeight)
        {
            return new SpriteSheet(Picture(name), frameWidth, frameHeight);
        }

        // An image of the selected pack; a missing one is a FileNotFoundException naming it.
        static GameImage Cached(string name)
        {
            GameImage image = AssetCache.Load(name);
            if (image == null)
                throw new System.IO.FileNotFoundException("The picture " + name + " is not in the selected pack", name);
            return image;
        }
    }
}
