using Game.Foundation;

namespace Game.Screens
{
    // The map screen's ways into the conversation screen: its messages command and the ring
    // menu's conversation with the selected character.
    public partial class GameScreen
    {
        // The conversation screen, returning to the current screen.
        public void OpenMessages()
        {
            ConversationScreen.GetInstance().Open(GameController.CurrentScreen);
        }

        // The conversation with the selected character (made when there is none), returning to
        // this screen; nothing without a selection.
        public void OpenConversationWithSelected()
        {
            GameCharacter selected = selectedObject;
            if (selected == null)
                return;
            ConversationScreen screen = ConversationScreen.GetInstance();
            screen.OpenConversation(selected.id, selected.name);
            screen.Open(this);
        }
    }
}
