using System.IO;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The shared pictures the controller loads for the classes that draw them, each into that
    // class's static: so far the weather's particle sheet (the other classes' pictures come with
    // them).
    public partial class GameController
    {
        // The resource name of the weather sheet (two frames: drifting left, drifting right).
        public const string WeatherSheetName = "WeatherParticles";

        public static void LoadSharedImages()
        {
            int unit = UiComponent.Unit;
            AssetCache.GetOrLoad(GameTexts.Text76);
            try
            {
                if (EffectBurst.ParticleSheet == null)
                    EffectBurst.ParticleSheet = SpriteSheet.Load(WeatherSheetName, 7 * unit, 4 * unit);
            }
            catch (FileNotFoundException failure)
            {
                // Without the sheet, drifting weather draws nothing; the game goes on.
                Debug.LogError("The shared picture " + WeatherSheetName + " is missing: " + failure.Message);
            }
            finally
            {
                AssetCache.Release();
            }
        }
    }
}
