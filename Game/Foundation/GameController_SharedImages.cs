using System.IO;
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
    }
}
