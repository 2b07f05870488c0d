namespace MirelEngine
{
    // Access modes the user grants (bits; several may be asked for at once).
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2,
    }
}
