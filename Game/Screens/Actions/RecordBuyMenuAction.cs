using Game.Foundation;

namespace Game.Screens
{
    // A record of the preview list: the screen opens the record's map buy menu.
    public class RecordBuyMenuAction : CommandAction
    {
        public readonly short recordId;

        public RecordBuyMenuAction(short recordId)
        {
            this.recordId = recordId;
        }

        public override void Run()
        {
            GameScreen.GetInstance().OpenRecordMenu(recordId);
        }
    }
}
