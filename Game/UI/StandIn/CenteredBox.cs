namespace Game.UI
{
    // Stand-in for the UI's layout box: seven signed bytes, in declaration order. The UI issue
    // replaces it with the class itself.
    public class CenteredBox
    {
        public sbyte s0, s1, s2, s3, s4, s5, s6;
    }
}
