using System;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // One row of the shop screen (the -23 reply): the text drawn, the text a plain purchase (-91) carries, what
    // choosing the row does and its kind (ShopTexts.StoreKind marks store products).
    public class ShopOffer
    {
        public string label;
        public string requestKey;
        public string code;
        public string kind;

        // A row of the -23 reply: its first text is the label, its second the code, its third
        // the kind. The reply carries nothing else for the row, so a plain purchase names the
        // row by its code.
        public static ShopOffer FromRow(TextRow row)
        {
            ShopOffer entry = new ShopOffer();
            entry.label = row.first ?? "";
            entry.code = row.second ?? "";
            entry.kind = row.third ?? "";
            entry.requestKey = entry.code;
            return entry;
        }
    }

    // The amount of an exchange row from the number keyboard: 75 with the amount and 1 for the
    // first row, 0 for the second. An empty text does nothing; a text that is not a decimal
    // integer is logged and nothing is sent.
    public class ShopAmountCallback : ITextEntryListener
    {
        readonly ShopScreen screen;

        public ShopAmountCallback(ShopScreen screen)
        {
            this.screen = screen;
        }

        public void OnTextEntered(string text)
        {
            if (string.IsNullOrEmpty(text))
                return;
            int amount;
            try
            {
                amount = int.Parse(text, System.Globalization.NumberStyles.AllowLeadingSign, System.Globalization.CultureInfo.InvariantCulture);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
                return;
            }
            GameController.HideMessageBox();
            ItemRequests.GetInstance().SendCmd75(amount, screen.Selected == 0 ? 1 : 0);
            GameController.ShowLoading();
        }
    }

    // Confirmed link question: the address goes to the system's opener (http and https only).
    public class ShopLinkAction : IUiAction
    {
        public readonly string link;

        public ShopLinkAction(string link)
        {
            this.link = link;
        }

        public void Run()
        {
            GameSettings.OpenUrl(link);
        }
    }

    // The account form's confirm, and the end of either field's keyboard: lays the shop out
    // again and submits the two texts.
    public class ShopFormSubmitAction : IUiAction
    {
        readonly ShopScreen screen;
        readonly string formKey;
        readonly TextField first, second;

        public ShopFormSubmitAction(ShopScreen screen, string formKey, TextField first, TextField second)
        {
            this.screen = screen;
            this.formKey = formKey;
            this.first = first;
            this.second = second;
        }

        public void Run()
        {
            screen.Layout();
            screen.SubmitAccount(formKey, first.Text, second.Text);
        }
    }

    // The account form closed without a submit: the shop is laid out again, the dialog and the
    // keyboard are gone.
    public class ShopFormCloseAction : IUiAction
    {
        readonly ShopScreen screen;

        public ShopFormCloseAction(ShopScreen screen)
        {
            this.screen = screen;
        }

        public void Run()
        {
            screen.Layout();
            GameController.ActiveDialog = null;
            TextField.CloseKeyboard();
        }
    }
}
