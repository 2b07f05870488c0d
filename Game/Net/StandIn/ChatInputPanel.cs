namespace Game.Net
{
    // Stand-in of the chat input panel: the open flag a loss clears. Its issue replaces it.
    public static class ChatInputPanel
    {
        public static byte OpenFlag;
    }
}
