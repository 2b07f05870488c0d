using Game.Foundation;

namespace Game.Screens
{
    // The confirm of the three-field form (current value, new value, the new value again). The
    // checks run in order and the last one that matches decides: an empty field (its index), the
    // two new values differ (3), the new value is the filled current one (4). A failed check shows its
    // error and sends nothing; else -62 with the current and the new value, the wait, and the
    // form's panel closes.
    public class ValueChangeSubmitAction : CommandAction
    {
        public readonly TextField[] fields;

        public ValueChangeSubmitAction(TextField[] fields)
        {
            this.fields = fields;
        }

        // -1 when the form may go out.
        public int Validate()
        {
            int code = -1;
            for (int i = 0; i < 3; i++)
                if (fields[i].GetText() == "")
                    code = i;
            if (fields[1].GetText() != fields[2].GetText())
                code = 3;
            // Only a filled current value: an empty form names its last empty field (2).
            if (fields[0].GetText() != "" && fields[0].GetText() == fields[1].GetText())
                code = 4;
            return code;
        }

        public override void Run()
        {
            int code = Validate();
            if (code != -1)
            {
                GameController.ShowMessage(ActionTexts.FormErrors[code]);
                return;
            }
            GameScreen.Games.SendCmdM62(fields[0].GetText(), fields[1].GetText());
            GameController.ShowLoading();
            GameController.OverlayPanel = null;
        }
    }
}
