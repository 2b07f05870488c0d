using Game.Areas;
using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The tile triggers and the map's action classes on the host level's controller. Requests go
    // through the map screen's builders over the shared transport, which the test connects to the
    // game-server peer; after every case the separator frame (BuilderProbe.SeparatorCommand)
    // marks its end. The map is a floor of 10 x 8 cells (map id as the case gives it); the cell
    // (4, 3) carries the case's code and the trigger runs for the point (101, 79) inside it. The
    // player has id 7 and stands at (100, 100) facing right (0) in game mode 9; the exit
    // position is (-1, -1) until a trigger saves one.
    public static class TileTriggerProbe
    {
        public const int Column = 4, Row = 3;
        public const int PointX = Column * 24 + 5, PointY = Row * 24 + 7;

        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        static void Reset(int mapId, int code)
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.pendingMap = -1;
            GameScreen.pendingArea = -1;
            GameScreen.pendingSet = 0;
            GameScreen.pendingKind = 0;
            GameScreen.mapNumber = 0;
            GameScreen.lastTriggerMap = -1;
            GameSettings.GameMode = 9;
            GameController.PlayerGroup = 0;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.SetPosition(100, 100);
            player.facing = 0;
            GameSettings.Player = player;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.MessageBox.text = "";
            GameController.ActiveDialog = null;
            if (GameController.World == null)
                GameController.World = new World();
            World.mapId = mapId;
            World.mapWidth = 10;
            World.mapHeight = 8;
            World.tileCodes = new sbyte[10 * 8];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = 80;
            World.tileCodes[Row * 10 + Column] = (sbyte)code;
            World.savedX = -1;
            World.savedY = -1;
            World.lastRequestCode = -1;
            World.skyImage = null;
            World.autoSelectBlocked = true;
            ArrivalVehicle.busy = 0;
            ArrivalVehicle.mode = 0;
            ArrivalVehicle.stopPoint = new SlotEntry(48, 150);
            GameDataCache.mapPlaces = null;
            PanelScreen.Instance = null;
        }

        static void Restore()
        {
            GameDataCache.mapPlaces = null;
            World.skyImage = null;
            World.tileCodes = null;
            World.mapId = -1;
            ArrivalVehicle.busy = 0;
            MapCamera.freeScroll = false;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            ControllerProbe.Reset();
        }

        // "no box", or "box '<text>'" while the message box is the open dialog ("(waiting)" for
        // the game's waiting text, "(sent)" / "(not sent)" for the text message's outcome).
        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            string text = box.text == GameTexts.WaitingText ? "(waiting)"
                          : box.text == GameTexts.SmsSentText ? "(sent)"
                          : box.text == GameTexts.SmsFailedText ? "(not sent)"
                          : "'" + box.text + "'";
            return "box " + text;
        }

        static MapPlace Place(string description, int requestId, string link, params int[] points)
        {
            MapPlace place = new MapPlace();
            place.name = description;
            place.description = description;
            place.requestId = requestId;
            place.link = link;
            place.smsNumber = "555";
            place.smsText = "hello";
            for (int i = 0; i + 2 < points.Length; i += 3)
                place.points.Add(new SlotEntry(points[i], points[i + 1], points[i + 2]));
            return place;
        }

        // One case by its name (arguments as listed at each), then the separator: what the case
        // reports, or "raised <member>" when the trigger reaches an operation still to come.
        public static string Run(string name, int[] a)
        {
            string result = BuilderProbe.ReportThenSeparate(() => RunCase(name, a));
            Restore();
            return result;
        }

        static string Trigger(int x, int y)
        {
            bool handled = GameController.World.HandleTileTrigger(x, y);
            return (handled ? "ran" : "none") + (World.autoSelectBlocked ? " blocked" : "");
        }

        static string RunCase(string name, int[] a)
        {
            switch (name)
            {
                // The state every case starts from, once before the cases: what the reset itself
                // sends after an earlier test (the game's mode change when it leaves the login
                // form) arrives before the first case's separator.
                case "Settle":
                    Reset(1, 80);
                    return "settled";
                // mapId, code, game mode, player group, sky (0/1)
                case "Trigger":
                {
                    Reset(a[0], a[1]);
                    GameSettings.GameMode = a[2];
                    GameController.PlayerGroup = a[3];
                    if (a[4] != 0)
                        World.skyImage = GameImage.Create(4, 4);
                    int top = GameController.TopOffset, width = GameController.ScreenWidth, height = GameController.FullHeight;
                    string ran = Trigger(PointX, PointY);
                    string result = ran + " | " + Box() + " | request " + World.lastRequestCode + " exit " + World.savedX + "," + World.savedY + " map " +
                           GameScreen.lastTriggerMap + " | vehicle " + ArrivalVehicle.busy + " " + ArrivalVehicle.mode + " | sub " + GameScreen.pendingMap +
                           " facility " + GameScreen.pendingArea + " | current " + GameController.CurrentScreen.GetType().Name +
                           (PanelScreen.Instance != null ? " frames " + PanelScreen.Instance.frameCount + " hall " + OverlayScreen.IsActive : "");
                    // The panel screen took the whole view and set the hall mode: back to the
                    // map presentation for the next case.
                    OverlayScreen.IsActive = false;
                    GameController.TopOffset = top;
                    GameController.ApplyScreenSize(width, height);
                    if (GameController.Painter != null)
                        GameController.Painter.LoadScreenImages();
                    return result;
                }
                // x, y: a floor map of 10 x 8 with a door (0) at (4, 3), triggered at the point
                case "Outside":
                {
                    Reset(3, 0);
                    return Trigger(a[0], a[1]);
                }
                // code: the cell has the code but no grid is loaded
                case "NoGrid":
                {
                    Reset(3, a[0]);
                    World.tileCodes = null;
                    return Trigger(PointX, PointY);
                }
                // mapId, map number of the place's point, its column, row: code 83 at (4, 3)
                case "Place":
                {
                    Reset(a[0], 83);
                    GameDataCache.mapPlaces = new ObjectList();
                    GameDataCache.mapPlaces.Add(Place("Mill", 5, "", a[2], a[3], a[1]));
                    string ran = Trigger(PointX, PointY);
                    return ran + " | " + Box();
                }
                // the first matching point of the places in order wins; a point of another map or
                // cell before it does not
                case "PlaceOrder":
                {
                    Reset(2, 83);
                    GameDataCache.mapPlaces = new ObjectList();
                    GameDataCache.mapPlaces.Add(Place("Pond", 1, "", Column, Row, 2, Column + 1, Row, 3));
                    GameDataCache.mapPlaces.Add(Place("Well", 2, "", 0, 0, 3, Column, Row, 3));
                    GameDataCache.mapPlaces.Add(Place("Barn", 3, "", Column, Row, 3));
                    return Trigger(PointX, PointY) + " | " + Box();
                }
                // code 83 without a place list: nothing, although the trigger ran
                case "NoPlaces":
                {
                    Reset(2, 83);
                    return Trigger(PointX, PointY) + " | " + Box();
                }
                // request id, link (0 none, 1 empty, 2 a web address, 3 not a web address: refused);
                // then the confirm of the place's box (its left command) is picked. A web address
                // is only opened when the place has no request id: no case here hands one to the
                // desktop.
                case "PlaceConfirm":
                {
                    Reset(2, 83);
                    string[] links = { null, "", "https://example.invalid/mill", "file:///etc/passwd" };
                    GameDataCache.mapPlaces = new ObjectList();
                    GameDataCache.mapPlaces.Add(Place("Mill", a[0], links[a[1]], Column, Row, 3));
                    Trigger(PointX, PointY);
                    SoftCommand left = GameController.MessageBox.LeftCommand;
                    string kind = left != null && left.Action != null ? left.Action.GetType().Name : "none";
                    if (a[0] == -1 && a[1] == 2)
                        throw new ArgumentException("a web address would open on the desktop");
                    GameController.MessageBox.text = "";
                    left.Execute();
                    return kind + " | " + Box();
                }
                // the back command of the place's box
                case "PlaceBack":
                {
                    Reset(2, 83);
                    GameDataCache.mapPlaces = new ObjectList();
                    GameDataCache.mapPlaces.Add(Place("Mill", 5, "https://example.invalid/mill", Column, Row, 3));
                    Trigger(PointX, PointY);
                    SoftCommand right = GameController.MessageBox.RightCommand;
                    string kind = right != null && right.Action != null ? right.Action.GetType().Name : "none";
                    right.Execute();
                    return kind + " | " + Box();
                }
                // mapId, code (9, 12, 17): the notice, then its confirm
                case "LeaveNotice":
                {
                    Reset(a[0], a[1]);
                    string ran = Trigger(PointX, PointY);
                    string box = Box();
                    SoftCommand left = GameController.MessageBox.LeftCommand;
                    string kind = left != null && left.Action != null ? left.Action.GetType().Name : "none";
                    left.Execute();
                    return ran + " | " + box + " | " + kind + " | " + Box();
                }
            }
            throw new ArgumentException("no case " + name);
        }

        public static string NoticeText() { return World.TileNoticeText; }
    }
}
