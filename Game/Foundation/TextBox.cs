using System;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The scrolling list of text lines the list dialogs show inside the shared list menu: a log
    // of wrapped lines (at most MaxLines, the oldest dropped first) scrolled by dragging with a
    // glide after a flick, or, in its action form (InitLines), rows that each carry two buttons at
    // the right edge bound to an action of that row. The owner creates it with Init or
    // InitLines, feeds it with SetText and calls Paint and HandleInput every frame while it is
    // shown. The scroll state and the two button pictures are class-wide: one text box is shown
    // at a time. Main thread only.
    public class TextBox
    {
        public const int MaxLines = 100;
        // The two button pictures, under the picture prefix of the display scale.
        public const string ButtonNameA = "Ui/TextBoxButtonA";
        public const string ButtonNameB = "Ui/TextBoxButtonB";
        // Between the two texts of SetFormattedText.
        public const string Separator = ": ";

        public int ownerValue;
        public ObjectList lines;
        public string text = "";
        // IUiAction per row (action form only; null otherwise).
        public ObjectList actionsA, actionsB;
        public int value2, value3;
        public bool changed;
        public int value1;
        // The menu shows its soft-key bar, which takes the option dialog's panel height.
        public bool withSoftKeys;
        // The finger has moved: no selection highlight.
        public bool dragMoved;
        public int height;
        public int lineHeight;
        public int extent;
        public int selected;
        public long frame;
        public long sampleFrame = -1;
        public long pressFrame;
        public int sampleY;
        public int lastPointerY;
        public bool pressed;
        public float velocity;
        public float dragStart;

        // As one conversation of the conversation screen: its tab title, the partner's id (-1
        // the system conversation, -2 the requests), the text typed but not sent yet, the soft
        // commands shown while it is the shown one, whether it takes input, and the height added
        // to the text area (the system conversation has no input field below it). New text since
        // it was last shown is `changed`.
        public string title;
        public int id;
        public string unsentText = "";
        public SoftCommand centerCommand, rightCommand;
        public bool inputEnabled;
        public int extraHeight;

        public static float targetScroll, shownScroll, smoothAcc, lastStep, maxScroll;
        // Null when the picture is missing (logged by the loader); the row is drawn without it.
        public static GameImage buttonImageA, buttonImageB;

        // A picture that cannot be made is logged and left out: a failure here would otherwise
        // make the class unusable for the rest of the run (every conversation with it).
        static TextBox()
        {
            string prefix = GameTexts.List319[GameController.DisplayScale];
            buttonImageA = LoadButton(prefix + ButtonNameA);
            buttonImageB = LoadButton(prefix + ButtonNameB);
        }

        static GameImage LoadButton(string name)
        {
            try
            {
                return GameImage.Load(name);
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                Game.Net.DebugLog.LogException(failure);
                return null;
            }
        }

        public void Init(int ownerValue, int value1, int value2, int value3, bool withSoftKeys)
        {
            lines = new ObjectList();
            text = "";
            lineHeight = FontHeight() + 3 * UiComponent.Unit;
            this.ownerValue = ownerValue;
            this.value1 = value1;
            this.value2 = value2;
            this.value3 = value3;
            this.withSoftKeys = withSoftKeys;
            LayoutInMenu();
            Reset();
            changed = true;
            dragMoved = true;
        }

        // A conversation: new lines, nothing unsent, the line height of Init, laid out in the menu.
        public void Init(string title, int id, SoftCommand centerCommand, SoftCommand rightCommand, bool inputEnabled)
        {
            lines = new ObjectList();
            text = "";
            unsentText = "";
            lineHeight = FontHeight() + 3 * UiComponent.Unit;
            this.title = title;
            this.id = id;
            this.centerCommand = centerCommand;
            this.rightCommand = rightCommand;
            this.inputEnabled = inputEnabled;
            changed = true;
            LayoutInMenu();
        }

        public void InitLines(int ownerValue, int value1)
        {
            lines = new ObjectList();
            text = "";
            lineHeight = 30 * UiComponent.Unit;
            this.ownerValue = ownerValue;
            this.value1 = value1;
            withSoftKeys = false;
            if (actionsA == null)
                actionsA = new ObjectList();
            if (actionsB == null)
                actionsB = new ObjectList();
            LayoutInMenu();
            Reset();
            changed = true;
            dragMoved = true;
        }

        static int FontHeight()
        {
            UiFont font = GameController.Font11;
            return font != null ? font.LineHeight() : 0;
        }

        public void LayoutInMenu()
        {
            int u = UiComponent.Unit;
            int reserve = 40 * u + UiComponent.LayoutValueA + (withSoftKeys ? OptionDialog.PanelHeight : 0);
            height = ListMenu.GetInstance().height - reserve;
            if (u == 1)
                height -= UiComponent.LayoutValueA;
            height += extraHeight;
        }

        // Without the font (before the controller made it) the text is one line.
        public void SetText(string text)
        {
            UiFont font = GameController.Font11;
            ObjectList wrapped;
            if (font != null)
                wrapped = font.WrapText(text, (GameController.ScreenWidth / 3) * 2);
            else
            {
                wrapped = new ObjectList();
                wrapped.Add(text);
            }
            for (int i = 0; i < wrapped.Count(); i++)
            {
                lines.Add(wrapped.Get(i));
                while (lines.Count() > MaxLines)
                    lines.RemoveAt(0);
            }
            if (IsShown)
                UpdateExtent();
        }

        public void SetFormattedText(string first, string second)
        {
            changed = true;
            SetText(first + Separator + second);
        }

        int LineCount { get { return lines == null ? 0 : lines.Count(); } }

        // The box the option dialog or the conversation screen shows: it owns the scroll bar.
        bool IsShown
        {
            get { return (OptionDialog.Instance != null && OptionDialog.Instance.ShownTextBox == this) || ConversationScreen.IsShownEntry(this); }
        }

        // The view follows the end when it was there before the newest line came. Only the shown
        // box sets the scroll bar's range (a conversation made while another is shown leaves it).
        public void UpdateExtent()
        {
            int n = Math.Max(1, LineCount);
            extent = n * lineHeight - height;
            maxScroll = Math.Max(0, (n + 2) * lineHeight - height);
            if (maxScroll - lineHeight < 0 || maxScroll - lineHeight == targetScroll)
                targetScroll = maxScroll;
            if (IsShown)
                ScrollBar.GetInstance().SetRange(height, (n + 2) * lineHeight, (int)targetScroll);
        }

        public void Reset()
        {
            LayoutInMenu();
            shownScroll = targetScroll = 0;
            UpdateExtent();
            targetScroll = shownScroll;
        }

        bool ValidRow(int row) { return row >= 0 && row < LineCount; }

        // ---- Paint ------------------------------------------------------------------------------

        public void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            int w = GameController.ScreenWidth;
            if (extent > 0)
                ScrollBar.GetInstance().Paint(surface, w - 20, 0);
            surface.SetClip(0, 0, w, height);
            surface.Translate(0, -(int)shownScroll);
            int first = lineHeight > 0 ? Math.Max(0, (int)(shownScroll / lineHeight)) : 0;
            int end = Math.Min(LineCount, first + (lineHeight > 0 ? height / lineHeight : 0) + 2);
            UiFont font11 = GameController.Font11;
            if (actionsA != null)
            {
                if (!dragMoved && ValidRow(selected))
                {
                    surface.SetColor(0xB6FFDE);
                    surface.FillRect(10 * s, selected * lineHeight, w - 20 * s, lineHeight);
                }
                for (int i = first; i < end; i++)
                {
                    int middle = i * lineHeight + lineHeight / 2;
                    font11.DrawString(surface, (string)lines.Get(i), 22 * s, middle - font11.LineHeight() / 2, TextAlign.Left);
                    surface.SetColor(0x6DCDC3);
                    surface.FillRect(10 * s, i * lineHeight, w - 20 * s, 1);
                    if (buttonImageA != null)
                        surface.DrawImage(buttonImageA, w - 110, middle, DrawSurface.HCenter | DrawSurface.VCenter);
                    if (buttonImageB != null)
                        surface.DrawImage(buttonImageB, w - 50, middle, DrawSurface.HCenter | DrawSurface.VCenter);
                }
            }
            else
            {
                // The log's lines are drawn in the label font (kind 16, the last of the
                // controller's fonts in the order they are made: kinds 0 to 11, 15, 16), placed
                // by the title font's height as the rows are measured by it.
                UiFont label = GameController.Font16;
                if (label != null)
                    for (int i = first; i < end; i++)
                        label.DrawString(surface, (string)lines.Get(i), 22 * s, 5 * s + i * lineHeight + lineHeight / 2 - font11.LineHeight() / 2, TextAlign.Left);
            }
            GameController.BeginScreenDraw(surface);
        }

        // ---- Input step ---------------------------------------------------------------------------

        int Top { get { return 40 * UiComponent.Unit + GameController.NoticeBarHeight; } }

        public void HandleInput()
        {
            int s = UiComponent.Unit;
            int top = Top;
            int listWidth = ListMenu.GetInstance().width;
            frame++;
            if (GameController.PointerPressed && GameController.HitTest(8, top, listWidth, height))
            {
                lastPointerY = GameController.PressY;
                GameController.PointerPressed = false;
                dragStart = shownScroll;
                pressed = true;
                pressFrame = frame;
            }
            if (pressed)
                FollowTouch(s, top, listWidth);
            Glide();
            Ease();
            ScrollBar.GetInstance().Update((int)shownScroll, (int)targetScroll, (int)velocity);
        }

        void FollowTouch(int s, int top, int listWidth)
        {
            int dy = lastPointerY - GameController.PointerY;
            lastPointerY = GameController.PointerY;
            long held = frame - pressFrame;
            if (GameController.PointerHeld)
            {
                if (frame % 2 == 0)
                {
                    sampleY = GameController.PointerY;
                    sampleFrame = frame;
                }
                velocity = 0;
                if (lineHeight > 0)
                {
                    int row = (int)((targetScroll + GameController.PointerY - top) / lineHeight);
                    if (ValidRow(row))
                        selected = row;
                }
                if (Math.Abs(GameController.PointerY - GameController.PressY) >= 10 * s)
                    dragMoved = true;
                else if (held >= 4 && held <= 7)
                    dragMoved = false;
                targetScroll = dragStart + dy;
                if (targetScroll < 0 || targetScroll > maxScroll)
                    targetScroll = dragStart + dy / 2;
                dragStart = shownScroll = targetScroll;
            }
            // A tap consumes the release event; the release still ends the press.
            bool released = GameController.PointerReleased;
            if (released && GameController.HitTest(8, top, listWidth, height))
                Release(s, top);
            if (released)
                pressed = false;
        }

        void Release(int s, int top)
        {
            int w = GameController.ScreenWidth;
            int d = sampleY - GameController.PointerY;
            long dt = frame - sampleFrame;
            if (sampleFrame >= 0 && dt > 0 && Math.Abs(d) > 40 && dt < 10 && targetScroll > 0 && targetScroll < maxScroll)
                velocity = (int)(d / dt) * 10;
            sampleFrame = -1;
            sampleY = -1;
            if (Math.Abs(GameController.PointerY - GameController.PressY) > 5 * s || !ValidRow(selected))
                return;
            if (actionsA != null && GameController.HitTestIfPressed(w - lineHeight / 2 - 110, top, lineHeight, height))
                RunAction(actionsA);
            else if (actionsB != null && GameController.HitTestIfPressed(w - lineHeight / 2 - 50, top, lineHeight, height))
                RunAction(actionsB);
            GameController.PointerReleased = false;
        }

        // A row without its action (the owner gave fewer actions than rows) runs nothing.
        void RunAction(ObjectList actions)
        {
            if (selected >= actions.Count())
                return;
            IUiAction action = actions.Get(selected) as IUiAction;
            if (action != null)
                action.Run();
        }

        void Glide()
        {
            if (velocity != 0)
            {
                if (shownScroll < 0 || shownScroll > maxScroll)
                {
                    velocity -= velocity / 4;
                    shownScroll += velocity / 20;
                    if (velocity / 10 <= 1)
                        velocity = 0;
                }
                if (shownScroll < 0)
                {
                    if (shownScroll < -height / 2)
                    {
                        shownScroll = -height / 2;
                        targetScroll = 0;
                        velocity = 0;
                    }
                }
                else if (shownScroll > maxScroll)
                {
                    if (shownScroll > maxScroll + height / 2)
                    {
                        shownScroll = maxScroll + height / 2;
                        targetScroll = maxScroll;
                        velocity = 0;
                    }
                }
                else
                    shownScroll += velocity / 10;
                targetScroll = shownScroll;
                velocity -= velocity / 10;
            }
            else if (shownScroll < 0)
                targetScroll = 0;
            else if (shownScroll > maxScroll)
                targetScroll = maxScroll;
        }

        void Ease()
        {
            if (shownScroll == targetScroll)
                return;
            int step = ((int)(targetScroll - shownScroll)) * 4;
            lastStep = step;
            int accumulator = (int)smoothAcc + step;
            shownScroll += accumulator >> 4;
            smoothAcc = accumulator & 15;
        }
    }
}
