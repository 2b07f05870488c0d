using Game.Foundation;

namespace Game.Screens
{
    // An offered text of an exchange list (-78, -49 in text mode): -78 with the list, the kind
    // and the text's index; the box closes.
    public class ExchangeOptionAction : CommandAction
    {
        public readonly int listId;
        public readonly int kind;
        public readonly int index;

        public ExchangeOptionAction(int listId, int kind, int index)
        {
            this.listId = listId;
            this.kind = kind;
            this.index = index;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM78(listId, kind, index);
            GameController.HideMessageBox();
        }
    }
}
