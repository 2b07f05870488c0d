using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour fishing on map 26 over the local game server (the peer answers the
    // login and the data synchronisation, sets game mode 9 and plays the fishing replies). At its
    // 10th update it starts the connection; once mode 9 is set and the data cache is complete it
    // enters map 26 by day through World.LoadMap (standing in for the map-entry message) and
    // makes the map screen current. SettleFrames updates later it places the player at
    // StartColumn of the fishing spot's row, hands it a fishing rod (record RodId of layer 70,
    // standing in for the item data) and logs "[fish] ready tap cell C R code K camera X Y top T
    // unit U". The scripted tap on the spot walks the player there and the spot asks the server
    // (86). Once the fishing screen is current it logs "[fish] allowed at update N pose P facing
    // F pad X Y" and CastDelay updates later chooses the screen's centre command, the cast (82).
    // When the player's line has settled it logs "[fish] settled at update N" and asks the peer
    // for a bite (request BiteRequest); when the bite's prompts are up it logs "[fish] bite at
    // update N prompts P limit L"; once the answers have gone it logs "[fish] answered at update
    // N answers A B", and a few updates later captures "fishing-0.png", logs "[fish] shot unit U
    // float X Y segment X1 Y1 X2 Y2" (window pixels of the float's centre and of the line's first
    // segment) and quits. "[fish] gave up STATE" ends a run that does not get there.
    public class PlayerFishingBehaviour : ScriptHost
    {
        public const int StartColumn = 8;
        public const int SettleFrames = 20;
        public const int CastDelay = 10;
        public const sbyte BiteRequest = 122;
        public const short RodId = 30;

        int enteredAt = -1, readyAt = -1, allowedAt = -1, castAt = -1, settledAt = -1, biteAt = -1, answeredAt = -1, shotAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
                PlayerMapEntry.Connect();
            if (enteredAt < 0 && PlayerMapEntry.CanEnter(updateCount))
                Enter();
            else if (enteredAt >= 0 && readyAt < 0 && updateCount >= enteredAt + SettleFrames)
                Ready();
            else if (readyAt >= 0)
                Follow();
            if (shotAt >= 0 && updateCount >= shotAt + 5)
                Application.Quit();
            if (shotAt < 0 && updateCount == 880)
            {
                FishingScreen screen = FishingScreen.instance;
                Debug.Log("[fish] gave up ready " + readyAt + " allowed " + allowedAt + " cast " + castAt + " settled " + settledAt + " bite " + biteAt +
                          " answered " + answeredAt + " current " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name) +
                          " lines " + GameScreen.fishingLines.Count() + " pose " + GameSettings.Player.state +
                          (screen == null ? "" : " answer index " + screen.answerIndex));
                shotAt = updateCount;
            }
        }

        void Enter()
        {
            enteredAt = updateCount;
            PlayerMapEntry.LeaveLogin();
            GameController.Painter.SelectLabelSet(false);
            PlayerMapEntry.LoadMapByDay(26);
        }

        // The rod: frame 3 and frame 14 on frame regions of 6 and 10 pixels.
        static void GiveRod(GameCharacter player)
        {
            DataTemplate[] kept = GameDataCache.Templates;
            DataTemplate[] records = new DataTemplate[System.Math.Max(kept.Length, RodId + 1)];
            System.Array.Copy(kept, records, kept.Length);
            MapLabel rod = new MapLabel();
            rod.id = RodId;
            rod.layer = FishingLine.RodLayer;
            rod.kind = -1;
            rod.iconIds[3] = 0;
            rod.offsetsX[3] = 4;
            rod.offsetsY[3] = -24;
            rod.iconIds[14] = 1;
            rod.offsetsX[14] = 6;
            rod.offsetsY[14] = -16;
            records[RodId] = rod;
            GameDataCache.Templates = records;
            FrameRegion tip0 = new FrameRegion(), tip1 = new FrameRegion();
            tip0.width = 6;
            tip1.width = 10;
            tip0.imageId = tip1.imageId = -1;
            GameDataCache.Frames = new[] { tip0, tip1 };
            ItemEntry entry = new ItemEntry();
            entry.itemId = RodId;
            player.AddItem(entry);
        }

        void Ready()
        {
            readyAt = updateCount;
            GameController.HideMessageBox();
            PlayerMapEntry.PlacePlayer(StartColumn, PlayerFishingTap.FishingRow);
            GiveRod(GameSettings.Player);
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            int column, tapRow;
            PlayerMapEntry.CellAt(PlayerFishingTap.X, PlayerFishingTap.Y, out column, out tapRow);
            int code = PlayerMapEntry.CodeAt(column, tapRow);
            Debug.Log("[fish] ready tap cell " + column + " " + tapRow + " code " + code + " camera " + (int)camera.x + " " + (int)camera.y + " top " +
                      GameController.TopOffset + " unit " + s);
        }

        void Follow()
        {
            FishingScreen screen = FishingScreen.instance;
            GameCharacter player = GameSettings.Player;
            if (allowedAt < 0 && screen != null && GameController.IsCurrent(screen))
            {
                allowedAt = updateCount;
                Debug.Log("[fish] allowed at update " + updateCount + " pose " + player.state + " facing " + player.facing + " pad " + screen.padX + " " +
                          screen.padY);
            }
            if (allowedAt >= 0 && castAt < 0 && updateCount >= allowedAt + CastDelay && player.state == FishingLine.RodUpPose)
            {
                castAt = updateCount;
                screen.ExecuteCommand(screen.MiddleCommand);
                Debug.Log("[fish] cast at update " + updateCount);
            }
            FishingLine line = screen != null ? screen.line : null;
            if (castAt >= 0 && settledAt < 0 && line != null && line.character == player && line.settled != 0)
            {
                settledAt = updateCount;
                Debug.Log("[fish] settled at update " + updateCount);
                NetTransport.GetInstance().Send(new NetMessage(BiteRequest));
            }
            if (settledAt >= 0 && biteAt < 0 && line.reeling && screen.answers != null)
            {
                biteAt = updateCount;
                Debug.Log("[fish] bite at update " + updateCount + " prompts " + screen.prompts.Length + " limit " + screen.timeLimit);
            }
            if (biteAt >= 0 && answeredAt < 0 && line.hooked)
            {
                answeredAt = updateCount;
                Debug.Log("[fish] answered at update " + updateCount + " answers " + string.Join(" ", System.Array.ConvertAll(screen.answers, a => a.ToString())));
            }
            if (answeredAt >= 0 && shotAt < 0 && updateCount == answeredAt + 3)
                Shot(screen, line);
        }

        void Shot(FishingScreen screen, FishingLine line)
        {
            shotAt = updateCount;
            Application.CaptureScreenshot("fishing-0.png");
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            int down = (s > 1 ? line.character.y : 0) - (int)camera.y + GameController.TopOffset;
            int left = -(int)camera.x;
            SlotEntry f = line.drawPoints[line.pointCount - 2], a = line.drawPoints[0], b = line.drawPoints[1];
            Debug.Log("[fish] shot unit " + s + " float " + (f.X + left) + " " + (f.Y + down) + " segment " + (a.X + left) + " " + (a.Y + down) + " " +
                      (b.X + left) + " " + (b.Y + down));
        }
    }

    // Where the player test taps the fishing spot (window pixels), and the spot's row on map 26.
    public static class PlayerFishingTap
    {
        public const int X = 312, Y = 370;
        public const int FishingRow = 1;
    }
}
