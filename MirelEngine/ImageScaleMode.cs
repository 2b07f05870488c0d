namespace MirelEngine
{
    // How GUI.DrawTexture fits an image into its rect.
    public enum ImageScaleMode
    {
        // The whole image, stretched to the rect.
        StretchToFill = 0,
        // The rect filled, the image's aspect kept: what sticks out is cut off.
        ScaleAndCrop = 1,
        // The whole image, its aspect kept, centred in the rect.
        ScaleToFit = 2,
    }
}
