using Game.Foundation;

namespace Game.Screens
{
    // The option dialog the network, the painters and the areas name: compared with the current
    // screen and laid out again after a size change; the areas open it for themselves (which
    // shows the conversations over that screen, as the corner menu button does), its text box
    // and panel height let a shown text box keep room for the soft keys. Its small sheet (20 x 20
    // frames at scale 2, 10 x 10 at scale 1) is loaded by the painters' LoadSharedImages and
    // dropped by ReleaseSharedImages. Main thread only.
    public class OptionDialog : ScreenBase
    {
        // Null until GetInstance.
        public static OptionDialog Instance;
        public static SpriteSheet SmallSheet;
        // The option list's pending object; a loss clears it.
        public static object PendingObject;
        // The height of the dialog's panel, which a text box with soft keys gives up.
        public static int PanelHeight;
        // The text box the dialog shows (null: none).
        public TextBox ShownTextBox;

        public static OptionDialog GetInstance()
        {
            if (Instance == null)
                Instance = new OptionDialog();
            return Instance;
        }

        // Nothing of the dialog depends on the screen size.
        public void Relayout() { }

        // Opens the dialog over a screen (an area's options): the conversations over it.
        public virtual void OpenFor(ScreenBase screen)
        {
            ConversationScreen.GetInstance().Open(screen);
        }

        // The dialog's action, run by the strip menu's second soft button (the shown tab's close
        // mark): the shown conversation closes, and the system tab leaves the conversations.
        // Nothing while no conversation screen exists.
        public virtual void RunAction()
        {
            ConversationScreen conversations = ConversationScreen.Instance;
            if (conversations != null)
                conversations.CloseCurrentConversation();
        }
    }
}
