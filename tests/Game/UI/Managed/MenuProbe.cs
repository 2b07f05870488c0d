using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A screen that counts what the strip menu asks of the current screen: its close request and
    // its back operation (the top-right button).
    public class MenuTestScreen : ScreenBase
    {
        public int closes, softButtons;
        public override void OnCloseButton() { closes++; }
        public override void Hook() { softButtons++; }
    }

    // An option dialog that counts its action.
    public class CountingOptionDialog : OptionDialog
    {
        public int actions;
        public override void RunAction() { actions++; }
    }

    // The strip menu in the tests' engine at either display scale: a screen of 320s x 480s, the
    // painter of the scale (screen pictures loaded) as GameController.Painter, recording fonts of
    // kinds 0, 2 and 10 as the controller's fonts, a counting screen as the current screen. The
    // pointer is driven frame by frame as the controller would: a frame's event, HandleTouch,
    // UpdateScroll, then the press and release flags cleared.
    public static class MenuProbe
    {
        public static RecordingFont[][] fonts = new RecordingFont[3][];
        public static MenuTestScreen screen = new MenuTestScreen();
        public static string LastFailure = "";

        public static ListMenu Menu { get { return ListMenu.GetInstance(); } }

        public static UiPainter UseScale(int scale)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.LoadScreenImages();
            UiComponent.Unit = scale;
            UiComponent.Zoom = 1f;
            GameController.ScreenWidth = 320 * scale;
            GameController.ScreenHeight = GameController.FullHeight = 480 * scale;
            GameController.CenterX = GameController.ScreenWidth / 2;
            GameController.TopOffset = 0;
            GameController.ShiftX = 0;
            if (fonts[scale] == null)
                fonts[scale] = new RecordingFont[] { new RecordingFont(0), new RecordingFont(2), new RecordingFont(10, GameController.MessageFontFile) };
            GameController.Font0 = fonts[scale][0];
            GameController.Font2 = fonts[scale][1];
            GameController.Font10 = fonts[scale][2];
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            GameController.Painter = painter;
            GameController.CurrentScreen = screen;
            screen.closes = screen.softButtons = 0;
            GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
            return painter;
        }

        static ScreenBase conversationReturn;

        // A new conversation screen showing its system tab, open over a screen of its own to go
        // back to.
        public static void ArmConversationClose()
        {
            ConversationScreen.Instance = new ConversationScreen();
            conversationReturn = new ScreenBase();
            ConversationScreen.Instance.returnScreen = conversationReturn;
        }

        // Whether closing the system tab left the conversation screen for its return screen; the
        // conversation screen is dropped and the menu's screen current again.
        public static string ConversationClosed()
        {
            ConversationScreen conversations = ConversationScreen.Instance;
            bool left = conversations != null && conversations.returnScreen == null && GameController.CurrentScreen == conversationReturn;
            string result = left ? "left for its return screen" : "stayed: " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name);
            ConversationScreen.Instance = null;
            GameController.CurrentScreen = screen;
            return result;
        }

        static OptionDialog savedOptionDialog;

        // A counting option dialog as the shared one, in front of a conversation screen that
        // must stay as it is.
        public static void ArmOptionDialogDouble()
        {
            savedOptionDialog = OptionDialog.Instance;
            OptionDialog.Instance = new CountingOptionDialog();
            ArmConversationClose();
        }

        // How often the double's action ran, and whether the conversations stayed; the shared
        // option dialog is put back.
        public static string OptionDialogActions()
        {
            CountingOptionDialog dialog = OptionDialog.Instance as CountingOptionDialog;
            string result = "actions " + (dialog == null ? -1 : dialog.actions) + ", conversations " + ConversationClosed();
            OptionDialog.Instance = savedOptionDialog;
            return result;
        }

        // A new instance and class-wide scroll state at rest.
        public static void Fresh(int scale)
        {
            UseScale(scale);
            ListMenu.Instance = null;
            ListMenu.currentOffset = ListMenu.targetOffset = ListMenu.easeAccumulator = ListMenu.easeStep = ListMenu.maxOffset = 0;
        }

        public static string[] Items(int count, int longIndex)
        {
            string[] items = new string[count];
            for (int i = 0; i < count; i++)
                items[i] = i == longIndex ? "Longlabel" : "Item " + i;
            return items;
        }

        // Line heights of Font0, Font2 and Font10, the strip height the constructor takes, and
        // ListMenu's cut-label suffix length.
        public static int[] Fonts(int scale)
        {
            Fresh(scale);
            ListMenu.GetInstance();
            return new int[] { GameController.Font0.LineHeight(), GameController.Font2.LineHeight(), GameController.Font10.LineHeight(),
                               ListMenu.stripHeight, ListMenu.CutSuffix.Length };
        }

        // The real controller's fonts at the scale: Font0's line height (the strip's signed byte
        // holds twice it).
        public static int ControllerFont0(int scale)
        {
            PainterProbe.UseScale(scale);
            return new UiFont(0).LineHeight();
        }

        // The labels Open keeps of the items, then the suffix.
        // The labels Open keeps, then the menu's cut suffix and catalogue entry 73, which holds
        // a tile label here ("A passage") while the menu opens.
        public static string[] Labels(int scale, string[] items)
        {
            Fresh(scale);
            GameTexts.InitTables();
            string entry73 = GameTexts.Text73;
            GameTexts.Text73 = "A passage";
            List<string> result = new List<string>();
            try
            {
                Menu.Open("Menu", 300 * scale, 200 * scale, items == null ? 0 : items.Length, -1, items);
                if (Menu.labels != null)
                    result.AddRange(Menu.labels);
                result.Add(ListMenu.CutSuffix);
                result.Add(GameTexts.Text73);
            }
            finally
            {
                GameTexts.Text73 = entry73;
            }
            return result.ToArray();
        }

        static int W(string text) { return GameController.Font0.MeasureString(text); }

        // The captions' steps and what they leave (see CaptionsCutAndWidenTheSelectedCell).
        public static int[] Captions(int scale, string long21)
        {
            Fresh(scale);
            ListMenu m = Menu;
            List<int> r = new List<int>();
            m.Open(long21, 300 * scale, 200 * scale, 5, -1, Items(5, -1));
            r.Add(m.caption.Length); r.Add(m.captionWidth); r.Add(W(long21.Substring(0, 20)));
            m.softBState = 0;
            m.SetCaption(long21);
            r.Add(m.captionWidth);
            m.SetCaption("ab");
            r.Add(m.captionWidth); r.Add(W("ab"));
            m.SetTitleAndSelection(long21, 2);
            r.Add(m.caption.Length); r.Add(m.captionWidth); r.Add(W(long21)); r.Add(m.selected);
            m.SetTitleAndSelection("a", 1);
            r.Add(m.captionWidth);
            m.softBState = -1;
            m.captionWidth = 10;
            m.SetTitleAndSelection("", 0);
            r.Add(m.captionWidth);
            m.SetCaption(null);
            r.Add(m.caption.Length); r.Add(m.captionWidth);
            // The index beyond the values: no reset, still selected.
            m.SetTitleAndSelection("b", 9);
            r.Add(m.selected);
            return r.ToArray();
        }

        // SetItemValue on the selected item and others, then an index beyond the items in
        // SetItemValue and in ScrollTo: values, tags, selected and what was raised.
        public static string[] ItemValues(int scale, int seed)
        {
            Fresh(scale);
            ListMenu m = Menu;
            m.Open("Menu", 300 * scale, 200 * scale, 6, -1, Items(6, -1));
            m.SetTitleAndSelection("Menu", 2);
            ScreenMath.random = new RandomSource(seed);
            RandomSource twin = new RandomSource(seed);
            m.SetItemValue(7, 2);
            m.SetItemValue(9, 4);
            int expectedTag = twin.NextInt(20);
            List<string> r = new List<string>();
            r.Add(string.Join(",", System.Array.ConvertAll(m.values, v => v.ToString())));
            r.Add(string.Join(",", System.Array.ConvertAll(m.tags, v => v.ToString())));
            r.Add(expectedTag.ToString());
            foreach (int bad in new int[] { 6, -1 })
            {
                r.Add(Raised(() => m.SetItemValue(3, bad)));
                r.Add(Raised(() => m.ScrollTo(bad)));
            }
            r.Add(string.Join(",", System.Array.ConvertAll(m.values, v => v.ToString())));
            r.Add(string.Join(",", System.Array.ConvertAll(m.tags, v => v.ToString())));
            r.Add(m.selected.ToString());
            return r.ToArray();
        }

        static string Raised(System.Action call)
        {
            try
            {
                call();
                return "ok";
            }
            catch (System.Exception failure)
            {
                return failure.GetType().Name;
            }
        }

        // Open with `items` items (-1: null) at width w, the offsets moved to `offset`, then
        // opened again with `again` items: maxOffset after the first Open, then after the
        // second, both offsets, itemWidth and visibleCount.
        public static int[] Reopen(int scale, int items, int w, int offset, int again)
        {
            Fresh(scale);
            ListMenu m = Menu;
            m.Open("Menu", w, 200 * scale, 4, -1, items < 0 ? null : Items(items, -1));
            int first = (int)ListMenu.maxOffset;
            ListMenu.currentOffset = ListMenu.targetOffset = offset;
            m.Open("Menu", w, 200 * scale, 4, -1, again < 0 ? null : Items(again, -1));
            return new int[] { first, (int)ListMenu.maxOffset, (int)ListMenu.currentOffset, (int)ListMenu.targetOffset, m.itemWidth,
                               m.visibleCount, m.captionWidth };
        }

        // Opens `count` labelled items at width w x h with soft button A in softA, then sets
        // softBState, the selection (SetTitleAndSelection with the caption) and both offsets.
        // Answers the geometry: x, y, width, captionWidth, itemWidth, stripHeight, maxOffset,
        // selected.
        public static int[] Setup(int scale, int count, int w, int h, int selected, int softA, int softB, int offset)
        {
            Fresh(scale);
            ListMenu m = Menu;
            m.Open("Menu", w, h, count, (sbyte)softA, Items(count, 3));
            m.softBState = (sbyte)softB;
            m.SetTitleAndSelection("Menu", selected);
            ListMenu.currentOffset = ListMenu.targetOffset = offset;
            m.frameCounter = 0;
            return new int[] { m.x, m.y, m.width, m.captionWidth, m.itemWidth, ListMenu.stripHeight, (int)ListMenu.maxOffset, m.selected };
        }

        // Fields set directly for the cases scripted input cannot reach in a few frames.
        public static void SetMotion(int velocity, int current, int target, int accumulator)
        {
            Menu.velocity = velocity;
            ListMenu.currentOffset = current;
            ListMenu.targetOffset = target;
            ListMenu.easeAccumulator = accumulator;
        }

        // A drag in progress whose last sample is `framesAgo` frames old at pointer x sampleX.
        public static void SetDrag(int pressX, int pressY, int sampleX, int framesAgo)
        {
            ListMenu m = Menu;
            m.dragging = true;
            m.frameCounter = 100;
            m.sampleX = sampleX;
            m.sampleFrame = 101 - framesAgo;
            m.lastX = pressX;
            GameController.PressX = GameController.PointerX = pressX;
            GameController.PressY = GameController.PointerY = pressY;
            GameController.PointerHeld = true;
        }

        public const int FrameWidth = 13;

        // Frames of {event, x, y}: 0 nothing new, 1 press, 2 the held pointer moves, 3 release.
        // Per frame FrameWidth ints: HandleTouch's answer, currentOffset and velocity after it,
        // then after UpdateScroll currentOffset, targetOffset, velocity and the easing carry (the
        // floats times 1000, rounded), softAState, softBState, dragging, whether the release is
        // still pending after the menu, the screen's closes and soft-button calls.
        public static int[] Frames(int[] script)
        {
            ListMenu m = Menu;
            List<int> r = new List<int>();
            for (int i = 0; i + 2 < script.Length; i += 3)
            {
                int x = script[i + 1], y = script[i + 2];
                switch (script[i])
                {
                    case 1: GameController.OnPointerPressed(x, y); break;
                    case 2: GameController.PointerX = x; GameController.PointerY = y; break;
                    case 3: GameController.OnPointerReleased(x, y); break;
                }
                int answer = m.HandleTouch();
                bool pending = GameController.PointerReleased;
                r.Add(answer);
                r.Add(Milli(ListMenu.currentOffset));
                r.Add(Milli(m.velocity));
                m.UpdateScroll();
                r.Add(Milli(ListMenu.currentOffset));
                r.Add(Milli(ListMenu.targetOffset));
                r.Add(Milli(m.velocity));
                r.Add(Milli(ListMenu.easeAccumulator));
                r.Add(m.softAState);
                r.Add(m.softBState);
                r.Add(m.dragging ? 1 : 0);
                r.Add(pending ? 1 : 0);
                r.Add(screen.closes);
                r.Add(screen.softButtons);
                GameController.PointerPressed = false;
                GameController.PointerReleased = false;
            }
            return r.ToArray();
        }

        static int Milli(float v) { return (int)System.Math.Round(v * 1000.0); }

        // ---- Drawing ------------------------------------------------------------------------

        // Configures the open menu: softA, softB, leadingInset, extraFlag, whether labels are
        // kept, the offset, the top margin, and the values (values[k] = k % 4 when `valued`).
        public static void Configure(int softA, int softB, bool inset, bool extra, bool withLabels, int offset, int margin, bool valued)
        {
            ListMenu m = Menu;
            m.softAState = (sbyte)softA;
            m.softBState = (sbyte)softB;
            m.leadingInset = inset;
            m.extraFlag = extra;
            if (!withLabels)
                m.labels = null;
            ListMenu.currentOffset = ListMenu.targetOffset = offset;
            // The margin the strip reads is the one ApplyScaleMetrics sets; the controller's
            // own TopMargin (20 after every ApplyScreenSize) is set apart from it, so a strip
            // that read the wrong one would show.
            UiComponent.LayoutValueA = margin;
            UiComponent.TopMargin = 20;
            for (int k = 0; k < m.count; k++)
            {
                m.values[k] = valued ? k % 4 : 0;
                m.tags[k] = 0;
            }
        }

        // A surface recording into a new SurfaceRecording (the painter's pictures), the scale's
        // fonts handing it their texts without drawing them; EndRecording gives the fonts back.
        static DrawSurface BeginRecording(UiPainter painter, int scale, out SurfaceRecording recording)
        {
            DrawSurface surface = new DrawSurface();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            foreach (RecordingFont font in fonts[scale])
            {
                font.recording = recording;
                font.draw = false;
            }
            return surface;
        }

        static void EndRecording(int scale)
        {
            foreach (RecordingFont font in fonts[scale])
            {
                font.recording = null;
                font.draw = true;
            }
        }

        // The recorded texts, in order, without the rows that drew no text.
        static List<string> TextsOf(SurfaceRecording recording)
        {
            List<string> texts = new List<string>();
            foreach (string t in recording.texts)
                if (t != null)
                    texts.Add(t);
            return texts;
        }

        // One Paint, recorded (surface and text rows); LastFailure says what it raised.
        public static int[] Paint(int scale)
        {
            UiPainter painter = (UiPainter)GameController.Painter;
            SurfaceRecording recording;
            DrawSurface surface = BeginRecording(painter, scale, out recording);
            LastFailure = "";
            try
            {
                Menu.Paint(surface);
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            EndRecording(scale);
            return recording.rows.ToArray();
        }

        // The clip and translation in force for each text of one Paint (SurfaceRecording.textClips).
        public static int[] PaintClips(int scale)
        {
            UiPainter painter = (UiPainter)GameController.Painter;
            SurfaceRecording recording;
            DrawSurface surface = BeginRecording(painter, scale, out recording);
            Menu.Paint(surface);
            EndRecording(scale);
            return recording.textClips.ToArray();
        }

        public static string[] PaintedTexts(int scale)
        {
            UiPainter painter = (UiPainter)GameController.Painter;
            SurfaceRecording recording;
            DrawSurface surface = BeginRecording(painter, scale, out recording);
            Menu.Paint(surface);
            EndRecording(scale);
            return TextsOf(recording).ToArray();
        }

        public static int[] Tags() { return (int[])Menu.tags.Clone(); }
        public static void SetTags(int[] tags) { System.Array.Copy(tags, Menu.tags, tags.Length); }

        // Check marks and labels: 21 DrawCheckOption (x, y, ignored, checked), 22 DrawCheckLabel
        // (x, y, checked; the label "Label"), 26 DrawLabel (x, y, alignment, useFont0; the text
        // "Label"), 27 MeasureLabel of "Label" (answered as the one row {5, width, Font2's
        // width}); 63 ListMenu.DrawFrame (x, y, w, h). Recorded like Paint.
        public static int[] Small(int scale, int op, int[] a)
        {
            UiPainter painter = UseScale(scale);
            SurfaceRecording recording;
            DrawSurface surface = BeginRecording(painter, scale, out recording);
            LastFailure = "";
            List<int> extra = new List<int>();
            try
            {
                switch (op)
                {
                    case 21: painter.DrawCheckOption(surface, a[0], a[1], a[2], a[3] != 0); break;
                    case 22: painter.DrawCheckLabel(surface, a[0], a[1], "Label", a[2] != 0); break;
                    case 26: painter.DrawLabel(surface, "Label", a[0], a[1], (TextAlign)a[2], a[3] != 0); break;
                    case 27:
                        extra.AddRange(new int[] { 5, painter.MeasureLabel("Label"), new UiFont(2).MeasureString("Label"), 0, 0, 0, 0, 0, 0, 0 });
                        break;
                    case 63: ListMenu.DrawFrame(surface, a[0], a[1], a[2], a[3]); break;
                }
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            EndRecording(scale);
            List<int> rows = new List<int>(recording.rows);
            rows.AddRange(extra);
            return rows.ToArray();
        }

        public static string[] SmallTexts(int scale, int op, int[] a)
        {
            UiPainter painter = UseScale(scale);
            SurfaceRecording recording;
            DrawSurface surface = BeginRecording(painter, scale, out recording);
            if (op == 21)
                painter.DrawCheckOption(surface, a[0], a[1], a[2], a[3] != 0);
            EndRecording(scale);
            List<string> texts = TextsOf(recording);
            texts.Add(GameTexts.CheckOptionText);
            return texts.ToArray();
        }

        // The check-mark sheet's frame size, and the font kinds' codes.
        public static int[] CheckSheet(int scale)
        {
            UiPainter painter = UseScale(scale);
            return new int[] { painter.pictures.checkMarks.frameWidth, painter.pictures.checkMarks.frameHeight };
        }
    }
}
