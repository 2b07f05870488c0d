using Game.Foundation;

namespace Game.UI
{
    // Stand-in of the guide overlay: while it is active and bound to the current screen it
    // takes the soft keys from the base input step. The UI issue replaces it.
    public class TutorialGuide : UiComponent
    {
        public bool Active;
        // Steps shown so far, over all guides.
        public static int StepCount;

        public TutorialGuide() { }

        // A guide showing one step of a lesson.
        public TutorialGuide(int lesson, int step) { StandInLog.Call("TutorialGuide " + lesson + " " + step); }
        // The screen the guide is bound to.
        public UiComponent Owner;

        public override void ProcessInput() { StandInLog.Call("TutorialGuide.ProcessInput"); }
        public override void Paint(DrawSurface surface) { StandInLog.Call("TutorialGuide.Paint"); }
    }
}
