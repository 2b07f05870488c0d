using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The ring menu's members as the map calls them, until the ring menu exists: an open flag the
    // test sets, and every other call recorded with its arguments ("Open 3 2", "Anchor 40 60", ...).
    public sealed class RingMenuDouble : IRingMenuMembers
    {
        public bool open;
        public readonly List<string> calls = new List<string>();
        public SpriteSheet sheet;
        public ObjectList lastCommands;

        public static RingMenuDouble Install()
        {
            RingMenuDouble ring = new RingMenuDouble();
            RadialMenuScreen.Members = ring;
            return ring;
        }

        public bool IsOpen() { return open; }

        public ObjectList lastTargets;
        public MapObject pin;

        public void Open(ObjectList commands, ObjectList targets)
        {
            lastCommands = commands;
            lastTargets = targets;
            calls.Add("Open " + (commands == null ? -1 : commands.Count()) + " " + (targets == null ? -1 : targets.Count()));
            open = true;
        }

        public void OpenPlayerActions(object target)
        {
            calls.Add("OpenPlayerActions " + (target == null ? "null" : target.GetType().Name));
            open = true;
        }

        public void Anchor(int x, int y) { calls.Add("Anchor " + x + " " + y); }

        public void Pin(MapObject pin)
        {
            this.pin = pin;
            calls.Add("Pin " + pin.x + " " + pin.y);
        }

        public SpriteSheet IconSheet() { return sheet; }
    }

    // A font of kind 6 that records each DrawString as "text <text> at x y a<alignment>" into
    // the list given, drawing nothing.
    public sealed class LabelFont : UiFont
    {
        public readonly List<string> calls;

        public LabelFont(List<string> calls) : base(6) { this.calls = calls; }

        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            calls.Add("text " + text + " at " + x + " " + y + " a" + (int)anchor);
        }
    }
}
