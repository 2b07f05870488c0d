namespace Game.Foundation
{
    // Base of the game's overlay panels: while open the panel is the controller's OverlayPanel,
    // which gives it input and paints it above the screen. Its input and paint steps run only
    // while no modal dialog is shown.
    public class OverlayPanel : UiComponent
    {
        public void Show() { GameController.OverlayPanel = this; }
        public void Hide() { GameController.OverlayPanel = null; }

        public override void ProcessInput()
        {
            if (GameController.ActiveDialog == null)
                base.ProcessInput();
        }

        public override void Paint(DrawSurface surface)
        {
            if (GameController.ActiveDialog == null)
                base.Paint(surface);
        }

        // Slot 13: the controller's screen-size step calls it on the open panel.
        public virtual void OnRelayout() { }
    }
}
