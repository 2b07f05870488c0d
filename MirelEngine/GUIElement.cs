namespace MirelEngine
{
    // Base of the flat screen-space components that a camera's GUI layer draws and hit-tests.
    public class GUIElement : Behaviour
    {
    }
}
