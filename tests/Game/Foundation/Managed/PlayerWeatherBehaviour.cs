using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour logging in and watching the weather the server sends: at its 10th
    // update it starts the connection (as the login form's command will). Once a burst runs it
    // takes a screenshot, then asks the server for the end of the weather (request 120 of the
    // test's own); while the burst ends it takes screenshots as its particles leave, and one
    // after it has unregistered, then quits. Each step is one "[weather] " line with the
    // particles left; the screenshots are "weather-<n>.png" in the documents folder.
    public class PlayerWeatherBehaviour : ScriptHost
    {
        public const sbyte EndRequest = 120;

        EffectBurst burst;
        int startedAt = -1;
        int endingAt = -1;
        int goneAt = -1;
        int shots;
        int lastShotParticles = -1;
        bool quitting;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Wren";
                Debug.Log("[weather] starting the connection");
                GameController.StartConnection();
            }
            if (quitting)
                return;
            if (burst == null && GameController.Effects.Count() > 0)
            {
                burst = (EffectBurst)GameController.Effects.Get(0);
                startedAt = updateCount;
                Debug.Log("[weather] burst of kind " + burst.Kind + " with " + burst.Count + " particles");
            }
            if (burst == null)
                return;
            if (updateCount == startedAt + 5)
                Shoot();
            if (updateCount == startedAt + 6)
            {
                Debug.Log("[weather] asking for the end");
                NetTransport.GetInstance().Send(new NetMessage(EndRequest));
            }
            bool registered = GameController.Effects.Count() > 0 && GameController.Effects.Get(0) == burst;
            if (endingAt < 0 && burst.Ending)
            {
                endingAt = updateCount;
                Debug.Log("[weather] ending with " + burst.Count + " particles");
                Shoot();
            }
            else if (endingAt >= 0 && registered && lastShotParticles - burst.Count >= 100)
                Shoot();
            if (endingAt >= 0 && !registered && goneAt < 0)
            {
                goneAt = updateCount;
                Debug.Log("[weather] unregistered after " + (goneAt - endingAt) + " updates");
            }
            if (goneAt >= 0 && updateCount == goneAt + 2)
                Shoot();
            if (goneAt >= 0 && updateCount == goneAt + 5)
            {
                quitting = true;
                Application.Quit();
            }
        }

        void Shoot()
        {
            int particles = GameController.Effects.Count() > 0 && GameController.Effects.Get(0) == burst ? burst.Count : 0;
            string name = "weather-" + shots + ".png";
            shots++;
            lastShotParticles = particles;
            Application.CaptureScreenshot(name);
            Debug.Log("[weather] shot " + name + " with " + particles + " particles");
        }
    }
}
