using Game.Foundation;

namespace Game.Screens
{
    // The confirm of the three-field form (current value, new value, the new value again): the
    // map screen's check (GameScreen.CheckInputForm) shows what is wrong and sends nothing; a
    // form that passes sends -62 with the current and the new value, shows the wait, and the
    // form's panel closes.
    public class ValueChangeSubmitAction : CommandAction
    {
        public readonly TextField[] fields;

        public ValueChangeSubmitAction(TextField[] fields)
        {
            this.fields = fields;
        }

        public override void Run()
        {
            if (!GameScreen.CheckInputForm(fields))
                return;
            GameScreen.Games.SendCmdM62(fields[0].GetText(), fields[1].GetText());
            GameController.ShowLoading();
            GameController.OverlayPanel = null;
        }
    }
}
