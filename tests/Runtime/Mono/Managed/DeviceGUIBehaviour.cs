using MirelEngine;

namespace MirelTests
{
    // An OnGUI script of the GUI scene (tools/databuilder/GUISceneDataBuilder.h): skinned
    // controls with text in the built-in skin and font over the level's GUI textures, the same on
    // every frame, so that the frame can be compared across devices.
    public class DeviceGUIBehaviour : MonoBehaviour
    {
        // Screen pixels from the top left.
        public static readonly Rect boxRect = new Rect(24, 24, 260, 96);
        public static readonly Rect labelRect = new Rect(24, 140, 280, 40);
        public static readonly Rect buttonRect = new Rect(24, 200, 160, 48);

        void OnGUI()
        {
            GUI.Box(boxRect, "One frame, two devices");
            GUI.Label(labelRect, "Fixed function or programs");
            GUI.Button(buttonRect, "Compare");
        }
    }
}
