using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An offered record of an exchange list (-78, -49 in record mode). A placeholder record is
    // looked up again by its id. Kind 99 is a wheel prize: the box asks and its confirm opens the
    // wheel, never -78. Without a list (-1) the record's buy menu opens; otherwise the box asks
    // with the list's prompt and its confirm sends -78.
    public class ExchangeEntryAction : CommandAction
    {
        public readonly DataTemplate record;
        public readonly string prompt;
        public readonly short recordId;
        public readonly int kind;
        public readonly int listId;
        public readonly int index;

        public ExchangeEntryAction(DataTemplate record, string prompt, short recordId, int kind, int listId, int index)
        {
            this.record = record;
            this.prompt = prompt;
            this.recordId = recordId;
            this.kind = kind;
            this.listId = listId;
            this.index = index;
        }

        public override void Run()
        {
            DataTemplate resolved = record;
            if (ActionRecords.IsPlaceholder(resolved))
                resolved = GameDataCache.GetInstance().GetRecord(recordId);
            // Still not sent by the server: nothing to offer yet.
            if (resolved == null)
                return;
            if (kind == 99)
                GameController.ShowMessageWithAction(ActionTexts.SpinWheelPrompt, new SpinWheelOpenAction(resolved.id));
            else if (listId == -1)
                GameScreen.GetInstance().OpenRecordMenu(resolved.id);
            else
                GameController.ShowMessageWithAction(prompt, new ExchangeConfirmAction(listId, kind, index));
        }
    }
}
