using System.Collections.Generic;
using System.Reflection;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The prize wheel on the host level's controller: a new wheel over a recording screen, the
    // local player (id LocalId) and another figure (id OtherId) on the map, the requests the
    // wheel's builder sends recorded. Outcomes enter as -64 bodies through the dispatcher. Each
    // case puts back what it changed.
    public static class WheelProbe
    {
        public const int LocalId = 7001;
        public const int OtherId = 7002;

        static RecordingTransport transport;
        static GameCharacter savedPlayer;
        static ScreenBase savedScreen;
        static ScreenBase previous;
        static GameCharacter other;

        static FieldInfo RequestsInstance()
        {
            return typeof(GameRequests).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static);
        }

        static SpinWheelScreen Begin()
        {
            savedPlayer = GameSettings.Player;
            savedScreen = GameController.CurrentScreen;
            transport = new RecordingTransport();
            RequestsInstance().SetValue(null, new GameRequests(transport));
            GameController.FloatingTexts.Clear();
            GameController.ActiveDialog = null;
            UiComponent.MiddleKeyState = 0;
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = LocalId;
            GameSettings.Player.SetBalance(100);
            GameSettings.Player.SetExperience(50);
            other = new GameCharacter();
            other.id = OtherId;
            other.x = 300;
            other.y = 200;
            World.objects.Add(other);
            SpinWheelScreen.ResetForTests();
            previous = new RecordingScreen("map");
            SpinWheelScreen.Show(previous, 9);
            return SpinWheelScreen.GetInstance();
        }

        static void End()
        {
            RequestsInstance().SetValue(null, null);
            World.objects.Remove(other);
            GameSettings.Player = savedPlayer;
            GameController.CurrentScreen = savedScreen;
            GameController.FloatingTexts.Clear();
            GameController.HideMessageBox();
            UiComponent.MiddleKeyState = 0;
            SpinWheelScreen.ResetForTests();
        }

        static void Frame(SpinWheelScreen wheel, bool keyHeld)
        {
            UiComponent.MiddleKeyState = keyHeld ? UiComponent.KeyDown : (byte)0;
            wheel.Update();
            wheel.ProcessInput();
        }

        static string Command(SpinWheelScreen wheel)
        {
            for (int i = 0; i < 3; i++)
                if (wheel.MiddleCommand == wheel.commands[i])
                    return "command " + i;
            return "command none";
        }

        static string Character(GameCharacter c)
        {
            return "balance " + c.GetBalance() + " experience " + c.experience + " third " + c.counters[2];
        }

        static string Floating()
        {
            StringBuilder text = new StringBuilder("floating");
            for (int i = 0; i < GameController.FloatingTexts.Count(); i++)
            {
                FloatingText f = (FloatingText)GameController.FloatingTexts.Get(i);
                text.Append(" [").Append(f.text).Append(" at ").Append(f.x).Append(',').Append(f.y).Append(" delay ").Append(f.delay).Append(']');
            }
            return text.ToString();
        }

        // The power after each frame with the middle key held (1) or not (0), then the sends
        // and the request flag after the spin command.
        public static string[] Power(int[] held)
        {
            SpinWheelScreen wheel = Begin();
            try
            {
                List<string> lines = new List<string>();
                StringBuilder powers = new StringBuilder("power");
                foreach (int h in held)
                {
                    Frame(wheel, h != 0);
                    powers.Append(' ').Append(wheel.power);
                }
                lines.Add(powers.ToString());
                UiComponent.MiddleKeyState = 0;
                wheel.OnListenerCommand(0, 0);
                lines.Add("requested " + wheel.spinRequested + " sent [" + string.Join(" ", transport.Sent.ToArray()) + "]" +
                          (GameController.ActiveDialog != null ? " box shown" : " no box"));
                return lines.ToArray();
            }
            finally
            {
                End();
            }
        }

        // Charges for `frames` frames, spins, hands the body to the dispatcher as the answer and
        // runs the wheel until it has stopped and shown every reward (the reveal clock moved on
        // by `elapsed` tenths per step), then closes it when `close`.
        public static string[] Spin(int frames, sbyte[] answer, int[] elapsed, bool close, bool closeTwice)
        {
            SpinWheelScreen wheel = Begin();
            try
            {
                List<string> lines = new List<string>();
                for (int i = 0; i < frames; i++)
                    Frame(wheel, true);
                UiComponent.MiddleKeyState = 0;
                wheel.OnListenerCommand(0, 0);
                lines.Add("sent [" + string.Join(" ", transport.Sent.ToArray()) + "] chosen " + wheel.chosenPower + (GameController.ActiveDialog != null ? " box shown" : " no box"));
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)-64, answer));
                lines.Add("speed " + wheel.speed + " spinning " + wheel.spinning + " " + Command(wheel) + " rewards " + wheel.rewards.Count() +
                          (GameController.ActiveDialog != null ? " box shown" : " no box"));
                // The speeds frame by frame until the wheel stands.
                StringBuilder speeds = new StringBuilder("speeds");
                int guard = 0;
                while (wheel.speed > 0 && guard++ < 2000)
                {
                    Frame(wheel, false);
                    speeds.Append(' ').Append(wheel.speed);
                }
                lines.Add(speeds.ToString());
                lines.Add("stopped at " + wheel.wheelAngle + " slot boundary " + ((wheel.wheelAngle / 20) % wheel.slotStep == 0) +
                          " showing " + wheel.showingRewards + " " + Command(wheel));
                long start = wheel.revealStart;
                foreach (int e in elapsed)
                {
                    wheel.revealStart = start - e;
                    Frame(wheel, false);
                    Frame(wheel, false);
                    lines.Add("after " + e + " revealed " + wheel.revealed[0] + " " + wheel.revealed[1] + " " + wheel.revealed[2] + " " + Command(wheel));
                }
                if (close)
                {
                    wheel.HandleCommand(wheel.MiddleCommand);
                    lines.Add("closed: current " + (GameController.CurrentScreen == previous ? "previous" : "other") + " " + Character(GameSettings.Player) + " " + Command(wheel));
                    lines.Add(Floating());
                    if (closeTwice)
                    {
                        SpinWheelScreen.Show(previous, 9);
                        wheel.OnListenerCommand(2, 2);
                        lines.Add("closed again: " + Character(GameSettings.Player));
                    }
                }
                return lines.ToArray();
            }
            finally
            {
                End();
            }
        }

        // Another player's outcome: the wheel's state and the figure's after it.
        public static string[] OtherPlayer(sbyte[] answer)
        {
            SpinWheelScreen wheel = Begin();
            try
            {
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)-64, answer));
                return new string[] {
                    "wheel speed " + wheel.speed + " spinning " + wheel.spinning + " rewards " + wheel.rewards.Count() + " " + Command(wheel),
                    "figure " + Character(other), "player " + Character(GameSettings.Player), Floating() };
            }
            finally
            {
                End();
            }
        }
    }
}
