using System;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The dispatcher's second-level handler while the player is in the areas: entering an area
    // (61 picks its kind and installs the kind's own handler), its texts, records and member
    // list, members joining and leaving, seat texts and balances. Every other message goes unread
    // to the kind's handler. One message is handled inside one guard, which also covers the list
    // and scrolling handlers it calls: a failure is logged and the rest of that message dropped.
    public class AreaMessageHandler : GuardedSubHandler
    {
        static readonly AreaMessageHandler shared = new AreaMessageHandler();

        // The handler of the area kind the server chose with 61, or null.
        public static ISubHandler SecondLevel;
        // The area the area messages act on, set by the attach operations: the areas' current
        // area (AreaBase.Current), which commands 11 and 14 also name as the leaving member's.
        public static AreaBase CurrentArea
        {
            get { return AreaBase.Current; }
            set { AreaBase.Current = value; }
        }
        // The value stored by the painters' SelectAreaText.
        public static int Value;

        public static void Install()
        {
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        internal static void ResetForTests()
        {
            SecondLevel = null;
            CurrentArea = null;
        }

        static int PlayerId()
        {
            GameCharacter player = GameSettings.Player;
            return player != null ? player.id : int.MinValue;
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            switch (message.Command)
            {
            case 61:
                EnterArea(r.ReadByte());
                break;
            case 6:
            {
                ObjectList entries = new ObjectList();
                while (r.Available() > 0)
                {
                    // Four consecutive bytes of the message, in their order.
                    sbyte b0 = r.ReadByte(), b1 = r.ReadByte(), b2 = r.ReadByte(), b3 = r.ReadByte();
                    entries.Add(new ByteQuad(b0, b1, b2, b3));
                }
                AreaTextScreen screen = AreaTextScreen.GetInstance();
                screen.SetEntries(entries);
                screen.Show();
                if (!OverlayScreen.IsActive)
                {
                    OverlayScreen.IsActive = true;
                    OverlayScreen.Open();
                    // Without a painter (a controller made without fonts) there is nothing to load.
                    if (GameController.Painter != null)
                        GameController.Painter.LoadSpriteFrames();
                }
                GameController.HideMessageBox();
                break;
            }
            case 7:
                ReadRecords(r);
                break;
            case 8:
                ReadMembers(r);
                break;
            case 12:
            {
                sbyte seat = r.ReadByte();
                GameCharacter character = ReadSeatMember(r);
                ExtraArea.RefreshFlag = 1;
                CurrentArea.SetMember(seat, character);
                break;
            }
            case 14:
            {
                int id = r.ReadInt();
                int value = r.ReadInt();
                if (AreaBase.TableFlagB != 0 && AreaBase.TableMode == 2)
                    CurrentArea.ShowAreaMessage(AreaTexts.MemberLeft);
                ExtraArea.RefreshFlag = 1;
                AreaBase.RemoveMember(AreaBase.Current, id);
                CurrentArea.AfterMemberRemoved(value);
                break;
            }
            case 16:
            {
                int id = r.ReadInt();
                bool flag = r.ReadBool();
                if (id == PlayerId())
                    GameController.HideMessageBox();
                CurrentArea.SetMemberState(id, flag);
                break;
            }
            case 19:
            {
                sbyte map = r.ReadByte();
                sbyte zone = r.ReadByte();
                int value = r.ReadInt();
                if (AreaBase.IsCurrentZone(map, zone))
                    CurrentArea.OnCmd19(value);
                break;
            }
            case 9:
            {
                sbyte map = r.ReadByte();
                sbyte zone = r.ReadByte();
                int id = r.ReadInt();
                string text = r.ReadString();
                if (AreaBase.IsCurrentZone(map, zone))
                    CurrentArea.ShowSeatText(id, text);
                break;
            }
            case 11:
            {
                sbyte map = r.ReadByte();
                sbyte zone = r.ReadByte();
                int id = r.ReadInt();
                GameController.ActiveDialog = null;
                if (AreaBase.IsCurrentZone(map, zone))
                {
                    if (id == PlayerId())
                        GameController.ShowMessageOk(AreaTexts.YouLeft, new AreaReloadAction());
                    AreaBase.RemoveMember(AreaBase.Current, id);
                }
                break;
            }
            case 52:
                ReadBalanceChange(r);
                break;
            default:
                if (SecondLevel != null)
                    SecondLevel.Handle(message);
                break;
            }
        }

        static void EnterArea(sbyte kind)
        {
            DebugLog.LogValue("Area kind " + kind);
            switch (kind)
            {
            case 1: AreaObjectMessageHandler.Attach(1); break;
            case 5: AreaObjectMessageHandler.Attach(0); break;
            case 3: MainAreaExtraMessageHandler.Attach(); break;
            case 7: MainAreaMessageHandler.Attach(); break;
            case 21: ScrollingAreaMessageHandler.Attach(); break;
            case 22: ListAreaMessageHandler.Attach(); break;
            default: return;
            }
            GameController.ShowWaitMessage(AreaTexts.Loading);
            AreaRequests.GetInstance().SendCmd6();
        }

        // 7: the choice, then records of id, two packed numbers (low and high nibble), two flag
        // bits and a value, to the record screen.
        static void ReadRecords(ByteReader r)
        {
            sbyte choice = r.ReadByte();
            ObjectList records = new ObjectList();
            while (r.Available() > 0)
            {
                AreaRecord record = new AreaRecord();
                record.id = r.ReadByte();
                int packed = r.ReadUnsignedByte();
                int flags = r.ReadUnsignedByte();
                record.value = r.ReadInt();
                record.low = (byte)(packed % 16);
                record.high = (byte)(packed / 16);
                record.first = (byte)(flags & 1);
                record.second = (byte)((flags >> 1) & 1);
                record.valueText = GameController.FormatNumber(record.value);
                records.Add(record);
            }
            AreaRecordScreen screen = AreaRecordScreen.GetInstance();
            screen.choice = choice;
            DebugLog.LogValue(AreaTexts.RecordsShown);
            screen.records = records;
            screen.Show();
            screen.AfterShow();
            GameController.HideMessageBox();
        }

        // 8: the area's member list, under the controller's busy transition.
        static void ReadMembers(ByteReader r)
        {
            GameController.TransitionState = 0;
            sbyte map = r.ReadByte();
            sbyte zone = r.ReadByte();
            int a = r.ReadInt();
            int b = r.ReadInt();
            ObjectList members = new ObjectList();
            while (r.Available() > 0)
                members.Add(ReadMember(r));
            AreaBase area = CurrentArea;
            area.OnMembers(map, zone, a, b, members);
            ExtraArea.RefreshFlag = 1;
            AreaBase.TableFlagC = 0;
            GameCharacter player = GameSettings.Player;
            for (int i = 0; i < members.Count(); i++)
            {
                GameCharacter member = (GameCharacter)members.Get(i);
                if (member.id == a)
                    member.areaFlag = true;
                if (player != null && member.id == player.id)
                    player.SetBalance(member.GetBalance());
            }
            int kind = TableListScreen.AreaKind;
            area.ResetObjects(kind == 0 ? 60 : kind == 1 ? 61 : 65);
            area.Show();
            ExtraArea.RefreshFlag = 1;
            AreaBase.TableFlagB = 0;
            GameController.HideMessageBox();
            GameController.TransitionState = 1;
        }

        // One member of 8. The player's own record fills the player's character, which keeps its
        // items; an identifier of -1 is an empty seat.
        static GameCharacter ReadMember(ByteReader r)
        {
            GameCharacter character = new GameCharacter();
            int id = r.ReadInt();
            character.id = id;
            if (id == -1)
            {
                character.SetName("");
                return character;
            }
            bool own = GameSettings.Player != null && id == GameSettings.Player.id;
            if (own)
                character = GameSettings.Player;
            character.SetName(r.ReadString());
            character.SetBalance(r.ReadInt());
            int k = r.ReadByte();
            for (int i = 0; i < k; i++)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = r.ReadShort();
                if (!own)
                    character.AddItem(entry);
            }
            character.SetExperience(r.ReadInt());
            character.areaFlag = r.ReadBool();
            character.SetExperience(character.experience);
            character.SetBalance(character.GetBalance());
            character.iconId = r.ReadShort();
            return character;
        }

        // The member of 12 (after its seat byte).
        static GameCharacter ReadSeatMember(ByteReader r)
        {
            GameCharacter character = new GameCharacter();
            character.id = r.ReadInt();
            character.SetName(r.ReadString());
            character.SetBalance(r.ReadInt());
            int k = r.ReadByte();
            for (int i = 0; i < k; i++)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = r.ReadShort();
                character.AddItem(entry);
            }
            character.facing = MapWalker.DefaultFacing;
            character.SetExperience(r.ReadInt());
            character.iconId = r.ReadShort();
            character.areaFlag = false;
            return character;
        }

        // 52: an object's balance grows; its seat shows the text and the change.
        static void ReadBalanceChange(ByteReader r)
        {
            r.ReadByte();
            r.ReadByte();
            int id = r.ReadInt();
            int amount = r.ReadInt();
            string text = r.ReadString();
            if (amount == 0)
                return;
            AreaBase area = CurrentArea;
            GameCharacter target = area.FindObjectById(id);
            if (target == null)
                return;
            target.SetBalance(target.GetBalance() + amount);
            if (id == PlayerId())
                GameSettings.Player.SetBalance(target.GetBalance());
            area.ShowSeatText(id, text);
            area.ShowBalanceChange(id, amount);
        }
    }

    // The left-the-area box's command: the loading box, then 7 with the current map byte.
    public class AreaReloadAction : IUiAction
    {
        public void Run()
        {
            GameController.ShowLoading();
            AreaRequests.GetInstance().SendCmd7(AreaBase.CurrentMap);
        }
    }
}
