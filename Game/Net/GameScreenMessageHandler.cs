using System;
using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The second-level handler of the main map screen (installed by state 9 and by the
    // alternative map's entry -65): characters joining, leaving, moving and removed, the
    // screen's replies and the choice screen's. Every other command is ignored. One message is
    // handled inside one guard: a failure is logged and the rest of that message dropped.
    public class GameScreenMessageHandler : GuardedSubHandler
    {
        // Made by the first Install.
        static GameScreenMessageHandler shared;

        public static void Install()
        {
            if (shared == null)
                shared = new GameScreenMessageHandler();
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        // A character entering the map: identifier, name, worn items, position, badge, score and
        // icon, handed to the main screen.
        public static void ReadCharacterJoin(NetMessage message)
        {
            ByteReader r = message.GetReader();
            GameCharacter character = MessageDispatcher.ReadCharacterRecord(r);
            character.scoreComplement = (sbyte)(100 - r.ReadByte());
            character.iconId = r.ReadShort();
            GameScreen.GetInstance().OnCharacterJoined(character);
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            switch (message.Command)
            {
            case 51:
                ReadCharacterJoin(message);
                break;
            case 53:
                GameScreen.GetInstance().OnCharacterRemoved(r.ReadInt());
                break;
            case 54:
                MessageDispatcher.ReadMoveNotice(message);
                break;
            case 55:
                MessageDispatcher.ReadLeaveNotice(message);
                break;
            case 57:
            {
                int id = r.ReadInt();
                GameScreen.GetInstance().OnCmd57(id, r.ReadByte());
                break;
            }
            case 58:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                short c = r.ReadShort();
                string text = c == -1 ? r.ReadString() : "";
                int d = r.ReadInt();
                GameScreen.GetInstance().OnCmd58(a, b, c, text, d, r.ReadByte());
                break;
            }
            case 59:
            {
                int a = r.ReadInt();
                int b = r.ReadInt();
                short c = r.ReadShort();
                string text = "";
                short d = 0;
                if (c == -1)
                    text = r.ReadString();
                else
                    d = r.ReadShort();
                GameScreen.GetInstance().OnCmd59(a, b, c, text, d);
                break;
            }
            case 60:
            {
                int[] values = new int[Math.Max((int)r.ReadByte(), 0)];
                for (int i = 0; i < values.Length; i++)
                    values[i] = r.ReadByte();
                GameScreen.GetInstance().OnCmd60(values);
                GameController.HideMessageBox();
                break;
            }
            case 78:
                break;
            case 82:
                FishingScreen.GetInstance().OnCastReported(r.ReadInt());
                break;
            case 84:
            {
                int a = r.ReadInt();
                FishingScreen.GetInstance().OnResult(a, r.ReadShort());
                break;
            }
            case 85:
                FishingScreen.GetInstance().OnLineFinished(r.ReadInt());
                break;
            case 86:
            {
                bool flag = r.ReadBool();
                FishingScreen.GetInstance().OnFishingAllowed(flag, flag ? "" : r.ReadString());
                break;
            }
            case 87:
            {
                int a = r.ReadInt();
                FishingScreen.GetInstance().OnOtherLine(a, r.ReadByte());
                break;
            }
            case 88:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                sbyte c = r.ReadByte();
                int d = r.ReadInt();
                FishingScreen.GetInstance().ShowCatchInfo(a, b, c, d, r.ReadShort());
                break;
            }
            case 91:
            {
                int a = r.ReadInt();
                short b = r.ReadShort();
                short c = r.ReadShort();
                sbyte[][] arrays = new sbyte[Math.Max((int)r.ReadByte(), 0)][];
                for (int i = 0; i < arrays.Length; i++)
                    arrays[i] = ReadBlock(r, r.ReadShort());
                FishingScreen.GetInstance().OnBite(a, b, c, arrays);
                break;
            }
            case -68:
            {
                sbyte b = r.ReadByte();
                GameScreen.GetInstance().OnCmdM68(b, r.ReadInt());
                break;
            }
            case -69:
                GameController.ShowMessageOk(NetTexts.EnterAltMapPrompt, new EnterAltMapAction());
                break;
            }
        }

        // A 16-bit count of raw bytes: negative, or more than the body still holds, is a damaged
        // body, refused before anything is allocated for it.
        static sbyte[] ReadBlock(ByteReader r, int n)
        {
            if (n < 0 || n > r.Available())
                throw new FormatException("A block of " + n + " bytes where the body holds " + Math.Max(r.Available(), 0));
            sbyte[] bytes = new sbyte[n];
            r.ReadInto(bytes);
            return bytes;
        }
    }
}
