using Game.Foundation;
using Game.Net;
using MirelEngine;

namespace Game.Screens
{
    // The base of every full screen of the game. It fixes the screen protocol: the virtual
    // operations the controller calls on the current screen every frame, on keys and on touches
    // (UiComponent's nine, then the ten below, in this order), paints the chrome common to all
    // screens (soft keys, the connection or traffic line, the top-bar buttons) and makes a screen
    // current. Exactly one screen is current (GameController.CurrentScreen); there is no stack.
    // Every concrete screen has one instance for the run (its class's GetInstance). The statics
    // are the screens' shared layout values and chrome pictures, for the whole run: the painters'
    // Relayout writes the bar and button sizes whenever the screen size changes, their class
    // initialisation installs the chat button's sheet. Main thread only.
    public partial class ScreenBase : UiComponent
    {
        // Drawn at the status position while the transport is not connected.
        public const string OfflineText = "Not connected";

        // Height of the header row below the 25-pixel top band; the controller sets it to the
        // kind-0 font's line height + 6 at start.
        public static int headerHeight = 20;
        // The login screen's background picture, loaded by that screen.
        public static GameImage formImage;
        // The chat top-bar button (72 x 77 frames at scale 2, 36 x 38 at scale 1).
        public static SpriteSheet iconSheet;
        // Messages that arrived while the conversation screen was not current: the top bar's
        // menu button, which opens that screen, is drawn with its badge frame over it while this
        // is above 0 (the top-bar buttons read it).
        public static int unreadCount;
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
        // The plain background colour of the screens and its mode; PickBackgroundColour takes the
        // colour from the map and sets the mode to -1.
        public static Color BackgroundColour;
        public static int BackgroundMode;

        // Set while the controller's drag scroller moves the content (SetDragging).
        public bool dragging;
        // The last offset given by SetScrollOffset; 0 at construction.
        public int scrollOffset;

        // The y of the areas' footer line.
        public static int GetFooterTop()
        {
            return GameController.ScreenHeight - topReserve - 17 * UiComponent.Unit;
        }

        // ---- The protocol (after UiComponent's nine) ----------------------------------------

        // The screen's per-frame step, before its input step; the base does nothing. Not
        // abstract, nor is the class: the game makes no plain ScreenBase, tests use one as a
        // neutral screen.
        public virtual void Update() { }
        // The screen's content; its Paint draws it and then calls ScreenBase.Paint.
        public virtual void PaintContent(DrawSurface surface) { }
        // The controller resets the two-finger zoom state.
        public virtual void ResetView() { }

        // Makes this screen current; nothing is called on the screen it replaces.
        public virtual void Show()
        {
            GameController.CurrentScreen = this;
        }

        public virtual void SetDragging(bool dragging)
        {
            this.dragging = dragging;
        }

        // The screen's data is asked for again; the base does nothing.
        public virtual void Refresh() { }
        // The strip menu's close corner was tapped; the base does nothing.
        public virtual void OnCloseButton() { }
        // For screens that raise the on-screen keyboard; the base does nothing.
        public virtual void DismissKeyboard() { }
        // Opens the screen's main menu; the base does nothing.
        public virtual void OpenMenu() { }

        public virtual void SetScrollOffset(int offset, bool byDrag)
        {
            scrollOffset = offset;
        }

        // The chrome over the content: the soft-key bar unless a dialog, panel or the chat is
        // up, the offline line (or, on the text input screen, the traffic), the top-bar buttons.
        public override void Paint(DrawSurface surface)
        {
            if (GameController.ActiveDialog == null && GameController.OverlayPanel == null && !ChatInputPanel.IsOpen)
                base.Paint(surface);
            else
                GameController.BeginFullScreenDraw(surface);
            UiFont font = GameController.Font2;
            NetTransport transport = NetTransport.GetInstance();
            if (font != null)
            {
                if (!transport.IsConnected())
                    font.DrawString(surface, OfflineText, GameController.StatusTextX, GameController.StatusTextY, GameController.StatusTextAnchor);
                else if (GameController.IsCurrent(ServerSelectScreen.Instance))
                    font.DrawString(surface, transport.TrafficText, GameController.StatusTextX, GameController.StatusTextY, GameController.StatusTextAnchor);
            }
            GameController.Painter.DrawScreenFrame(surface);
        }
    }
}
