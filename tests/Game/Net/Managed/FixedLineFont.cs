using Game.Screens;

namespace GameTests
{
    // Font 0 for tests without font resources or outside the engine's GUI pass: a line height of
    // 12 pixels, strings 6 pixels a character; nothing is asked of the font's resource.
    public class FixedLineFont : UiFont
    {
        public FixedLineFont() : base(0) { }
        public override int LineHeight() { return 12; }
        public override int MeasureString(string text) { return text.Length * 6; }
    }
}
