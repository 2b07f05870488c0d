using Game.Foundation;

namespace Game.Screens
{
    // The confirmed choice of an exchange record: -78 with the list, the kind and the index.
    public class ExchangeConfirmAction : CommandAction
    {
        public readonly int listId;
        public readonly int kind;
        public readonly int index;

        public ExchangeConfirmAction(int listId, int kind, int index)
        {
            this.listId = listId;
            this.kind = kind;
            this.index = index;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM78(listId, kind, index);
        }
    }
}
