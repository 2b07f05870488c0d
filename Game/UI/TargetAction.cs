using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // What choosing a tapped map object does: it becomes the last tapped object (a character also
    // the selected one), the ring menu is anchored on it; then in area 24 the shared list screen
    // takes command 2, a character with an id above 2000000000 shows the message and asks the
    // server (-61), and any other opens the ring's six player actions.
    public class TargetAction : IUiAction
    {
        public const int ServerIdStart = 2000000000;
        // The message for a character of the server's own ids is the catalogue's waiting text
        // (entry 0: the server answers the request) followed by this suffix.
        public const string ServerCharacterSuffix = " The server answers for this character.";

        // Tests: a request builder over a transport of their own (null: the shared one).
        internal static GameRequests requests;

        public MapWalker target;

        public TargetAction(MapWalker target)
        {
            this.target = target;
        }

        public void Run()
        {
            World.lastTapped = target;
            if (target.kind == 0)
                GameScreen.selectedObject = (GameCharacter)target;
            if (World.lastTapped != null)
            {
                MapCamera camera = MapCamera.GetInstance();
                float s = UiComponent.Unit * UiComponent.Zoom;
                RadialMenuScreen.Members.Anchor((int)(target.x * s - camera.x), (int)(target.y * s - camera.y));
            }
            if (World.mapId == 24)
            {
                FarmScreen.GetInstance().OnCommand(2);
                return;
            }
            GameCharacter selected = GameScreen.selectedObject;
            if (selected != null && selected.id > ServerIdStart)
            {
                GameController.ShowMessage(GameTexts.WaitingText + ServerCharacterSuffix);
                (requests ?? GameRequests.GetInstance()).SendCmdM61(selected.id);
                return;
            }
            RadialMenuScreen.Members.OpenPlayerActions(target);
        }
    }
}
