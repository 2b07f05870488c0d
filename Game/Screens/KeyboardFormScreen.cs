using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The geometry of a form dialog with three input fields: the framed box, its three fields
    // and the point of its button, all written by the painter's LayoutFormDialog for the current
    // screen size. The dialog that shows the form holds one and lays it out after a size change.
    public class KeyboardFormScreen
    {
        public int x, y, width, height;
        public readonly TextField[] fields = { new TextField("", null, null), new TextField("", null, null), new TextField("", null, null) };
        public int buttonX, buttonY;

        public void Relayout()
        {
            GameController.Painter.LayoutFormDialog(this);
        }
    }
}
