using System.Diagnostics;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour with a stand-in for the login form: at its 10th update it starts the
    // connection, at its 11th it handles the server's messages until the player record has come
    // (at most 20 s) and opens the prize wheel, logging where its middle soft key is. The scripted
    // touch holds that key; once the spin request is out, the update that sent it handles the
    // server's messages until the wheel turns (at most 20 s), so that the spin starts in a known
    // frame. It logs the spin, the stop, the reveals, and takes the screenshots
    // "wheel-turning-1.png" and "-2.png" (20 and 40 updates into the spin), "wheel-stopped.png"
    // (2 updates after the stop) and "wheel-revealed.png" (25 updates after the last reveal,
    // when its sparks are gone).
    public class PlayerWheelBehaviour : ScriptHost
    {
        public const int PlayerId = 4242;

        SpinWheelScreen wheel;
        int spunAt = -1, stoppedAt = -1, revealedAt = -1, quitAt = -1;
        bool pressLogged;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Ruth";
                Debug.Log("[wheel] starting the connection");
                GameController.StartConnection();
            }
            if (updateCount == 11)
                OpenTheWheel();
            if (wheel == null)
                return;
            if (!pressLogged && UiComponent.MiddleKeyState == UiComponent.KeyDown)
            {
                pressLogged = true;
                Debug.Log("[wheel] middle key pressed at update " + updateCount);
            }
            if (spunAt < 0 && wheel.spinRequested && wheel.chosenPower > 0)
                WaitForTheSpin();
            if (spunAt >= 0 && (updateCount == spunAt + 20 || updateCount == spunAt + 40))
                Shot("wheel-turning-" + (updateCount == spunAt + 20 ? 1 : 2) + ".png");
            if (stoppedAt < 0 && wheel.showingRewards)
            {
                stoppedAt = updateCount;
                Debug.Log("[wheel] stopped at update " + updateCount + ": angle " + wheel.wheelAngle + " centre " + wheel.centre.X + " " +
                          (wheel.centre.Y + GameController.TopOffset) + " radius " + wheel.radius);
            }
            if (stoppedAt >= 0 && updateCount == stoppedAt + 2)
                Shot("wheel-stopped.png");
            if (revealedAt < 0 && wheel.showingRewards && wheel.revealed[0] && wheel.revealed[1] && wheel.revealed[2])
            {
                revealedAt = updateCount;
                Debug.Log("[wheel] revealed at update " + updateCount + ": close command " + (wheel.MiddleCommand == wheel.commands[2]));
            }
            if (revealedAt >= 0 && updateCount == revealedAt + 25)
            {
                Debug.Log("[wheel] close command " + (wheel.MiddleCommand == wheel.commands[2]));
                Shot("wheel-revealed.png");
                quitAt = updateCount + 3;
            }
            if (quitAt >= 0 && updateCount == quitAt)
                Application.Quit();
        }

        void Shot(string name)
        {
            Application.CaptureScreenshot(name);
            Debug.Log("[wheel] shot " + name + " at update " + updateCount + " speed " + wheel.speed);
        }

        void OpenTheWheel()
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while ((GameSettings.Player == null || GameSettings.Player.id != PlayerId) && waited.ElapsedMilliseconds < 20000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
            SpinWheelScreen.Show(GameController.CurrentScreen, 7);
            wheel = SpinWheelScreen.GetInstance();
            SlotEntry middle = GameController.SlotEntries[1];
            Debug.Log("[wheel] open at update " + updateCount + ": player " + (GameSettings.Player == null ? -1 : GameSettings.Player.id) + " middle key " +
                      middle.X + " " + (middle.Y + GameController.TopOffset) + " " + ScreenBase.softButtonWidth + " " + UiComponent.CommandBarHeight);
        }

        void WaitForTheSpin()
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while (!wheel.spinning && waited.ElapsedMilliseconds < 20000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
            spunAt = updateCount;
            Debug.Log("[wheel] spinning at update " + updateCount + ": power " + wheel.chosenPower + " speed " + wheel.speed + " rewards " + wheel.rewards.Count() +
                      " box " + (GameController.ActiveDialog != null ? "shown" : "hidden"));
        }
    }
}
