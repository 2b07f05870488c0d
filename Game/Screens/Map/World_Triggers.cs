using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The tile triggers: what happens when the player steps on a cell whose code has an effect
    // (a door moves the player to another map, a counter opens a list, a request cell asks the
    // server, a place shows its description). HandleTileTrigger runs for the cell the player is
    // about to enter, from the key moves, every step of a tapped walk and the painters' action
    // button. Requests go through the map screen's builders (GameScreen.Games / Lists), so that
    // they leave in the order the rows below give. Main thread only.
    public partial class World
    {
        // The notice of the cells that lead out to map 9, and the catalogue title of the building
        // counters (78, 93), until the text catalogue has them.
        public const string TileNoticeText = "This way leads out of town. Go?";
        public const string BuildingLabelText = "Buildings";

        // Runs the effect of the cell under the map point (x, y); true when the code has one
        // (for a fishing spot, whether the fishing started). False for points off the map, for a
        // map whose grid is not loaded and for codes without effect: then nothing is sent.
        public bool HandleTileTrigger(int x, int y)
        {
            autoSelectBlocked = false;
            int code = GetTileAt(x, y);
            if (code == -2)
                return false;
            switch (code)
            {
                case -1:
                    EnterPoint();
                    return true;
                case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
                case 11: case 13: case 14: case 15: case 16: case 18:
                    // A door: the server moves the player to the map whose 0-based id is the code.
                    SendPosition();
                    GameScreen.Lists.SendCmd50(code, -1);
                    return true;
                case 9: case 12: case 17:
                    GameController.ShowMessageWithAction(TileNoticeText, new LeaveToMapNineAction());
                    return true;
                case 10: case 19:
                    GameController.HideMessageBox();
                    SendPosition();
                    PanelScreen panel = PanelScreen.GetInstance();
                    panel.Show();
                    panel.frameCount = 0;
                    return true;
                case 20:
                    GameScreen.Games.SendCmdM95(0);
                    GameController.ShowLoading();
                    return true;
                case 21:
                    GameScreenAlt.GetInstance().LeaveRoom();
                    return true;
                case 24:
                    FarmEntrance();
                    return true;
                case 25:
                    FarmFlushPendingVisits();
                    return true;
                case 27: case 56:
                    // The preview counter; 56 is also the code of decoration cells, and acts alike.
                    if (mapId != 18 && mapId != 19 && mapId != 10 && GameSettings.GameMode == 8)
                        GameScreen.GetInstance().OpenPreviewList(GameSettings.Player, 0);
                    return true;
                case 28:
                    FarmOpenStorage();
                    return true;
                case 29:
                    GameController.ShowLoading();
                    GameScreen.Lists.SendCmd60(GameScreen.mapNumber);
                    return true;
                case 52:
                    FarmOpenShop();
                    return true;
                case 53:
                    ScrollListScreen.GetInstance().OpenOwnList(true);
                    return true;
                case 54:
                    return FishingScreen.GetInstance().BeginFishing(x, y);
                case 55:
                    GameController.ShowLoading();
                    GameScreen.Games.SendCmdM23();
                    return true;
                case 57: case 58: case 59:
                    if (code == 57)
                        SendPosition();
                    GameScreen.GetInstance().RequestSubArea(code - 56);
                    return true;
                case 62: case 63: case 64:
                    if (code == 62)
                        SendPosition();
                    GameScreen.GetInstance().RequestSubArea(code - 56);
                    return true;
                case 68: case 69: case 70:
                    GameScreenAlt.GetInstance().OpenDoorPanel(code - 67);
                    return true;
                case 71:
                    GameController.ShowLoading();
                    GameScreen.Games.SendCmdM92(-1);
                    return true;
                case 72: case 73: case 74: case 75: case 76: case 77:
                    Exit(code);
                    return true;
                case 78:
                    GameScreen.GetInstance().OpenCatalogue(BuildingLabelText, 5);
                    return true;
                case 93:
                    GameScreen.GetInstance().OpenCatalogue(BuildingLabelText, 4);
                    return true;
                case 83:
                    (GameController.World ?? this).OpenPlaceDialog(x / 24, y / 24);
                    return true;
                case 84:
                    FarmShowItemMenuByKind(2, 5);
                    return true;
                case 85:
                    FarmShowItemMenuByKind(3, 5);
                    return true;
                case 86:
                    FarmCollectAtTrough(2, x, y);
                    return true;
                case 87:
                    FarmCollectAtTrough(1, x, y);
                    return true;
                case 89:
                    GameScreen.Games.SendCmdM61(mapId == 10 || mapId == 19 ? 1 : mapId == 13 ? 2 : 3);
                    GameController.ShowLoading();
                    return true;
                case 94:
                    GameScreen.Games.SendCmdM61(4);
                    GameController.ShowLoading();
                    return true;
            }
            if (code >= -125 && code <= -3)
            {
                // A request cell of a custom map: the server receives 0 ... 122.
                GameController.ShowLoading();
                lastRequestCode = code;
                GameScreen.Games.SendCmdM95(code + 125);
                return true;
            }
            return false;
        }

        // The map's entry point: on an outdoor map the vehicle takes the player away, indoors the
        // overview is asked for again. The farm releases its pictures first.
        void EnterPoint()
        {
            SendPosition();
            if (mapId == 25)
                FarmOnLeaveFarm();
            if (skyImage != null)
                entrySequence.Start(-1);
            else
                GameScreen.GetInstance().Reload();
        }

        // The exits 72 ... 77 keep the map and the player's place for the way back; exit 74 of a
        // player of group 1 asks the server with a choice instead of the facility request.
        void Exit(int code)
        {
            GameScreen.lastTriggerMap = mapId;
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                savedX = player.x;
                savedY = player.y;
            }
            if (code == 74 && GameController.PlayerGroup == 1)
            {
                GameController.ShowLoading();
                GameScreen.pendingSet = 1;
                GameScreen.pendingKind = 0;
                GameScreen.Games.SendCmdM95(4);
                return;
            }
            GameScreen.GetInstance().RequestFacility(code - 72);
        }

        static void SendPosition()
        {
            GameScreen.GetInstance().SendPlayerPosition();
        }

        // The place under (column, row) of this map (its 1-based number) shows its description
        // with a confirm and a back command; the first matching point of the places in order
        // wins. Nothing without places or a match.
        public void OpenPlaceDialog(int column, int row)
        {
            ObjectList places = GameDataCache.mapPlaces;
            int number = mapId + 1;
            for (int i = 0; places != null && i < places.Count(); i++)
            {
                MapPlace place = places.Get(i) as MapPlace;
                for (int j = 0; place != null && place.points != null && j < place.points.Count(); j++)
                {
                    SlotEntry point = place.points.Get(j) as SlotEntry;
                    if (point == null || point.X != column || point.Y != row || point.Value != number)
                        continue;
                    GameController.MessageBox.ShowWithOptions(place.description, new SoftCommand(GameTexts.ConfirmLabel, new PlaceConfirmAction(place)),
                                                              new SoftCommand(GameTexts.BackLabel, new PlaceCloseAction()));
                    return;
                }
            }
        }
    }
}
