using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The map screen's three-field form and its check, the joint action's item, the shop
    // offer's prompt, and the requests the ring menu's entries send about the selected
    // character (-21, 59 with 100 or 101, -22, -68).
    public partial class GameScreen
    {
        public const string FormTitle = "Change value";
        public const string FormConfirmLabel = "Confirm";
        // Per field its label lines (a second line "" keeps it to one line).
        public static readonly string[][] FormFieldLabels =
        {
            new string[] { "Current:", "" }, new string[] { "New:", "" }, new string[] { "Again:", "" },
        };
        public const string RequestText = "Request";
        public const string RequestNameEnd = ":";
        public const string RequestSentSuffix = " sent.";

        // ---- Three-field form --------------------------------------------------------------

        // The current value, the new value and the new value again, each a hidden-text field
        // over the on-screen keyboard's secure mode; the form is the controller's open panel
        // until its confirm sends.
        public void OpenInputForm()
        {
            TextField[] fields = new TextField[3];
            for (int i = 0; i < fields.Length; i++)
            {
                TextField field = new TextField("", GameController.CurrentScreen, new ValueChangeSubmitAction(fields));
                field.SetInputMode(TextField.ModePassword);
                field.ShowInputLine = false;
                field.KeyboardEntry = true;
                fields[i] = field;
            }
            fields[0].SetFocus(true);
            ValueChangeSubmitAction confirm = new ValueChangeSubmitAction(fields);
            SoftCommand command = new SoftCommand(FormConfirmLabel, confirm);
            InputDialog dialog = InputDialog.GetInstance();
            // The confirm corner sends as the confirm command does, and the first field has the
            // focus (the shared dialog may still hold another caller's action and focus).
            dialog.action = confirm;
            dialog.focusIndex = 0;
            dialog.Open(fields, FormTitle, FormFieldLabels, command);
            GameController.OverlayPanel = dialog;
        }

        // The checks run in order and the last one that matches decides: an empty field (its
        // index), the two new values differ (3), the new value is the current one (4, only for
        // a filled current value: an empty form names its last empty field, 2). A failed check
        // shows its error and gives false.
        public static bool CheckInputForm(TextField[] fields)
        {
            int code = FormErrorCode(fields);
            if (code == -1)
                return true;
            GameController.ShowMessage(ActionTexts.FormErrors[code]);
            return false;
        }

        static int FormErrorCode(TextField[] fields)
        {
            int code = -1;
            for (int i = 0; i < 3; i++)
                if (fields[i].GetText() == "")
                    code = i;
            if (fields[1].GetText() != fields[2].GetText())
                code = 3;
            if (fields[0].GetText() != "" && fields[0].GetText() == fields[1].GetText())
                code = 4;
            return code;
        }

        // ---- Joint action ------------------------------------------------------------------

        // The character wears the record of its joint action: its item of that record's kind
        // takes the record, else the record joins its items, which are sorted again. A
        // character without a joint record (-1) keeps its items.
        public void ApplyPairItem(GameCharacter character)
        {
            int id = character.pairExtra;
            if (id < 0)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate record = cache.GetRecord(id);
            CharacterItem worn = record != null ? cache.FindRecordC(record.layer, character.items) : null;
            if (worn != null)
            {
                worn.itemId = (short)id;
                return;
            }
            ItemEntry entry = new ItemEntry();
            entry.itemId = (short)id;
            character.AddItem(entry);
            character.SortItemsByLayer();
        }

        // ---- Shop offer --------------------------------------------------------------------

        // Asks before buying the offer.
        public void ShowPromptMessage(ShopEntry entry)
        {
            GameController.ShowMessageWithAction(ActionTexts.ShopListPrompt, new ShopListBuyAction(entry));
        }

        // ---- Requests about the selected character -----------------------------------------

        // -21 for the character, then the message naming it.
        public void SendRequestToCharacter(GameCharacter character)
        {
            if (character == null)
                return;
            Lists.SendCmdM21(character.id);
            GameController.ShowMessage(RequestText + WordSeparator + character.name + RequestNameEnd + RequestSentSuffix);
        }

        // 59 with the selected character and the code.
        public void SendSelectionCode(int code)
        {
            GameCharacter target = selectedObject;
            if (target != null)
                Lists.SendCmd59(target.id, code);
        }

        public void RingSelectionCode100()
        {
            if (selectedObject != null)
                SendSelectionCode(100);
        }

        // Only for a selected character that is idle.
        public void RingSelectionCode101()
        {
            GameCharacter target = selectedObject;
            if (target != null && target.pairMode == 0)
                Lists.SendCmd59(target.id, 101);
        }

        // The wait with its cancel, then -22 for the selected character.
        public void SendRequestM22()
        {
            GameCharacter target = selectedObject;
            if (target == null)
                return;
            GameController.ShowMessageCancel(RequestText);
            Lists.SendCmdM22(target.id);
        }

        // -68 with mode 0 (an invitation) for the selected character.
        public void InviteSelected()
        {
            GameCharacter target = selectedObject;
            if (target != null)
                Lists.SendCmdM68(0, target.id);
        }
    }
}
