using System;
using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // A screen (or dialog, or overlay) that writes each call the controller makes of it to the
    // shared trace, and fails its update or paint on request.
    public class RecordingScreen : ScreenBase
    {
        public static List<string> Trace = new List<string>();

        public readonly string Name;
        public bool FailUpdate;
        public bool FailPaint;
        // When 0 or more, the paint also draws a panel of this style through the controller's
        // painter.
        public int PanelStyle = -1;

        public RecordingScreen(string name) { Name = name; }

        public override void Update()
        {
            Trace.Add(Name + ".Update");
            if (FailUpdate)
                throw new InvalidOperationException(Name + " update fails");
        }

        public override void Paint(DrawSurface surface)
        {
            Trace.Add(Name + ".Paint");
            if (FailPaint)
                throw new InvalidOperationException(Name + " paint fails");
            if (PanelStyle >= 0)
            {
                GameController.Painter.DrawPanel(surface, 0, 0, 200, 120, 0, 0, PanelStyle, -1);
                Trace.Add(Name + ".Paint panel " + PanelStyle);
            }
        }

        public override void ProcessInput() { Trace.Add(Name + ".ProcessInput"); }
        public override void KeyPressed(int code)
        {
            Trace.Add(Name + ".KeyPressed " + code);
            MirelEngine.Debug.Log("[host] key " + code + " to " + Name);
        }
        public override void OnCommand(int id) { Trace.Add(Name + ".OnCommand " + id); }
        public override void OnListenerCommand(int id, int option) { Trace.Add(Name + ".OnListenerCommand " + id + " " + option); }
        public override void OnLayoutChanged() { Trace.Add(Name + ".OnLayoutChanged"); }
        public override void ResetView() { }
    }

    // An action that writes its run to the trace.
    public class RecordingAction : IUiAction
    {
        readonly string name;

        public RecordingAction(string name) { this.name = name; }

        public void Run() { RecordingScreen.Trace.Add(name + ".Run"); }
    }
}
