using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room screen's panels and commands: the door panel, the owners list, the owner and
    // visitor panels, the menu entries (OnMenuItem), the soft keys and message boxes (OnCommand),
    // the listener commands and the transfer keyboard.
    public partial class GameScreenAlt
    {
        // Slide-panel tags.
        public const int PanelMenu = 0;
        public const int PanelDoor = 2;
        public const int PanelOwner = 3;

        // Door codes 68, 69, 70 (house = code - 67): another house shows its owners, the
        // player's own (or no house) the enter / visit panel.
        public void OpenDoorPanel(int house)
        {
            roomKind = (sbyte)house;
            GameCharacter player = GameSettings.Player;
            int own = player != null ? player.areaSlot : -1;
            if (house != own && own != -1)
            {
                ShowHouseOwners();
                return;
            }
            ObjectList entries = new ObjectList();
            entries.Add(SoftCommand.CreateWithListener(RoomTexts.EnterOwnHouse, 0, this));
            entries.Add(SoftCommand.CreateWithListener(RoomTexts.Visit, 1, this));
            GameController.PopupMenu.ShowSlidePanel(entries, PanelDoor);
        }

        // The players who live in the house of the room kind, from the known players (asked for
        // first when there are none, their house numbers when they are out of date).
        public void ShowHouseOwners()
        {
            if (ScrollListScreen.ownList == null)
            {
                GameController.ShowLoading();
                AreaRequests.GetInstance().SendCmdM18();
                ScrollListScreen.pendingAction = 2;
                return;
            }
            if (RefreshOwners)
            {
                RefreshOwners = false;
                GameController.ShowLoading();
                MapRequests.GetInstance().SendCmdM67(1);
                return;
            }
            ObjectList owners = new ObjectList();
            ObjectList known = ScrollListScreen.ownList;
            for (int i = 0; i < known.Count(); i++)
            {
                GameCharacter c = known.Get(i) as GameCharacter;
                if (c != null && c.areaSlot == roomKind)
                    owners.Add(c);
            }
            ScrollListScreen list = ScrollListScreen.GetInstance();
            if (owners.Count() > 0)
            {
                list.SetList(ScrollListScreen.CharacterMode, owners, GameController.CurrentScreen);
                list.rowCommand = SoftCommand.CreateWithListener(RoomTexts.Visit, 2, this);
                return;
            }
            if (GameController.CurrentScreen == list && list.previousScreen != null)
                list.previousScreen.Show();
            GameController.ShowMessage(RoomTexts.NobodyLivesHere);
        }

        // Set when the known players' house numbers must be asked for again (-67 with 1).
        public static bool RefreshOwners;

        public override void OnListenerCommand(int id, int option)
        {
            GameCharacter player = GameSettings.Player;
            switch (id)
            {
            case 0:
                if (player != null)
                    MapRequests.GetInstance().SendCmdM65(player.id);
                break;
            case 1:
                ShowHouseOwners();
                break;
            case 2:
            {
                GameCharacter row = ScrollListScreen.GetInstance().SelectedCharacter();
                if (row != null)
                    MapRequests.GetInstance().SendCmdM65(row.id);
                break;
            }
            case 4:
            {
                ObjectList entries = new ObjectList();
                entries.Add(SoftCommand.CreateWithId(RoomTexts.ClearTransfer, 14));
                entries.Add(SoftCommand.CreateWithId(RoomTexts.TransferDialog, 15));
                GameController.PopupMenu.ShowSlidePanel(entries, PanelMenu);
                break;
            }
            }
        }

        // The owner panel, only in the local player's own room.
        public void OpenOwnerPanelIfOwner()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null && ownerId == player.id)
                OpenOwnerPanel();
        }

        // Transfer, edit, visitors (only with more than one visible walker), room text.
        public void OpenOwnerPanel()
        {
            ObjectList entries = new ObjectList();
            entries.Add(SoftCommand.CreateWithId(RoomTexts.Transfer, 1));
            entries.Add(SoftCommand.CreateWithId(RoomTexts.Edit, 2));
            if (CountVisibleWalkers(-1) > 1)
                entries.Add(SoftCommand.CreateWithId(RoomTexts.Visitors, 3));
            entries.Add(SoftCommand.CreateWithId(RoomTexts.RoomText, 4));
            GameController.PopupMenu.ShowSlidePanel(entries, PanelOwner);
        }

        // The people of the room: the characters among the world's objects. The list also holds
        // the placed items and the companions that follow the characters; a companion is a map
        // walker too, but no player: counted, the owner alone with a companion would be offered
        // a visitors entry, and listed, its entry would send a visit request without a player id.
        static GameCharacter RoomWalker(int i, int except)
        {
            GameCharacter w = World.objects.Get(i) as GameCharacter;
            return w != null && w.hidden == 0 && w.id != except ? w : null;
        }

        // The characters of the room that are not hidden, but the one of id except.
        static int CountVisibleWalkers(int except)
        {
            int n = 0;
            for (int i = 0; i < World.objects.Count(); i++)
                if (RoomWalker(i, except) != null)
                    n++;
            return n;
        }

        // One entry per visible visitor (not the local player), each a VisitorAction.
        public void OpenVisitorPanel()
        {
            GameCharacter player = GameSettings.Player;
            int own = player != null ? player.id : int.MinValue;
            ObjectList entries = new ObjectList();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                GameCharacter w = RoomWalker(i, own);
                if (w != null)
                    entries.Add(new SoftCommand(w.name, new VisitorAction(w)));
            }
            GameController.PopupMenu.ShowSlidePanel(entries, PanelMenu);
        }

        // The placed item on the cursor's cell; the last in list order wins; null none.
        public MapMarker ItemAtCursor()
        {
            MapMarker found = null;
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker item = (MapMarker)placedItems.Get(i);
                if (item.x / Cell == cursorX / Cell && item.y / Cell == cursorY / Cell)
                    found = item;
            }
            return found;
        }

        // The slide panel's and the popup's entries.
        public override void OnMenuItem(int id)
        {
            MapMarker item = ItemAtCursor();
            switch (id)
            {
            case 1: GameRequests.GetInstance().SendCmdM87(); break;
            case 2: OpenEditPanel(); break;
            case 3: OpenVisitorPanel(); break;
            case 4:
                KeyboardInput.Open(RoomTexts.RoomTextPrompt + RoomTexts.PromptSeparator, KeyboardInput.ModePlain, "", new RoomNoteCallback());
                break;
            case 5: RequestOverview(); break;
            case 6: case 7: case 8: case 11: case 12: case 13:
                OnEditorMenuItem(id, item);
                break;
            case 14:
                CloseTransferView();
                GameController.ShowMessageWithChoice(RoomTexts.ClearConfirm, 53);
                break;
            case 15:
                CloseTransferView();
                OpenTransferDialog();
                break;
            }
        }

        // Menu entry 5: the map screen's overview again.
        public void RequestOverview()
        {
            GameScreen.GetInstance().Reload();
        }

        // The screen's menu is the owner panel, in the owner's own room.
        public override void OpenMenu()
        {
            OpenOwnerPanelIfOwner();
        }

        // The transfer view closes when it is up (its second page's menu leads here).
        static void CloseTransferView()
        {
            TextListScreen list = TextListScreen.Instance;
            if (GameController.IsCurrent(list))
                list.Close();
        }

        // Menu 15: the hand-over dialog, three hidden-text fields (a name, a code and the code
        // again) over one DialogSubmitAction; it is the open dialog overlay (as the map screen's
        // three-field form: a refusal's message box stands over it), its left soft key cancels
        // (command 8) and its confirm command and confirm corner submit.
        public void OpenTransferDialog()
        {
            TextField[] fields = new TextField[3];
            DialogSubmitAction submit = new DialogSubmitAction(fields);
            for (int i = 0; i < fields.Length; i++)
            {
                TextField field = new TextField("", this, submit);
                field.SetInputMode(TextField.ModePassword);
                fields[i] = field;
            }
            fields[0].SetFocus(true);
            InputDialog dialog = InputDialog.GetInstance();
            // The shared dialog may still hold another caller's action and focus.
            dialog.action = submit;
            dialog.focusIndex = 0;
            dialog.Open(fields, RoomTexts.TransferDialogTitle, RoomTexts.TransferFieldLabels, new SoftCommand(RoomTexts.Finish, submit));
            GameController.OverlayPanel = dialog;
            dialog.LeftCommand = SoftCommand.CreateWithId(RoomTexts.Cancel, 8);
        }

        // The editor's ids (0, 1, 4, 50, 51) go to OnEditorCommand.
        public override void OnCommand(int id)
        {
            if (OnEditorCommand(id))
                return;
            switch (id)
            {
            case 3: OpenItemPanel(); break;
            case 5: OpenPaintMenu(); break;
            case 8:
                GameController.OverlayPanel = null;
                break;
            case 53:
                GameController.ShowLoading();
                GameRequests.GetInstance().SendCmdM90(0);
                break;
            }
        }

        // Message -87: the two entry lists of the transfer view, a page each (rows of the
        // local player's inventory kind: a row of the first page, the store, takes its entry
        // out, one of the second puts it in). The first page's command discards from the first list, the
        // second page's opens the clear / hand-over menu (listener 4). Nothing opens while the
        // ring menu is up; the lists are kept either way.
        public void OpenTransferLists(ObjectList first, ObjectList second, int value, sbyte b)
        {
            firstTransferList = first ?? new ObjectList();
            secondTransferList = second ?? new ObjectList();
            transferValue = value;
            transferByte = b;
            GameScreen screen = GameScreen.GetInstance();
            GameCharacter player = GameSettings.Player;
            int own = player != null ? player.id : -1;
            ObjectList[] pages =
            {
                screen.BuildInventoryRows(firstTransferList, own, TransferFirstMode, RoomTexts.TransferRowLabel),
                screen.BuildInventoryRows(secondTransferList, own, TransferSecondMode, RoomTexts.TransferRowLabel),
            };
            if (GameController.IsCurrent(RadialMenuScreen.Instance))
                return;
            // A view that cannot open (its screen's pictures or textures failing) is one log line;
            // the lists stay kept and the answer that asked for the view still finishes.
            try
            {
                TextListScreen list = TextListScreen.GetInstance();
                list.ClearSoftCommands();
                list.compact = true;
                list.OpenList(new string[] { RoomTexts.TransferFirstPage, RoomTexts.TransferSecondPage }, pages, null);
                list.SetTabCommand(screen.MakeItemListCommand(firstTransferList, TransferFirstMode, 1), 0);
                list.SetTabCommand(SoftCommand.CreateWithListener(RoomTexts.Shared, 4, this), 1);
                if (!GameController.IsCurrent(list))
                    list.Show();
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                Debug.LogError("The transfer view could not open: " + failure.Message);
            }
        }

        // The row modes of the two pages (a row's use sends -89 with 0 on the first, 1 on the
        // second).
        public const int TransferFirstMode = 3;
        public const int TransferSecondMode = 2;

        // Message -89: the server's answer to a transfer. Refused: its text. Done: the selected
        // row of the current page moves to the end of the other list (first page: first list to
        // second; any other: second to first) and the view is built again. An answer for a row
        // the lists do not hold (or with no transfer view) moves nothing, with one log line.
        public void OnTransferAnswer(bool success, string text)
        {
            if (!success)
            {
                GameController.ShowMessage(text);
                return;
            }
            ObjectList from = TextListScreen.tab == 0 ? firstTransferList : secondTransferList;
            ObjectList to = TextListScreen.tab == 0 ? secondTransferList : firstTransferList;
            int row = TextListScreen.selected;
            if (from == null || to == null || row < 0 || row >= from.Count())
                Debug.LogError("Transfer answer for row " + row + " of page " + TextListScreen.tab + ", which the transfer lists do not hold: nothing moved");
            else
            {
                object entry = from.Get(row);
                from.RemoveAt(row);
                to.Add(entry);
                RefreshTransferLists();
            }
            GameController.HideMessageBox();
        }

        // The view built again from the kept lists, on the page and row it showed (the row when
        // the page still has it, else the first); nothing without transfer lists.
        public void RefreshTransferLists()
        {
            if (firstTransferList == null || secondTransferList == null)
                return;
            int page = TextListScreen.tab, row = TextListScreen.selected;
            OpenTransferLists(firstTransferList, secondTransferList, transferValue, transferByte);
            TextListScreen list = TextListScreen.Instance;
            if (!GameController.IsCurrent(list))
                return;
            if (page >= 0 && page < TextListScreen.tabCount)
                TextListScreen.tab = page;
            list.Relayout();
            ObjectList entries = list.tabEntries[TextListScreen.tab];
            TextListScreen.selected = row >= 0 && entries != null && row < entries.Count() ? row : 0;
            list.RefreshSelection();
            if (GameController.ScrollView != null)
                GameController.ScrollView.SetValue(TextListScreen.selected);
        }

        // Message -88: the transfer name.
        public void OpenTransferKeyboard()
        {
            KeyboardInput.Open(RoomTexts.TransferNamePrompt, KeyboardInput.ModePlain, "", new TransferNameCallback());
        }
    }
}
