namespace Game.Screens
{
    // The fixed texts of the login form and the server list (the text catalogue has no entries
    // for them yet).
    public static class LoginTexts
    {
        public const string Login = "Log in";
        public const string Code = "Code";
        public const string NameLabel = "Name";
        public const string PasswordLabel = "Password";
        public const string LabelSeparator = ":";
        public const string Remember = "Remember me";
        public const string CodePrompt = "Enter your code";
        public const string Connecting = "Connecting...";
        public const string CodeSending = "Sending the code...";
        public const string ConfirmSend = "Send this code to the server?";
        public const string Yes = "Yes";
        public const string No = "No";
        public const string SendCancelled = "The code was not sent.";
        public const string SaveQuestion = "Save the login settings?";
        public const string QuitQuestion = "Quit to choose the game's variant again?";
        public const string ResetDone = "Done: ";
        public const string Reset = "Reset the game's data";
        public const string Account = "Account";
        public const string AccountSeparator = ": ";
        public const string CodeMenu = "Enter a code";
        public const string Notice = "Notices";
        public const string ServerListTitle = "Servers";
        public const string ServerListFailed = "The server list cannot be downloaded. The built-in list is shown.";
        public const string LoggingIn = "Logging in...";
        // Links of the slide-in menu: the first followed by the provider code; the second by the
        // provider code, the separator and the provider text.
        public const string HelpLink = "https://help.example.invalid/?p=";
        public const string SupportLink = "https://support.example.invalid/?p=";
        public const string SupportLinkSeparator = "&a=";
    }
}
