namespace Game.Net
{
    // The texts the network layer shows or composes, by role. Their wording is the network
    // layer's own until the text catalogue gives each role an entry of its own.
    public static class NetTexts
    {
        public const string ConnectFailed = "The game server cannot be reached.";
        public const string ConnectFailedAgain = "The game server still cannot be reached. Please try again later.";
        public const string RetryLabel = "Retry";
        public const string ConnectionLost = "The connection to the game server was lost.";
        public const string OpenLinkLabel = "Open";
        public const string LaterLabel = "Later";
        public const string ReloadLabel = "Reload";
        public const string SmsSent = "Your order was sent.";
        public const string SmsFailedStart = "The message could not be sent: ";
        public const string Separator = " / ";
        public const string SmsSeparator = " ";
        public const string KeySeparator = "-";
        // The -17 login request's client text.
        public const string ClientText = "mirel-game";
        // The controller's composed text of the login: this, the provider id, the separator, the agent.
        public const string ChannelStart = "Channel ";
        public const string ChannelSeparator = " / ";
        // The -64 wheel's slot labels.
        public const string WheelOpen = "[";
        public const string WheelClose = "]";
        public const string WheelAny = "any";
        public const string WheelUnit = "items";
        // The wheel's spin command, its command while turning, and the units of its experience
        // and third-counter rewards (the coins use GameTexts.FirstUnit).
        public const string WheelSpinLabel = "Spin";
        public const string WheelTurningLabel = "...";
        public const string WheelExperienceUnit = " XP";
        public const string WheelThirdUnit = " stars";
        // The 34 profile's parts.
        public const string ProfileName = "Name";
        public const string ProfileValueA = "Points";
        public const string ProfileB = "Wins";
        public const string ProfileC = "Losses";
        public const string ProfileD = "Games";
        public const string ProfileE = "Rank";
        public const string ProfileSeparator = ": ";
        public const string ProfileLineSeparator = "\n";
        // The -54 log line's separator.
        public const string SmsPromptSeparator = " | ";
        // The diagnostic trail's entries of a loss.
        public const string TrailLost = "[lost]";
        public const string TrailQueued = "[lost, later frame, resumed offline ";
        public const string TrailShown = "[lost, shown, resumed offline ";
        public const string TrailEnd = "]";
        public const string TrailAction = "[lost action]";
        // The main map screen's offer to go over to the alternative map (-69), and the
        // keyboard's placeholder of a rename on the alternative map (-75).
        public const string EnterAltMapPrompt = "The other map is open. Go there now?";
        public const string RenamePlaceholder = "New name";
    }
}
