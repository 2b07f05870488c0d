using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The table areas' base and five-in-a-row on the host level's controller. Each call sets the
    // table up from its arguments and puts the controller's statics back afterwards.
    public static class TableProbe
    {
        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, unit = UiComponent.Unit;
            readonly int frame = GameController.FrameCounter, centerX = GameController.CenterX;
            readonly GameCharacter player = GameSettings.Player;

            public Saved()
            {
                LoginFormExit.Leave();
                AreaBase.ResetTableForTests();
                FiveInRowArea.ResetForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.CurrentMap = 0;
                AreaBase.CurrentZone = 0;
            }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.CenterX = centerX;
                UiComponent.Unit = unit;
                GameController.FrameCounter = frame;
                GameSettings.Player = player;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                AreaBase.ResetTableForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.Current = null;
                AreaBase.TableMode = 0;
                FiveInRowArea.ResetForTests();
            }
        }

        // The seats: ids (-1 empty) and ready marks; the local player's id; the owner. Joins
        // the table through JoinTable, which finds the player's seat and maps the anchors.
        static AreaBase Join(AreaBase area, int[] ids, bool[] ready, int playerId, int owner)
        {
            GameCharacter player = new GameCharacter();
            player.id = playerId;
            GameSettings.Player = player;
            AreaBase.SeatCount = ids.Length;
            ObjectList seats = new ObjectList();
            for (int i = 0; i < ids.Length; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = ids[i];
                seat.SetName("p" + ids[i]);
                seat.areaFlag = ready != null && ready[i];
                seats.Add(seat);
            }
            area.JoinTable(3, 4, owner, 50, seats);
            AreaBase.Current = area;
            return area;
        }

        public static int[] SeatMap(int[] ids, int playerId)
        {
            using (new Saved())
            {
                Join(new AreaBase(), ids, null, playerId, playerId);
                return AreaBase.SeatAnchorMap;
            }
        }

        // { anchors 0..3 as x, y, kind; card width, height } for the screen size and scale.
        public static int[] Anchors(int width, int height, int unit)
        {
            using (new Saved())
            {
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                UiComponent.Unit = unit;
                new AreaBase();
                List<int> values = new List<int>();
                foreach (int[] anchor in AreaBase.SeatAnchors)
                    values.AddRange(anchor);
                values.Add(AreaBase.CardWidth);
                values.Add(AreaBase.CardHeight);
                return values.ToArray();
            }
        }

        static string Label(SoftCommand command) { return command == null ? "none" : command.Id + ":'" + command.Label + "'"; }

        // The center command after the lobby update on each frame 0..9 of the counter, joined.
        public static string LobbyCommands(int[] ids, bool[] ready, int playerId, int owner, int cooldown)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), ids, ready, playerId, owner);
                AreaBase.ReadyCooldown = cooldown;
                string text = "";
                for (int frame = 0; frame < 10; frame++)
                {
                    GameController.FrameCounter = frame;
                    area.UpdateLobbyCommands();
                    text += (frame > 0 ? " " : "") + Label(area.MiddleCommand);
                }
                return text;
            }
        }

        // Start by the owner: the message box text when refused, else "sent".
        public static string Start(int[] ids, bool[] ready)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), ids, ready, ids[0], ids[0]);
                GameController.HideMessageBox();
                GameController.MessageBox.text = "";
                area.OnCommand(2);
                string shown = GameController.MessageBox.text;
                GameController.HideMessageBox();
                return shown == TableTexts.EveryoneReady ? "refused" : "sent";
            }
        }

        // Toggles ready twice from not ready, each time the server confirming: { cooldown after
        // the first, mark before confirmation, cooldown after the second (run after 10 updates) }.
        public static int[] ReadyToggles()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, new[] { false, false }, 8, 7);
                area.OnCommand(5);
                int first = AreaBase.ReadyCooldown;
                int markBefore = AreaBase.FindSeat(8).areaFlag ? 1 : 0;
                area.SetReady(8, true);
                for (int i = 0; i < 10; i++)
                    area.Update();
                area.UpdateLobbyCommands();
                int hidden = area.MiddleCommand == null ? 1 : 0;
                area.OnCommand(5);
                return new[] { first, markBefore, AreaBase.ReadyCooldown, hidden, AreaBase.FindSeat(8).areaFlag ? 1 : 0 };
            }
        }

        // The ready command of a player the table does not seat (its own id in no seat, the seat
        // index left from before at 0): nothing is sent. Returns the lobby's middle command then:
        // "<id>:'<label>'" or "none".
        public static string ToggleUnseated()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, new[] { false, true }, 9, 8);
                AreaBase.FindSeat(7).areaFlag = true;
                area.OnCommand(5);
                area.MiddleCommand = null;
                GameController.FrameCounter = 0;
                area.UpdateLobbyCommands();
                SoftCommand middle = area.MiddleCommand;
                return middle == null ? "none" : middle.Id + ":'" + middle.Label + "'";
            }
        }

        public static int[] MenuCodes(int[] ids, int playerId, int owner, bool playing)
        {
            using (new Saved())
            {
                Join(new AreaBase(), ids, null, playerId, owner);
                AreaBase.IsPlaying = playing;
                return AreaBase.MenuCodes();
            }
        }

        public static bool LeaveAsks(bool playing, bool waiting, bool settled)
        {
            using (new Saved())
            {
                AreaBase.IsPlaying = playing;
                AreaBase.IsWaitingForResult = waiting;
                AreaBase.IsRoundSettled = settled;
                return AreaBase.LeaveAsks();
            }
        }

        public static bool IsCurrentZone(int room, int table)
        {
            using (new Saved())
            {
                Join(new AreaBase(), new[] { 1, 2 }, null, 1, 1);
                return AreaBase.IsCurrentZone((sbyte)room, (sbyte)table);
            }
        }

        // Every request of the table in order, over the shared transport: chat of spaces (none),
        // chat with spaces around a word, ready, owner pick, choice, start, table values "x1"
        // (none) and "12", table text, help, leave.
        public static void SendRequests()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, new[] { true, true }, 7, 7);
                area.SendChat("   ");
                area.SendChat("  hi  ");
                area.OnCommand(5);
                new OwnerPickAction(8).Run();
                new ChoiceValueAction(3).Run();
                area.OnCommand(2);
                AreaBase.SendTableValue("x1");
                AreaBase.SendTableValue("12");
                new TableTextInputAction().Run("pw");
                area.OnMenuCommand(6);
                area.OnMenuCommand(5);
            }
        }

        // A typed table value at a joined table (nothing sent while disconnected but queued).
        public static void TableValue(string text)
        {
            using (new Saved())
            {
                Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                AreaBase.SendTableValue(text);
            }
        }

        // A plain request 6: the marker after a case's requests.
        public static void Marker() { AreaRequests.GetInstance().SendCmd6(); }

        // Joins a two-seat table, then a second join whose seat 1 is the given kind (0 a text
        // instead of a participant, 1 missing): "<exception> owner <owner> value <value> seats <n>".
        public static string BadJoin(int kind)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                ObjectList seats = new ObjectList();
                GameCharacter first = new GameCharacter();
                first.id = 9;
                seats.Add(first);
                if (kind == 0)
                    seats.Add("not a participant");
                string raised = "none";
                try
                {
                    area.JoinTable(5, 6, 9, 77, seats);
                }
                catch (Exception failure)
                {
                    raised = failure.GetType().Name;
                }
                return raised + " owner " + AreaBase.OwnerId + " value " + AreaBase.TableValue + " seats " + AreaBase.Members.Count()
                    + " zone " + AreaBase.IsCurrentZone(3, 4);
            }
        }

        // Five seats during a game: the fifth seat's anchor index (4) is outside the four anchors,
        // the runtime's index error; the seats placed before it keep their anchors and the table
        // stays current: "error; seat 0 at x,y; current".
        public static string BadAnchor()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8, 9, 10, 11 }, null, 7, 7);
                AreaBase.IsPlaying = true;
                string raised = "none";
                try
                {
                    area.PlaceSeatObjects();
                }
                catch (Exception failure)
                {
                    raised = failure.GetType().Name;
                }
                GameCharacter first = AreaBase.Seat(0);
                int[] anchor = AreaBase.SeatAnchors[AreaBase.SeatAnchorMap[0]];
                return raised + "; seat 0 at anchor " + (first.x == anchor[0] && first.y == anchor[1]) + "; current " + (AreaBase.Current == area);
            }
        }

        // ---- Joining: pictures, poses, the old list ---------------------------------------------

        // Joins a two-seat table in the resource set at area kind with no seat pictures loaded
        // yet and the card frames in the opposite state: { ready mark w, h, owner mark w, h, turn
        // marker w, h (-1, -1 for one that did not load), card frames loaded 1/0, -1 without a
        // painter }.
        public static int[] JoinPictures(int resourceSet, int kind)
        {
            int keptSet = GameController.ResourceSet;
            sbyte keptKind = TableListScreen.AreaKind;
            GameImage[] keptMarks = AreaBase.MarkImages;
            GameImage keptExtra = AreaBase.ExtraImage;
            UiPainter painter = GameController.Painter as UiPainter;
            using (new Saved())
            {
                try
                {
                    GameController.ResourceSet = resourceSet;
                    TableListScreen.AreaKind = (sbyte)kind;
                    AreaBase.MarkImages = new GameImage[2];
                    AreaBase.ExtraImage = null;
                    if (painter != null)
                    {
                        if (kind == 1)
                            painter.ReleaseSpriteFrames();
                        else
                            painter.LoadSpriteFrames();
                    }
                    Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                    List<int> values = new List<int>();
                    foreach (GameImage image in new[] { AreaBase.MarkImages[0], AreaBase.MarkImages[1], AreaBase.ExtraImage })
                    {
                        values.Add(image != null ? image.width : -1);
                        values.Add(image != null ? image.height : -1);
                    }
                    values.Add(painter == null ? -1 : painter.pictures.spritePlaceholder != null ? 1 : 0);
                    return values.ToArray();
                }
                finally
                {
                    GameController.ResourceSet = keptSet;
                    TableListScreen.AreaKind = keptKind;
                    AreaBase.MarkImages = keptMarks;
                    AreaBase.ExtraImage = keptExtra;
                }
            }
        }

        // Which pose sequence the figure's frame belongs to at its animation step: 0 standing,
        // 2 seated, -1 neither.
        static int PoseOf(GameCharacter seat)
        {
            if (seat.frame == GameCharacter.frameSequences[2][seat.animStep])
                return 2;
            if (seat.frame == GameCharacter.frameSequences[0][seat.animStep])
                return 0;
            return -1;
        }

        // Three seats (7 the player and owner, 8 ready, 9 not), every figure's frame spoilt
        // first; then step: 0 the join alone, 1 one lobby frame, 2 one frame during a game, 3 one
        // frame in hall mode, 4 the server's confirmations 8 not ready and 9 ready:
        // { pose offset, pose } per seat.
        public static int[] SeatPoses(int step)
        {
            using (new Saved())
            {
                GameCharacter player = new GameCharacter();
                player.id = 7;
                GameSettings.Player = player;
                AreaBase.SeatCount = 3;
                ObjectList seats = new ObjectList();
                foreach (int id in new[] { 7, 8, 9 })
                {
                    GameCharacter seat = new GameCharacter();
                    seat.id = id;
                    seat.SetName("p" + id);
                    seat.areaFlag = id == 8;
                    seat.frame = 99;
                    seats.Add(seat);
                }
                AreaBase area = new AreaBase();
                area.JoinTable(3, 4, 7, 50, seats);
                AreaBase.Current = area;
                bool hall = OverlayScreen.IsActive;
                try
                {
                    if (step == 2)
                        AreaBase.IsPlaying = true;
                    OverlayScreen.IsActive = step == 3;
                    if (step >= 1 && step <= 3)
                        area.Update();
                    if (step == 4)
                    {
                        area.SetReady(8, false);
                        area.SetReady(9, true);
                    }
                }
                finally
                {
                    OverlayScreen.IsActive = hall;
                }
                List<int> values = new List<int>();
                for (int i = 0; i < 3; i++)
                {
                    values.Add(AreaBase.Seat(i).verticalOffset);
                    values.Add(PoseOf(AreaBase.Seat(i)));
                }
                return values.ToArray();
            }
        }

        // Four seats placed during a game: "home at the anchor True; rest facing True" when every
        // seat's home position is its anchor and its rest facing its facing.
        public static string PlacedHome()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8, 9, 10 }, null, 7, 7);
                AreaBase.IsPlaying = true;
                bool home = true, rest = true;
                for (int i = 0; i < 4; i++)
                {
                    GameCharacter seat = AreaBase.Seat(i);
                    seat.restFacing = 5;
                    seat.targetX = seat.targetY = -100;
                }
                area.PlaceSeatObjects();
                for (int i = 0; i < 4; i++)
                {
                    GameCharacter seat = AreaBase.Seat(i);
                    int[] anchor = AreaBase.SeatAnchors[AreaBase.SeatAnchorMap[i]];
                    home &= seat.targetX == anchor[0] && seat.targetY == anchor[1] && seat.x == anchor[0] && seat.y == anchor[1];
                    rest &= seat.restFacing == seat.facing;
                }
                return "home at the anchor " + home + "; rest facing " + rest;
            }
        }

        // A second join with a new list: "old list <entries it still holds>".
        public static string OldListAfterRejoin()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                ObjectList old = AreaBase.Members;
                Join(area, new[] { 7, 9 }, null, 7, 7);
                return "old list " + old.Count();
            }
        }

        // Five-in-a-row during a game at the scale (and its resource set), the player 7's stone at (3, 4) and 8's at
        // (5, 6), the own stone image given: per stone drawn { image (0 or 1), x and y from the
        // board's origin, anchor, width, height }.
        public static int[] StonesDrawn(int unit, int own)
        {
            using (new Saved())
            using (Fonts fonts = new Fonts())
            {
                GameController.ScreenWidth = 320 * unit;
                GameController.ScreenHeight = 400 * unit;
                GameController.CenterX = 160 * unit;
                UiComponent.Unit = unit;
                int keptSet = GameController.ResourceSet;
                GameController.ResourceSet = unit;
                FiveInRowArea.ResetForTests();
                FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                GameController.ResourceSet = keptSet;
                area.ownStoneImage = own;
                area.OnGameStart(7, 30);
                area.OnGameMove(7, 3, 4, 8);
                area.OnGameMove(8, 5, 6, 7);
                area.PaintContent(fonts.surface);
                int ox = area.viewLeft - area.scrollX, oy = area.viewTop - area.scrollY;
                List<int> values = new List<int>();
                List<int> r = fonts.recording.rows;
                for (int i = 0; i < fonts.recording.images.Count; i++)
                {
                    GameImage image = fonts.recording.images[i];
                    int which = image == null ? -1 : image == area.stoneImages[0] ? 0 : image == area.stoneImages[1] ? 1 : -1;
                    if (which == -1)
                        continue;
                    int row = i * SurfaceRecording.RowWidth;
                    values.AddRange(new[] { which, r[row + 7] - ox, r[row + 8] - oy, r[row + 9], image.width, image.height });
                }
                FiveInRowArea.ResetForTests();
                return values.ToArray();
            }
        }

        // Seats 7 (the player, ready) and 8 (the owner) stored at (100, 120) and (150, 120),
        // joined (which loads the marks) and painted in the lobby or during a game at the scale:
        // per mark drawn { mark (0 ready, 1 owner), x, y, anchor }.
        public static int[] MarksDrawn(int unit, bool playing)
        {
            GameImage[] keptMarks = AreaBase.MarkImages;
            GameImage keptExtra = AreaBase.ExtraImage;
            using (new Saved())
            using (Fonts fonts = new Fonts())
            {
                try
                {
                    UiComponent.Unit = unit;
                    AreaBase.MarkImages = new GameImage[2];
                    AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, new[] { true, false }, 7, 8);
                    AreaBase.Seat(0).x = 100;
                    AreaBase.Seat(1).x = 150;
                    AreaBase.Seat(0).y = AreaBase.Seat(1).y = 120;
                    AreaBase.IsPlaying = playing;
                    area.PaintSeatObjects(fonts.surface);
                    List<int> values = new List<int>();
                    List<int> r = fonts.recording.rows;
                    for (int i = 0; i < fonts.recording.images.Count; i++)
                    {
                        GameImage image = fonts.recording.images[i];
                        int which = image == null ? -1 : image == AreaBase.MarkImages[0] ? 0 : image == AreaBase.MarkImages[1] ? 1 : -1;
                        if (which == -1)
                            continue;
                        int row = i * SurfaceRecording.RowWidth;
                        values.AddRange(new[] { which, r[row + 7], r[row + 8], r[row + 9] });
                    }
                    return values.ToArray();
                }
                finally
                {
                    AreaBase.MarkImages = keptMarks;
                    AreaBase.ExtraImage = keptExtra;
                }
            }
        }

        // Seats 7 and 8 with spots (10, 20) and (30, 40); moves the participant of id to its
        // spot: "<result>; 7 at x,y state s; 8 at x,y state s".
        public static string SeatSpot(int id)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                AreaBase.SeatSpots.Add(new SlotEntry(10, 20));
                AreaBase.SeatSpots.Add(new SlotEntry(30, 40));
                for (int i = 0; i < 2; i++)
                {
                    AreaBase.Seat(i).x = AreaBase.Seat(i).y = 5;
                    AreaBase.Seat(i).state = 0;
                }
                bool moved = area.MoveToSeatSpot(id);
                string text = moved.ToString();
                for (int i = 0; i < 2; i++)
                {
                    GameCharacter seat = AreaBase.Seat(i);
                    text += "; " + seat.id + " at " + seat.x + "," + seat.y + " state " + seat.state;
                }
                return text;
            }
        }

        // A key (the select slot) and a release pending, then the move command on the player's
        // turn or the other's: "key <still pressed>; release <still pending>".
        public static string MoveCommandKeys(bool myTurn)
        {
            using (new Saved())
            {
                FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                area.OnGameStart(myTurn ? 7 : 8, 30);
                GameController.KeyPressed[0] = true;
                GameController.PointerReleased = true;
                area.OnCommandFour();
                string text = "key " + GameController.KeyPressed[0] + "; release " + GameController.PointerReleased;
                GameController.ClearKeyPressed();
                return text;
            }
        }

        // ---- Commands of the message boxes and the leave ----------------------------------------

        // The area's command id during a game: "popup <list popup open>; playing <flag>; turn <id>".
        public static string BoxCommand(int id)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                AreaBase.IsPlaying = true;
                area.TurnId = 8;
                ListPopup.instance = null;
                UiComponent dialog = GameController.ActiveDialog;
                GameController.ActiveDialog = null;
                area.OnCommand(id);
                bool popup = ListPopup.instance != null && GameController.ActiveDialog == ListPopup.instance;
                GameController.ActiveDialog = dialog;
                ListPopup.instance = null;
                return "popup " + popup + "; playing " + AreaBase.IsPlaying + "; turn " + area.TurnId;
            }
        }

        // The text-entry dialog's commands over the shared transport: 100 with "-3" (nothing),
        // 100 with "x" (nothing), 100 with "12", 101 with "pw".
        public static void SendDialogRequests()
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                TextPromptDialog dialog = GameController.TextEntryDialog;
                if (dialog == null)
                    throw new InvalidOperationException("no text-entry dialog");
                string kept = dialog.GetText();
                foreach (string text in new[] { "-3", "x", "12" })
                {
                    dialog.Field.SetText(text);
                    area.OnCommand(100);
                }
                dialog.Field.SetText("pw");
                area.OnCommand(101);
                dialog.Field.SetText(kept);
                GameController.HideMessageBox();
            }
        }

        // Leaving a table of that many seats with the menu and start commands shown: "left
        // <id or none>; center <id or none>".
        public static string LeaveCommands(int seatCount)
        {
            using (new Saved())
            {
                int[] ids = new int[seatCount];
                for (int i = 0; i < seatCount; i++)
                    ids[i] = i == 0 ? 7 : i == 1 ? 8 : -1;
                AreaBase area = Join(new AreaBase(), ids, null, 7, 7);
                area.LeftCommand = AreaBase.MenuCommand;
                area.MiddleCommand = AreaBase.StartCommand;
                area.OnMenuCommand(5);
                GameController.HideMessageBox();
                return "left " + (area.LeftCommand == null ? "none" : area.LeftCommand.Id.ToString()) + "; center "
                    + (area.MiddleCommand == null ? "none" : area.MiddleCommand.Id.ToString());
            }
        }

        // ---- Painting ---------------------------------------------------------------------------

        // A seat stored at (x, y) at the display scale, in the lobby or during a game:
        // { drawn x, y, mark x, y, mark (0 none, 1 ready, 2 owner), lobby drawn }.
        public static int[] SeatPaint(int x, int y, int unit, bool playing, bool owner, bool ready)
        {
            using (new Saved())
            {
                UiComponent.Unit = unit;
                Join(new AreaBase(), new[] { 7, 8 }, new[] { false, ready }, 7, owner ? 8 : 7);
                GameCharacter seat = AreaBase.FindSeat(8);
                seat.areaFlag = ready;
                seat.x = x;
                seat.y = y;
                AreaBase.IsPlaying = playing;
                int[] at = AreaBase.SeatDrawPosition(1);
                return new[] { at[0], at[1], at[2], at[3], AreaBase.MarkOf(seat), AreaBase.DrawsLobby() ? 1 : 0 };
            }
        }

        // The countdown at seats 7 (whose turn it is) and 8 with that much time left.
        public static string Countdown(int millisLeft)
        {
            using (new Saved())
            {
                AreaBase area = Join(new AreaBase(), new[] { 7, 8 }, null, 7, 7);
                area.TurnId = 7;
                AreaBase.TimerNow = 1000000;
                AreaBase.TimerEnd = millisLeft == 0 ? 0 : AreaBase.TimerNow + millisLeft;
                return "'" + area.CountdownOf(AreaBase.FindSeat(7)) + "' '" + area.CountdownOf(AreaBase.FindSeat(8)) + "'";
            }
        }

        // ---- Five-in-a-row ----------------------------------------------------------------------

        static FiveInRowArea Board(int[] stones)
        {
            FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 1, 2 }, null, 1, 1);
            area.OnGameStart(1, 30);
            for (int i = 0; i + 2 < stones.Length; i += 3)
                area.board[stones[i]][stones[i + 1]] = stones[i + 2];
            return area;
        }

        // Stones as (x, y, owner) triples; the test at (x, y): "win sx sy dx dy", or "no" with the
        // last overline or blocked text.
        public static string CheckFive(int[] stones, int x, int y)
        {
            using (new Saved())
            {
                FiveInRowArea area = Board(stones);
                if (area.CheckFive(x, y))
                    return "win " + area.winX + " " + area.winY + " " + area.winDx + " " + area.winDy;
                return "no " + (area.lastSpeech ?? "");
            }
        }

        // The player's stone at (x, y) with the turn given: sends 22 on a win, else 21; nothing
        // out of turn or on an occupied cell.
        public static void Place(int[] stones, int x, int y, int turn)
        {
            using (new Saved())
            {
                FiveInRowArea area = Board(stones);
                area.TurnId = turn;
                area.cursorX = x;
                area.cursorY = y;
                area.OnCommandFour();
            }
        }

        // A press at (px, py) and release at (rx, ry) on a 320 x 400 board view at scale 1, with
        // the cursor at (10, 10) and the view at its start: "cursor x y scroll x y placed".
        public static string Tap(int px, int py, int rx, int ry, int cursorX, int cursorY)
        {
            using (new Saved())
            {
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 400;
                UiComponent.Unit = 1;
                FiveInRowArea area = Board(new int[0]);
                area.Layout();
                area.cursorX = cursorX;
                area.cursorY = cursorY;
                area.TurnId = 1;
                GameController.OnPointerPressed(px, py);
                area.ProcessInput();
                GameController.PointerPressed = false;
                GameController.PointerX = rx;
                GameController.PointerY = ry;
                area.ProcessInput();
                GameController.OnPointerReleased(rx, ry);
                area.ProcessInput();
                return "cursor " + area.cursorX + " " + area.cursorY + " scroll " + area.scrollX + " " + area.scrollY
                    + (area.board[area.cursorX][area.cursorY] == 1 ? " placed" : "");
            }
        }

        // The view's scroll x after each of n updates gliding from 0 to the target.
        public static int[] Glide(int target, int n)
        {
            using (new Saved())
            {
                FiveInRowArea area = Board(new int[0]);
                area.scrollX = 0;
                area.scrollY = area.scrollTargetY = 0;
                area.remainderX = area.remainderY = 0;
                area.scrollTargetX = target;
                int[] xs = new int[n];
                for (int i = 0; i < n; i++)
                {
                    area.Update();
                    xs[i] = area.scrollX;
                }
                return xs;
            }
        }

        // ---- Painting the area ------------------------------------------------------------------

        sealed class Fonts : IDisposable
        {
            readonly UiFont f0 = GameController.Font0, f1 = GameController.Font1, f3 = GameController.Font3, f5 = GameController.Font5;
            public readonly SurfaceRecording recording = new SurfaceRecording();
            public readonly DrawSurface surface = new DrawSurface();

            public Fonts()
            {
                RecordingFont[] fonts = { new RecordingFont(0), new RecordingFont(1), new RecordingFont(3), new RecordingFont(5) };
                foreach (RecordingFont font in fonts)
                {
                    font.draw = false;
                    font.recording = recording;
                }
                GameController.Font0 = fonts[0];
                GameController.Font1 = fonts[1];
                GameController.Font3 = fonts[2];
                GameController.Font5 = fonts[3];
                surface.Recorder = recording;
            }

            // "text@x,y" of every text drawn, in order.
            public string Texts()
            {
                List<string> shown = new List<string>();
                for (int i = 0; i < recording.texts.Count; i++)
                    if (recording.texts[i] != null)
                    {
                        int row = i * SurfaceRecording.RowWidth;
                        shown.Add(recording.texts[i] + "@" + recording.rows[row + 2] + "," + recording.rows[row + 3]);
                    }
                return string.Join(" | ", shown.ToArray());
            }

            // Whether the whole screen and the bottom bar were filled black.
            public bool LobbyFill(int w, int h)
            {
                int colour = -1;
                for (int i = 0; i + SurfaceRecording.RowWidth <= recording.rows.Count; i += SurfaceRecording.RowWidth)
                {
                    List<int> r = recording.rows;
                    if (r[i] == 0)
                        colour = r[i + 1];
                    else if (r[i] == 1 && colour == 0 && r[i + 1] == 0 && r[i + 2] == 0 && r[i + 3] == w && r[i + 4] == h)
                        return true;
                }
                return false;
            }

            public void Dispose()
            {
                GameController.Font0 = f0;
                GameController.Font1 = f1;
                GameController.Font3 = f3;
                GameController.Font5 = f5;
            }
        }

        // The content of five-in-a-row (xiangqi false) or Xiangqi painted in the lobby or during a
        // game (players 7 and 8, the player 7, room 3 table 4, value 50; 30 seconds left of the
        // move timer): "lobby fill yes|no; texts".
        public static string PaintArea(bool playing, bool xiangqi)
        {
            using (new Saved())
            using (Fonts fonts = new Fonts())
            {
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 400;
                GameController.CenterX = 160;
                UiComponent.Unit = 1;
                if (xiangqi)
                {
                    TileArea.ResetForTests();
                    TileArea area = (TileArea)Join(TileArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                    if (playing)
                        area.OnGameStart(7, 30);
                    AreaBase.TimerNow = AreaBase.TimerEnd - 30000;
                    area.PaintContent(fonts.surface);
                    TileArea.ResetForTests();
                }
                else
                {
                    FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                    if (playing)
                        area.OnGameStart(7, 30);
                    AreaBase.TimerNow = AreaBase.TimerEnd - 30000;
                    area.PaintContent(fonts.surface);
                }
                return "lobby fill " + (fonts.LobbyFill(320, 400 + GameController.BottomBarHeight) ? "yes" : "no") + "; " + fonts.Texts();
            }
        }

        // The name bar of the local player's seat (own) or the other's, with or without an icon,
        // at the scale: { name x - cx, icon shift, icon left of the name (1), name y, the name's
        // drawn x - cx }.
        public static int[] DuelBar(bool own, int icon, int unit)
        {
            using (new Saved())
            using (Fonts fonts = new Fonts())
            {
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 400;
                GameController.CenterX = 160;
                UiComponent.Unit = unit;
                int fullHeight = GameController.FullHeight;
                GameController.FullHeight = 400 + GameController.BottomBarHeight;
                FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                GameCharacter seat = AreaBase.FindSeat(own ? 7 : 8);
                seat.iconId = (short)icon;
                int[] at = area.DuelBarLayout(seat);
                if (icon == -1)
                    area.PaintDuelBars(fonts.surface);
                int drawn = int.MinValue;
                for (int i = 0; i < fonts.recording.texts.Count; i++)
                    if (fonts.recording.texts[i] == seat.name)
                        drawn = fonts.recording.rows[i * SurfaceRecording.RowWidth + 2] - 160;
                GameController.FullHeight = fullHeight;
                return new[] { at[4] - 160, at[8], icon != -1 && at[2] < at[4] ? 1 : 0, at[5], drawn };
            }
        }

        // The own name bar's name y under the image set in use, and the bar's bottom less the
        // name font's height: { name y, bottom - font height }.
        public static int[] DuelBarOwnNameY(int resourceSet)
        {
            using (new Saved())
            using (Fonts fonts = new Fonts())
            {
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 400;
                GameController.CenterX = 160;
                UiComponent.Unit = 1;
                int fullHeight = GameController.FullHeight, saved = GameController.ResourceSet;
                GameController.FullHeight = 400 + GameController.BottomBarHeight;
                GameController.ResourceSet = resourceSet;
                FiveInRowArea area = (FiveInRowArea)Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                int[] at = area.DuelBarLayout(AreaBase.FindSeat(7));
                GameController.ResourceSet = saved;
                GameController.FullHeight = fullHeight;
                return new[] { at[5], 400 - UiComponent.FontHeight0 };
            }
        }

        // A key in the area opens the chat line with the area as its listener: "open listener".
        public static string KeyOpensChat()
        {
            using (new Saved())
            {
                AreaBase area = Join(FiveInRowArea.GetInstance(), new[] { 7, 8 }, null, 7, 7);
                ChatInputPanel.IsOpen = false;
                area.KeyPressed('h');
                ChatInputPanel panel = ChatInputPanel.GetInstance();
                string result = ChatInputPanel.IsOpen + " " + (panel.Listener == area);
                panel.Close(0);
                ChatInputPanel.IsOpen = false;
                return result;
            }
        }

        // The list a menu code shows at seats of ids with the player 7 (the owner) in area kind:
        // "label:id" or "label:ActionType" per entry.
        public static string SubMenu(int code, int[] ids, int kind)
        {
            using (new Saved())
            {
                sbyte saved = TableListScreen.AreaKind;
                TableListScreen.AreaKind = (sbyte)kind;
                AreaBase area = Join(new AreaBase(), ids, null, 7, 7);
                AreaBase.LastCommandList = null;
                area.OnMenuItem(code);
                TableListScreen.AreaKind = saved;
                ObjectList list = AreaBase.LastCommandList;
                if (list == null)
                    return "none";
                List<string> entries = new List<string>();
                for (int i = 0; i < list.Count(); i++)
                {
                    SoftCommand c = (SoftCommand)list.Get(i);
                    entries.Add(c.Label + ":" + (c.Action != null ? c.Action.GetType().Name : c.Id.ToString()));
                }
                return string.Join(", ", entries.ToArray());
            }
        }

        // Runs the entry of a sub-menu (11: the choice, 2: the owner's pick) at that index.
        public static void RunSubMenuEntry(int code, int index)
        {
            using (new Saved())
            {
                sbyte saved = TableListScreen.AreaKind;
                TableListScreen.AreaKind = 1;
                AreaBase area = Join(new AreaBase(), new[] { 7, 8, 9 }, null, 7, 7);
                area.OnMenuItem(code);
                TableListScreen.AreaKind = saved;
                ((SoftCommand)AreaBase.LastCommandList.Get(index)).Action.Run();
            }
        }
    }
}
