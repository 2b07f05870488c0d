using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // Root of everything the game shows as a screen, dialog, menu or overlay. The controller
    // drives a component through these virtual operations; each carries three soft-key
    // commands. The class-wide values are the layout values painters and layout code exchange,
    // the map zoom among them. Main thread only.
    public class UiComponent
    {
        // A soft key the painter recorded as pressed.
        public const byte KeyDown = 4;

        public SoftCommand LeftCommand;
        public SoftCommand MiddleCommand;
        public SoftCommand RightCommand;
        // Reserved for subclasses.
        public int reserved;

        // Layout unit: 2 at display scale 2, else 1; multiplies most pixel constants.
        public static int Unit;
        // Zoom of the map view; only the controller changes it.
        public static float Zoom;
        public static int TopMargin;
        // 72 under UiPainter2x, 30 under UiPainter1x (set by the painter's constructor).
        public static int CommandBarHeight;
        public static int LayoutValueA;
        public static int LayoutValueB;
        public static sbyte FontHeight3;
        public static sbyte FontHeight1;
        public static sbyte FontHeight0;
        public static sbyte FontHeight5;
        public static sbyte FontHeight8;
        // KeyDown while the painter holds that key as pressed; reset after each release.
        public static byte LeftKeyState;
        public static byte MiddleKeyState;
        public static byte RightKeyState;

        // Runs when the class is first used, after the host has chosen its display scale.
        static UiComponent()
        {
            Zoom = 1.0f;
            Unit = ScriptHost.DisplayScale == 2 ? 2 : 1;
            Debug.Log("UI unit " + Unit);
        }

        public UiComponent() { }

        // Slot 4: the action, else the listener with both ids, else this component's OnCommand.
        public virtual void HandleCommand(SoftCommand command)
        {
            if (command == null)
                return;
            if (command.Action != null)
                command.Action.Run();
            else if (command.Listener != null)
                command.Listener.OnListenerCommand(command.Id, command.Id2);
            else
                OnCommand(command.Id);
        }

        // Slot 5, the base input step: the painter tracks a press on the soft keys and updates
        // its bar; a release over the key that was pressed runs that key's command.
        public virtual void ProcessInput()
        {
            IUiPainter painter = GameController.Painter;
            bool guided = GuideHoldsInput();
            if (GameController.PointerPressed && !guided)
                painter.TrackCommandButtonPress(LeftCommand, MiddleCommand, RightCommand);
            if (!guided)
                painter.HandleHudButtons();
            if (GameController.PointerReleased)
            {
                int released = painter.HitTestCommandButtons(LeftCommand, MiddleCommand, RightCommand);
                if (released == 0 && LeftKeyState == KeyDown)
                    ExecuteCommand(LeftCommand);
                else if (released == 1 && MiddleKeyState == KeyDown)
                    ExecuteCommand(MiddleCommand);
                else if (released == 2 && RightKeyState == KeyDown)
                    ExecuteCommand(RightCommand);
                ResetKeyStates();
            }
        }

        // Slot 6: the controller calls it on the current screen when the notice bar's height
        // changes.
        public virtual void OnLayoutChanged() { }
        // Slot 7.
        public virtual void Hook() { }
        // Slot 8: the id of a command without action or listener.
        public virtual void OnCommand(int id) { }
        // Slot 9: called on a command's listener.
        public virtual void OnListenerCommand(int id, int option) { }
        // Slot 10: a menu item (from 1).
        public virtual void OnMenuItem(int index) { }

        // Slot 11: full-screen set-up, then the painter draws the soft-key bar.
        public virtual void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            GameController.Painter.DrawCommandButtons(surface, LeftCommand, MiddleCommand, RightCommand);
        }

        // Slot 12.
        public virtual void KeyPressed(int code) { }

        // Clears the pointer flags, hides the message box, dispatches the command, plays effect
        // 7 and resets the key states; null does nothing.
        public void ExecuteCommand(SoftCommand command)
        {
            if (command == null)
                return;
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
            GameController.HideMessageBox();
            HandleCommand(command);
            PlayCommandSound();
            ResetKeyStates();
        }

        // Every executed command sounds effect 7.
        static void PlayCommandSound()
        {
            SoundBank.PlayEffect(7);
        }

        static void ResetKeyStates()
        {
            LeftKeyState = 0;
            MiddleKeyState = 0;
            RightKeyState = 0;
        }

        // A running guide that is active and bound to the current screen takes the soft keys.
        protected static bool GuideHoldsInput()
        {
            TutorialGuide guide = GameController.Guide as TutorialGuide;
            return guide != null && TutorialGuide.Active && TutorialGuide.Owner != null && TutorialGuide.Owner == GameController.CurrentScreen;
        }
    }
}
