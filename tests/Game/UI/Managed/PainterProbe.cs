using System.Collections.Generic;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The painters in the tests' engine: created at either display scale (each class initialised
    // under its own resource set), their operations recorded, their statics read back.
    public static class PainterProbe
    {
        // Picture codes of SurfaceRecording.
        public const int Corners = 1, Edges = 2, Icons = 3, CheckMarks = 4, CloseIcon = 5, FramePiece = 10, TitlePiece = 20, Backdrop = 30,
            CommandButtons = 40, QuickButton = 41, MenuButton = 42, FrameButtonA = 43, FrameButtonB = 44, ChatButton = 45, SoftKeys = 46,
            PanelBackground = 47, Emblem = 48, ProgressBar = 49, FieldStrip = 50, FieldIcons = 51, Unknown = -1;

        static UiPainter[] painters = new UiPainter[3];
        public static string LastFailure = "";

        public static int Code(PainterPictures pictures, GameImage image)
        {
            if (pictures == null || image == null)
                return Unknown;
            if (pictures.panelCorners != null && image == pictures.panelCorners.image) return Corners;
            if (pictures.panelEdges != null && image == pictures.panelEdges.image) return Edges;
            if (pictures.panelIcons != null && image == pictures.panelIcons.image) return Icons;
            if (image == pictures.backdrop) return Backdrop;
            if (pictures.checkMarks != null && image == pictures.checkMarks.image) return CheckMarks;
            if (image == pictures.closeIcon) return CloseIcon;
            if (pictures.commandButtons != null && image == pictures.commandButtons.image) return CommandButtons;
            if (pictures.quickButton != null && image == pictures.quickButton.image) return QuickButton;
            if (pictures.menuButton != null && image == pictures.menuButton.image) return MenuButton;
            if (pictures.frameButtonA != null && image == pictures.frameButtonA.image) return FrameButtonA;
            if (pictures.frameButtonB != null && image == pictures.frameButtonB.image) return FrameButtonB;
            if (ScreenBase.iconSheet != null && image == ScreenBase.iconSheet.image) return ChatButton;
            if (pictures.softKeySheet != null && image == pictures.softKeySheet.image) return SoftKeys;
            if (image == PanelScreen.BackgroundImage) return PanelBackground;
            if (image == PanelScreen.EmblemImage) return Emblem;
            if (image == GameScreen.ProgressBarImage) return ProgressBar;
            if (TextField.FrameStrip != null && image == TextField.FrameStrip.image) return FieldStrip;
            if (pictures.fieldIcons != null && image == pictures.fieldIcons.image) return FieldIcons;
            for (int i = 0; pictures.framePieces != null && i < pictures.framePieces.Length; i++)
                if (image == pictures.framePieces[i]) return FramePiece + i;
            for (int i = 0; pictures.titlePieces != null && i < pictures.titlePieces.Length; i++)
                if (image == pictures.titlePieces[i]) return TitlePiece + i;
            return Unknown;
        }

        // The scale's resource set, display scale and density in force (what the controller and
        // the host set before a painter of that scale exists).
        public static void UseScale(int scale)
        {
            if (ScriptHost.MainThreadName == null)
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            if (GameTexts.List319 == null || GameTexts.Text0 == null)
                GameTexts.InitTables();
            GameController.ResourceSet = scale;
            ScriptHost.DisplayScale = scale;
            ScreenScaler.Density = scale;
        }

        // The painter of that scale, made once after each reset of the game's statics (which
        // clears the scale's pictures and what they installed in other classes), with its shared
        // pictures loaded.
        public static UiPainter Painter(int scale)
        {
            UseScale(scale);
            if (painters[scale] == null || (scale == 2 ? UiPainter2x.Pictures : UiPainter1x.Pictures) == null)
            {
                painters[scale] = scale == 2 ? (UiPainter)new UiPainter2x() : new UiPainter1x();
                painters[scale].LoadSharedImages();
            }
            return painters[scale];
        }

        // The calls one operation makes: 1 DrawPanel (x, y, w, h, colourA, colourB, style,
        // icon), 4 DrawPopupBox, 19 ClearRect, 24 DrawHighlightBar, 28 FillSelection, 65
        // FillAccentRect, 63 DrawFrame, 67 DrawTitledFrame (x, y, w, h), 20 DrawListPanel (x, y,
        // w, h, style), 23 DrawListPanelHalfStyle (x, y, w, h, k), 57 DrawTabPanel (x, y, w, h,
        // style, icon, noBand 0/1), 29 DrawBackdrop (screen width, whole height, content height). What the operation raised is in LastFailure
        // ("" for nothing).
        public static int[] Record(int scale, int op, int[] a)
        {
            UiPainter painter = Painter(scale);
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            LastFailure = "";
            try
            {
                Run(painter, surface, op, a);
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            return recording.rows.ToArray();
        }

        // The drawing interface's operations in their slot order (declaration order), and the
        // public methods each painter class declares itself (none beyond the interface).
        public static string[] InterfaceOperations()
        {
            List<string> names = new List<string>();
            foreach (System.Reflection.MethodInfo m in typeof(IUiPainter).GetMethods())
                names.Add(m.Name);
            foreach (System.Type painter in new System.Type[] { typeof(UiPainter), typeof(UiPainter2x), typeof(UiPainter1x) })
                foreach (System.Reflection.MethodInfo m in painter.GetMethods(System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Instance |
                                                                              System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.DeclaredOnly))
                    if (!m.IsSpecialName && typeof(IUiPainter).GetMethod(m.Name) == null)
                        names.Add(painter.Name + "." + m.Name);
            return names.ToArray();
        }

        public static void Run(IUiPainter painter, DrawSurface surface, int op, int[] a)
        {
            switch (op)
            {
                case 1: painter.DrawPanel(surface, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
                case 4: painter.DrawPopupBox(surface, a[0], a[1], a[2], a[3]); break;
                case 19: painter.ClearRect(surface, a[0], a[1], a[2], a[3]); break;
                case 20: painter.DrawListPanel(surface, a[0], a[1], a[2], a[3], a[4]); break;
                case 23: painter.DrawListPanelHalfStyle(surface, a[0], a[1], a[2], a[3], a[4]); break;
                case 24: painter.DrawHighlightBar(surface, a[0], a[1], a[2], a[3]); break;
                case 28: painter.FillSelection(surface, a[0], a[1], a[2], a[3]); break;
                case 29:
                    {
                        // a = {screen width, whole height, content height}: the backdrop covers
                        // the whole screen whatever the content height below the top bar.
                        int width = GameController.ScreenWidth, full = GameController.FullHeight, content = GameController.ScreenHeight;
                        if (a.Length >= 3)
                        {
                            GameController.ScreenWidth = a[0];
                            GameController.FullHeight = a[1];
                            GameController.ScreenHeight = a[2];
                        }
                        try
                        {
                            painter.DrawBackdrop(surface);
                        }
                        finally
                        {
                            GameController.ScreenWidth = width;
                            GameController.FullHeight = full;
                            GameController.ScreenHeight = content;
                        }
                        break;
                    }
                case 57: painter.DrawTabPanel(surface, a[0], a[1], a[2], a[3], a[4], a[5], a[6] != 0); break;
                case 63: painter.DrawFrame(surface, a[0], a[1], a[2], a[3]); break;
                case 65: painter.FillAccentRect(surface, a[0], a[1], a[2], a[3]); break;
                case 67: painter.DrawTitledFrame(surface, a[0], a[1], a[2], a[3]); break;
                default: throw new System.ArgumentException("no such recorded operation " + op);
            }
        }

        // The controller's font-and-painter step at a display scale, from the unprefixed resource
        // set: the resource set it leaves, the painter's scale, its sprite offsets and ticker
        // countdown; what the painter class's initialisation installed for other classes (the
        // command bar height, the message box's arrow bar height, the text field's two metrics,
        // the strip colours' count, the two character sheets' frame widths, 1 when no pack is
        // selected any more); then per file font (kinds 10, 11, 15, 16) its code, 1 when its font
        // resource loaded, its text and outline colours as 0xRRGGBB (channels times 256).
        public static int[] ControllerCreation(int scale)
        {
            UseScale(scale);
            GameController.ResourceSet = 0;
            GameController.InitFontsAndPainter();
            UiPainter p = (UiPainter)GameController.Painter;
            List<int> result = new List<int> { GameController.ResourceSet, p.scale.Scale, p.spriteOffsetX, p.spriteOffsetY, p.tickerCountdown,
                UiComponent.CommandBarHeight, MessageBox.ArrowBarHeight, TextField.TextPadding, TextField.CaretInset, ListMenu.frameColours.Length,
                GameCharacter.BodySheet.frameWidth, GameCharacter.IconSheet.frameWidth, AssetCache.current == null ? 1 : 0 };
            foreach (UiFont font in new UiFont[] { GameController.Font10, GameController.Font11, GameController.Font15, GameController.Font16 })
            {
                result.Add(font.font.fontCode);
                result.Add(font.font.font != null ? 1 : 0);
                result.Add(Rgb256(font.font.textColor));
                result.Add(Rgb256(font.font.outlineColor));
            }
            UseScale(scale);
            return result.ToArray();
        }

        static int Rgb256(Color c)
        {
            return (int)System.Math.Round(c.r * 256) << 16 | (int)System.Math.Round(c.g * 256) << 8 | (int)System.Math.Round(c.b * 256);
        }

        // The painter's state and pictures after creation at the scale: spriteOffsetX,
        // spriteOffsetY, tickerCountdown, ticker texts, the resource set, corner frame width and
        // image width, icon frame width and height, check-mark frame, fill colours 0..2, colours
        // A..D, GetFixedExtent, the frame piece width and height, the title piece width.
        public static int[] Created(int scale)
        {
            UiPainter p = Painter(scale);
            PainterPictures q = p.pictures;
            return new int[] {
                p.spriteOffsetX, p.spriteOffsetY, p.tickerCountdown, p.tickerTexts.Count(), GameController.ResourceSet,
                q.panelCorners.frameWidth, q.panelCorners.image.width, q.panelIcons.frameWidth, q.panelIcons.frameHeight,
                q.checkMarks.frameWidth, q.panelFillColours[0], q.panelFillColours[1], q.panelFillColours[2],
                q.colourA, q.colourB, q.colourC, q.colourD, p.GetFixedExtent(),
                q.framePieces[0].width, q.framePieces[0].height, q.titlePieces[0].width,
            };
        }

        // Every interface operation of a later piece fails naming itself; the empty ones answer,
        // and the command buttons of a screen without any draw and hit nothing. "<op>: <what it raised or ok>" per operation probed.
        public static string[] Unbuilt(int scale)
        {
            UiPainter p = Painter(scale);
            DrawSurface s = new DrawSurface();
            s.Recorder = new SurfaceRecording();
            List<string> results = new List<string>();
            System.Action[] calls = {
                () => p.ShowTickerText("a", true),
                () => p.TickerOperation16(),
                () => p.TickerOperation18(),
                () => p.PadOperation32(),
                () => p.EmptyHookA(1, 2, 3, 4, true, 5, 6),
                () => p.EmptyHookB(1, 2, 3, 4),
                () => p.DrawCommandButtons(s, null, null, null),
                () => results.Add("13 answers " + p.HitTestCommandButtons(null, null, null)),
            };
            foreach (System.Action call in calls)
            {
                try
                {
                    call();
                    results.Add("ok");
                }
                catch (System.Exception failure)
                {
                    results.Add(failure.GetType().Name + ": " + failure.Message);
                }
            }
            return results.ToArray();
        }

        // UpdateTicker with `texts` stored and the shared random source seeded: the countdown after
        // each of `calls` calls.
        public static int[] Ticker(int scale, int texts, int seed, int calls)
        {
            UiPainter p = Painter(scale);
            p.tickerTexts.Clear();
            p.tickerCountdown = -1;
            for (int i = 0; i < texts; i++)
                p.tickerTexts.Add("ticker " + i);
            ScreenMath.random = new RandomSource(seed);
            int[] countdowns = new int[calls];
            for (int i = 0; i < calls; i++)
            {
                p.UpdateTicker();
                countdowns[i] = p.tickerCountdown;
            }
            p.tickerTexts.Clear();
            p.tickerCountdown = -1;
            return countdowns;
        }

        // The first values System.Random gives for a seed: Next(200), Next(count), Next(200).
        public static int[] Draws(int seed, int count)
        {
            System.Random random = new System.Random(seed);
            int first = random.Next(200);
            int pick = random.Next(count);
            return new int[] { first, pick, random.Next(200) };
        }

        // LoadScreenImages twice, ReleaseScreenImages, LoadScreenImages: 1 for each that holds:
        // loaded after the first; the second left the same objects; release dropped the six it
        // drops (and kept the further image); the third made new ones.
        public static int[] ScreenImages(int scale)
        {
            UiPainter p = Painter(scale);
            PainterPictures q = p.pictures;
            p.ReleaseScreenImages();
            p.LoadScreenImages();
            SpriteSheet quick = q.quickButton, popup = PopupMenu.MenuSheet, command = q.commandButtons;
            GameImage close = q.closeIcon;
            bool loaded = quick != null && popup != null && command != null && close != null && q.frameButtonA != null &&
                          q.frameButtonB != null && q.screenMark != null;
            p.LoadScreenImages();
            bool kept = q.quickButton == quick && PopupMenu.MenuSheet == popup && q.commandButtons == command && q.closeIcon == close;
            GameImage mark = q.screenMark;
            p.ReleaseScreenImages();
            bool dropped = q.quickButton == null && PopupMenu.MenuSheet == null && q.closeIcon == null && q.commandButtons == null &&
                           q.frameButtonA == null && q.frameButtonB == null && q.screenMark == mark;
            p.LoadScreenImages();
            bool again = q.quickButton != null && q.quickButton != quick && PopupMenu.MenuSheet != popup && q.commandButtons != command;
            return new int[] { loaded ? 1 : 0, kept ? 1 : 0, dropped ? 1 : 0, again ? 1 : 0,
                               quick.frameWidth, quick.frameHeight, popup.frameWidth, command.frameWidth, command.frameHeight };
        }

        // LoadSharedImages twice, then ReleaseSharedImages and once more: 1 for each that holds:
        // new soft-key sheet, pieces and option sheet; the same panel background; new overlay
        // dialog and popup; all dropped by the release; a new background after it. Then the
        // soft-key and option frame sizes.
        public static int[] SharedImages(int scale)
        {
            UiPainter p = Painter(scale);
            PainterPictures q = p.pictures;
            p.LoadSharedImages();
            SpriteSheet soft = q.softKeySheet, option = OptionDialog.SmallSheet;
            GameImage[] pieces = q.framePieces, titles = q.titlePieces;
            GameImage background = PanelScreen.BackgroundImage;
            OptionDialog dialog = OverlayScreen.Dialog;
            AreaMenu popup = OverlayScreen.Panel;
            p.LoadSharedImages();
            bool renewed = q.softKeySheet != soft && OptionDialog.SmallSheet != option && q.framePieces != pieces && q.titlePieces != titles &&
                           q.framePieces[3] != pieces[3];
            bool sameBackground = background != null && PanelScreen.BackgroundImage == background;
            bool newOverlay = OverlayScreen.Dialog != null && OverlayScreen.Dialog != dialog && OverlayScreen.Panel != null && OverlayScreen.Panel != popup;
            p.ReleaseSharedImages();
            bool released = PanelScreen.BackgroundImage == null && q.softKeySheet == null && OptionDialog.SmallSheet == null &&
                            q.framePieces == null && q.titlePieces == null && OverlayScreen.Dialog == null && OverlayScreen.Panel == null;
            p.LoadSharedImages();
            bool reloaded = PanelScreen.BackgroundImage != null && PanelScreen.BackgroundImage != background;
            return new int[] { renewed ? 1 : 0, sameBackground ? 1 : 0, newOverlay ? 1 : 0, released ? 1 : 0, reloaded ? 1 : 0,
                               q.softKeySheet.frameWidth, q.softKeySheet.frameHeight, OptionDialog.SmallSheet.frameWidth };
        }

        // LoadSharedImages where no picture is found (the resource set 0 holds no UI pictures),
        // after a release: 1 for each that holds: nothing raised (the error is logged, naming
        // the picture: C++ reads the log); new overlay dialog and popup all the same; loading
        // stopped at the first picture (background and soft-key sheet still null); a load under
        // the scale's own set afterwards brings new frame pieces.
        public static int[] SharedImagesMissing(int scale)
        {
            UiPainter p = Painter(scale);
            PainterPictures q = p.pictures;
            p.LoadSharedImages();
            OptionDialog dialog = OverlayScreen.Dialog;
            GameImage[] pieces = q.framePieces;
            // Under the root no picture is found: the first load of the block fails.
            p.ReleaseSharedImages();
            GameController.ResourceSet = 0;
            string raised = "";
            try
            {
                p.LoadSharedImages();
            }
            catch (System.Exception failure)
            {
                raised = failure.Message;
            }
            bool overlay = OverlayScreen.Dialog != null && OverlayScreen.Dialog != dialog && OverlayScreen.Panel != null;
            bool stopped = PanelScreen.BackgroundImage == null && q.softKeySheet == null;
            GameController.ResourceSet = scale;
            p.LoadSharedImages();
            return new int[] { raised == "" ? 1 : 0, overlay ? 1 : 0, stopped ? 1 : 0, q.framePieces != null && q.framePieces != pieces ? 1 : 0 };
        }

        // LoadAreaSheet (kind): the sheet's frame width and height and its image's colour at the
        // second frame's centre (the builder's colour tells the picture).
        public static int[] AreaSheet(int scale, int kind)
        {
            UiPainter p = Painter(scale);
            AreaBase.FrameSheet = null;
            p.LoadAreaSheet(kind);
            SpriteSheet sheet = AreaBase.FrameSheet;
            return new int[] { sheet.frameWidth, sheet.frameHeight, Rgb(sheet.image, sheet.image.width / 2, sheet.frameHeight / 2) };
        }

        // SelectAreaText (index, value) with the overlay's alternate flag: the text chosen, 1 when
        // it is entry 299's (0 when 301's), the text number and the handler value.
        public static string[] AreaText(int scale, int index, int value, bool alternate)
        {
            UiPainter p = Painter(scale);
            OverlayScreen.AlternateText = alternate;
            AreaTextScreen.TextNumber = -5;
            AreaTextScreen.CurrentText = null;
            AreaMessageHandler.Value = -5;
            string raised = "";
            try
            {
                p.SelectAreaText(index, value);
            }
            catch (System.Exception failure)
            {
                raised = failure.GetType().Name;
            }
            OverlayScreen.AlternateText = false;
            string text = AreaTextScreen.CurrentText;
            string from = text == null ? "none" : (index < GameTexts.List299.Length && (object)text == (object)GameTexts.List299[index]) ? "299" :
                          (index < GameTexts.List301.Length && (object)text == (object)GameTexts.List301[index]) ? "301" : "other";
            return new string[] { from, AreaTextScreen.TextNumber.ToString(), AreaMessageHandler.Value.ToString(), raised };
        }

        // The pack of catalogue entry 76 under the scale's prefix: 1 for each that holds: two
        // GetOrLoad select one pack object (read once); after Release the next GetOrLoad selects
        // that object again; LoadSecondary reads a new one into the secondary slot without
        // caching or selecting it; each resource set has its own pack object.
        public static int[] Packs(int scale)
        {
            UseScale(scale);
            AssetCache.Release();
            AssetCache.GetOrLoad(GameTexts.Text76);
            AssetCache first = AssetCache.current;
            int cached = AssetCache.packs.Count;
            AssetCache.GetOrLoad(GameTexts.Text76);
            bool once = AssetCache.current == first && AssetCache.packs.Count == cached;
            AssetCache.Release();
            bool released = AssetCache.current == null;
            AssetCache.GetOrLoad(GameTexts.Text76);
            bool again = AssetCache.current == first && AssetCache.packs.Count == cached;
            AssetCache.Release();
            AssetCache.secondary = null;
            AssetCache.LoadSecondary(GameTexts.Text76);
            bool secondary = AssetCache.secondary != null && AssetCache.secondary != first && AssetCache.current == null &&
                             AssetCache.packs.Count == cached && AssetCache.secondary.path == GameTexts.GetAssetPrefix() + GameTexts.Text76;
            AssetCache.secondary = null;
            GameController.ResourceSet = 3 - scale;
            AssetCache.GetOrLoad(GameTexts.Text76);
            bool apart = AssetCache.current != first;
            AssetCache.Release();
            GameController.ResourceSet = scale;
            return new int[] { once ? 1 : 0, released ? 1 : 0, again ? 1 : 0, secondary ? 1 : 0, apart ? 1 : 0 };
        }

        // The pixel at x, y counted from the top.
        public static int Rgb(GameImage image, int x, int y)
        {
            Color c = image.texture.GetPixel(x, image.height - 1 - y);
            return (int)System.Math.Round(c.r * 255) << 16 | (int)System.Math.Round(c.g * 255) << 8 | (int)System.Math.Round(c.b * 255);
        }
    }
}
