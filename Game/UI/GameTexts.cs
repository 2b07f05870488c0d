namespace Game.UI
{
    // The game's text catalogue. Its tables come with the catalogue; what the fonts and the
    // resource packs ask of it is declared here.
    public static class GameTexts
    {
        // The resource folder prefix of the current asset set (GameController.ResourceSet),
        // joined directly in front of a pack or file name.
        public static string GetAssetPrefix()
        {
            throw new System.NotImplementedException("GameTexts.GetAssetPrefix: the text catalogue is not built yet");
        }
    }
}
