using System.IO;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The weather's particle sheet among the controller's shared pictures (LoadSharedImages).
    public partial class GameController
    {
        // The resource name of the weather sheet (two frames: drifting left, drifting right).
        public const string WeatherSheetName = "WeatherParticles";

        static void LoadWeatherSheet()
        {
            int unit = UiComponent.Unit;
            try
            {
                if (EffectBurst.ParticleSheet == null)
                    EffectBurst.ParticleSheet = SpriteSheet.Load(WeatherSheetName, 7 * unit, 4 * unit);
            }
            catch (FileNotFoundException failure)
            {
                Debug.LogError("The shared picture " + WeatherSheetName + " is missing: " + failure.Message);
            }
        }

        // The prize wheel's slot picture, cover, frame, centre pointer and power marker, and its
        // particle sheet (11 x 11 units a frame).
        static void LoadWheelPictures()
        {
            int unit = UiComponent.Unit;
            SpinWheelScreen.slotImage = SharedPicture(SpinWheelScreen.SlotName);
            SpinWheelScreen.coverImage = SharedPicture(SpinWheelScreen.CoverName);
            SpinWheelScreen.frameImage = SharedPicture(SpinWheelScreen.FrameName);
            SpinWheelScreen.pointerImage = SharedPicture(SpinWheelScreen.PointerName);
            SpinWheelScreen.markerImage = SharedPicture(SpinWheelScreen.MarkerName);
            SpinWheelScreen.particleSheet = SpriteSheet.Load(SpinWheelScreen.ParticleSheetName, 11 * unit, 11 * unit);
        }
    }
}
