using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection. The peer answers
    // the login and the data synchronisation, sets game mode 9 and answers the map request with
    // its map entry (50); the game's own handling enters the map and shows the map screen. Once
    // the screen is current with both of the entry's characters (ids 8 and 9) on the map, it
    // logs "[q] entered map M at update N"; SettleFrames later it logs "[q] shown camera X Y
    // top T unit U player X Y first X Y second X Y", captures "question-0.png" and asks the peer
    // for its question (request 121). When the question's box is up it logs "[q] question at
    // update N left X Y right X Y button W H top T" and captures "question-1.png" a few updates
    // later; when the box has closed it logs "[q] closed at update N" and quits.
    public class PlayerQuestionBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const sbyte QuestionRequest = 121;
        public const int FirstId = 8, SecondId = 9;

        int enteredAt = -1, askedAt = -1, questionAt = -1, closedAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            GameCharacter first = World.FindCharacterById(FirstId), second = World.FindCharacterById(SecondId);
            if (enteredAt < 0 && updateCount > 10 && GameController.IsCurrent(GameScreen.Instance) && first != null && second != null)
            {
                enteredAt = updateCount;
                Debug.Log("[q] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && askedAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                askedAt = updateCount;
                MapCamera camera = MapCamera.GetInstance();
                GameCharacter player = GameSettings.Player;
                Debug.Log("[q] shown camera " + (int)camera.x + " " + (int)camera.y + " top " + GameController.TopOffset + " unit " + UiComponent.Unit +
                          " player " + player.x + " " + player.y + " first " + first.x + " " + first.y + " second " + second.x + " " + second.y);
                Application.CaptureScreenshot("question-0.png");
                NetTransport.GetInstance().Send(new NetMessage(QuestionRequest));
            }
            MessageBox box = GameController.MessageBox;
            bool boxUp = box != null && GameController.ActiveDialog == box && box.LeftCommand != null;
            if (askedAt >= 0 && questionAt < 0 && boxUp)
            {
                questionAt = updateCount;
                Debug.Log("[q] question at update " + updateCount + " left " + box.LeftCommand.OptionA + " " + box.LeftCommand.OptionB + " right " +
                          box.RightCommand.OptionA + " " + box.RightCommand.OptionB + " button " + ScreenBase.softButtonWidth + " " +
                          UiComponent.CommandBarHeight + " top " + GameController.TopOffset + " text '" + box.text + "'");
            }
            if (questionAt >= 0 && updateCount == questionAt + 5)
                Application.CaptureScreenshot("question-1.png");
            if (questionAt >= 0 && closedAt < 0 && updateCount > questionAt + 5 && !boxUp)
            {
                closedAt = updateCount;
                Debug.Log("[q] closed at update " + updateCount);
            }
            if (closedAt >= 0 && updateCount == closedAt + 10)
                Application.Quit();
        }
    }
}
