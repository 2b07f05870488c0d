using Game.Foundation;

namespace Game.UI
{
    // Stand-in of the game's drawing interface: the operations the foundation calls. The UI
    // issue replaces it with the whole interface.
    public interface IUiPainter
    {
        // Operation 3: the soft-key bar with the three commands.
        void DrawCommandButtons(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right);
        // Operation 5: after a screen-size change.
        void ApplyScaleMetrics();
        // Operation 12.
        void Relayout();
        // Operation 13: 0, 1 or 2 for the soft key under the pointer, another value for none.
        int HitTestCommandButtons(SoftCommand left, SoftCommand middle, SoftCommand right);
        // Operation 38: records which soft key the pointer pressed.
        void TrackCommandButtonPress(SoftCommand left, SoftCommand middle, SoftCommand right);
        // Operation 39: updates the soft-key bar, every frame.
        void HandleHudButtons();
    }
}
