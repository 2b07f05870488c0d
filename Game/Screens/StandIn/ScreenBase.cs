using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the base of the game's screens: the operations the controller calls after
    // the UiComponent slots. The screens issue replaces it.
    public partial class ScreenBase : UiComponent
    {
        // Font 0's height + 6, published by the controller at start.
        public static int LineLayoutValue;
        public static int OpenCount;

        // Slot 13, every frame.
        public virtual void Update() { StandInLog.Call(GetType().Name + ".Update"); }
        // Slot 14.
        public virtual void DrawStep(DrawSurface surface) { StandInLog.Call(GetType().Name + ".DrawStep"); }
        // Slot 15: the game screen resets the map camera here.
        public virtual void ResetCamera() { StandInLog.Call(GetType().Name + ".ResetCamera"); }

        // Slot 16: makes this the current screen.
        public virtual void Show()
        {
            StandInLog.Call(GetType().Name + ".Show");
            GameController.CurrentScreen = this;
        }

        // Slot 17.
        public virtual void SetDragging(bool dragging) { StandInLog.Call(GetType().Name + ".SetDragging"); }
        // Slot 22.
        public virtual void OnSelect(int index, bool confirmed) { StandInLog.Call(GetType().Name + ".OnSelect"); }
    }
}
