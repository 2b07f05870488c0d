using Game.Areas;
using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The handler of the two object areas behind the area message handler (kinds 1 and 5): moves,
    // turns and messages of the area's objects, and 37's results. Every command but 37 starts
    // with the map and zone bytes and is ignored for another area. One message inside one guard.
    public class AreaObjectMessageHandler : GuardedSubHandler
    {
        static readonly AreaObjectMessageHandler shared = new AreaObjectMessageHandler();

        // Mode 0: the tile area; any other mode: the object area.
        public static void Attach(int mode)
        {
            AreaBase.TableMode = 2;
            DebugLog.LogValue("Object area mode " + mode);
            TableListScreen.AreaKind = 0;
            if (mode == 0)
            {
                AreaTextScreen.TitleText = AreaTexts.AreaNames[2];
                AreaMessageHandler.CurrentArea = TileArea.GetInstance();
            }
            else
            {
                AreaTextScreen.TitleText = AreaTexts.AreaNames[1];
                AreaMessageHandler.CurrentArea = FiveInRowArea.GetInstance();
            }
            AreaMessageHandler.SecondLevel = shared;
        }

        // A number with its sign: "+" before one that is not negative.
        internal static string Signed(int value)
        {
            return (value >= 0 ? AreaTexts.Plus : "") + value;
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            AreaBase area = AreaMessageHandler.CurrentArea;
            if (message.Command == 37)
            {
                ReadResults(r, area);
                return;
            }
            sbyte map = r.ReadByte();
            sbyte zone = r.ReadByte();
            if (!AreaBase.IsCurrentZone(map, zone))
                return;
            switch (message.Command)
            {
            case 20:
            {
                sbyte b = r.ReadByte();
                int v = r.ReadInt();
                GameController.HideMessageBox();
                area.OnCmd20(b, v);
                area.Show();
                break;
            }
            case 21:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                sbyte c = r.ReadByte();
                area.OnCmd21(a, b, c, r.ReadInt());
                break;
            }
            case 22:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                sbyte c = r.ReadByte();
                area.OnCmd21(a, b, c, -1);
                area.ShowAreaMessage(area.FindObjectById(a).name + AreaTexts.ObjectTaken);
                area.ClearObjectMarks();
                break;
            }
            case 23:
            {
                r.ReadInt();
                area.ShowAreaMessage(r.ReadString());
                area.ClearObjectMarks();
                break;
            }
            case 25:
                area.ShowAreaMessage(AreaTexts.NoMove);
                area.ClearObjectMarks();
                break;
            }
        }

        // 37: per entry the object's new experience and two lines, to the two-page screen's list.
        static void ReadResults(ByteReader r, AreaBase area)
        {
            ObjectList lines = new ObjectList();
            while (r.Available() > 0)
            {
                sbyte outcome = r.ReadByte();
                int id = r.ReadInt();
                int gain = r.ReadInt();
                int third = r.ReadInt();
                GameCharacter target = area.FindObjectById(id);
                target.SetExperience(target.experience + gain);
                int n = gain * 100 / (target.level * 100);
                string first = target.name;
                if (outcome == 1)
                    first += AreaTexts.Separator + AreaTexts.Win;
                else if (outcome == -1)
                    first += AreaTexts.Separator + AreaTexts.Loss;
                else if (outcome == 0)
                    first += AreaTexts.Separator + AreaTexts.Draw;
                lines.Add(first);
                if (gain == 0 && third == 0)
                    lines.Add(AreaTexts.NoChange);
                else
                    lines.Add(AreaTexts.Experience + Signed(n) + AreaTexts.PercentEnd + AreaTexts.Amount + Signed(third) + AreaTexts.Unit + AreaTexts.Close);
            }
            ListPopup.GetInstance().SetItems(lines);
        }
    }
}
