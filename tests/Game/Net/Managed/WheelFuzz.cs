using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // Fuzz target of the prize wheel's outcome (mirel-managed-fuzz WheelFuzz): the input's first
    // byte chooses the power of the spin and whose outcome it is (even: the local player's, odd:
    // a figure's on the map, both with the id the body starts with); the rest is the -64 body,
    // read by the dispatcher (which drops a body that fails, as for every message). The wheel
    // then turns until it stands, shows its rewards and is closed. Neither may raise; the wheel
    // keeps at most three rewards, stops within 2000 frames on a slot boundary and offers its
    // close command once its rewards are shown.
    public static class WheelFuzz
    {
        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            int first = input[0] & 0xFF;
            sbyte[] body = new sbyte[input.Length - 1];
            Buffer.BlockCopy(input, 1, body, 0, body.Length);
            int id = body.Length >= 4 ? ((body[0] & 0xFF) << 24) | ((body[1] & 0xFF) << 16) | ((body[2] & 0xFF) << 8) | (body[3] & 0xFF) : 0;
            GameCharacter savedPlayer = GameSettings.Player;
            GameCharacter figure = new GameCharacter();
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = first % 2 == 0 ? id : id ^ 1;
            figure.id = first % 2 == 0 ? id ^ 1 : id;
            World.objects.Add(figure);
            try
            {
                SpinWheelScreen.ResetForTests();
                SpinWheelScreen wheel = SpinWheelScreen.GetInstance();
                wheel.chosenPower = 90 + first % 181;
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage((sbyte)-64, body));
                if (wheel.rewards.Count() > SpinWheelScreen.RewardCount)
                    throw new Exception("The wheel keeps " + wheel.rewards.Count() + " rewards");
                int frames = 0;
                bool turned = wheel.spinning;
                while ((wheel.speed > 0 || wheel.spinning) && frames++ < 2000)
                    wheel.Update();
                if (wheel.speed > 0)
                    throw new Exception("The wheel still turns at " + wheel.speed + " after 2000 frames");
                if (turned && (wheel.wheelAngle / 20) % wheel.slotStep != 0)
                    throw new Exception("The wheel stopped at " + wheel.wheelAngle + ", off a slot boundary");
                wheel.revealStart -= 1000;
                wheel.Update();
                wheel.Update();
                if (turned && wheel.MiddleCommand != wheel.commands[2])
                    throw new Exception("No close command once " + wheel.rewards.Count() + " rewards are shown");
                wheel.OnListenerCommand(2, 2);
                return frames + wheel.rewards.Count();
            }
            finally
            {
                World.objects.Remove(figure);
                GameSettings.Player = savedPlayer;
                GameController.FloatingTexts.Clear();
                SpinWheelScreen.ResetForTests();
            }
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                // Local, power 150: coins, experience and the third counter.
                new sbyte[] { 60, 0, 0, 0, 5, 0, 0, 3, 2, 0, 0, 0, 25, 3, 0, 0, 0, 40, 4, 0, 0, 0, 3 },
                // Another player's: an item of any count and coins.
                new sbyte[] { 61, 0, 0, 0, 5, 0, 2, 2, 1, 0, 4, -1, 2, 0, 0, 1, 0 },
                // Local: five rewards, one of an unknown kind.
                new sbyte[] { 0, 0, 0, 0, 9, 0, 0, 5, 7, 2, 0, 0, 0, 1, 2, 0, 0, 0, 2, 3, 0, 0, 0, 3, 1, 0, 1, 3 },
                // Local: no reward.
                new sbyte[] { 100, 0, 0, 0, 1, 0, 0, 0 },
            };
        }
    }
}
