using System;
using System.Threading;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Net
{
    // The main request builders: login, the main screen, the option and choice dialogs, the
    // payment flow and the data caches. Each begins a message with its command, writes its body
    // in the request's order and queues it on the transport. Guarded builders write inside one
    // guard: a failing write is logged and the message still goes out with the fields written
    // before it; the others pass a writer's failure (a missing text) on to their caller.
    public class GameRequests : RequestBase
    {
        static GameRequests instance;

        public GameRequests(INetTransport transport)
            : base(transport)
        {
        }

        // Made on first use with the shared transport, which it keeps.
        public static GameRequests GetInstance()
        {
            if (instance == null)
                instance = new GameRequests(NetTransport.GetInstance());
            return instance;
        }

        ByteWriter W
        {
            get { return message.GetWriter(); }
        }

        // ---- Login ----

        // Once per connection, right after the connect: the messages wait in the send queue
        // until the key has come. The device identifier is never logged.
        public void SendLoginSequence()
        {
            Begin(-1);
            W.WriteByte(GameSettings.GameMode);
            Send();
            Guarded(-17, delegate {
                W.WriteByte(GameSettings.ProviderId);
                W.WriteInt(10000);
                W.WriteString(NetTexts.ClientText);
                W.WriteInt(10000);
                W.WriteInt(GameController.ScreenWidth);
                W.WriteInt(GameController.ScreenHeight);
                W.WriteBool(true);
                W.WriteByte(UiComponent.Unit - 1);
            });
            Begin(-79);
            W.WriteString(GameSettings.Agent);
            Send();
            GameController.LoginText = NetTexts.ChannelStart + GameSettings.ProviderId + NetTexts.ChannelSeparator + GameSettings.Agent;
            Begin(-86);
            W.WriteByte(2);
            W.WriteByte(GameSettings.DeviceVariant);
            W.WriteString(SystemInfo.deviceUniqueIdentifier + "");
            Send();
        }

        // ---- The builders, by command ----

        public void SendCmd18(int b1, int b2, string text)
        {
            Guarded(18, delegate { W.WriteByte(b1); W.WriteByte(b2); W.WriteString(text); });
        }

        public void SendCmd19(int b1, int b2, int value)
        {
            Guarded(19, delegate { W.WriteByte(b1); W.WriteByte(b2); W.WriteInt(value); });
        }

        public void SendCmd20(int b1, int b2)
        {
            Guarded(20, delegate { W.WriteByte(b1); W.WriteByte(b2); });
        }

        // A missing text goes out as the empty text.
        public void SendCmdM55(int b, string text)
        {
            Guarded(-55, delegate { W.WriteByte(b); W.WriteString(text ?? ""); });
        }

        public void SendCmd34(int id)
        {
            Begin(34);
            W.WriteInt(id);
            Send();
        }

        // The login form's texts: never logged.
        public void SendCmdM2(string a, string b, string c)
        {
            Guarded(-2, delegate { W.WriteString(a); W.WriteString(b); W.WriteString(c); });
        }

        public void SendCmd61(int b)
        {
            Begin(61);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM30(string a, string b, string c)
        {
            Begin(-30);
            W.WriteString(a);
            W.WriteString(b);
            W.WriteString(c);
            Send();
        }

        public void SendCmdM6(int a, string text)
        {
            Guarded(-6, delegate { W.WriteInt(a); W.WriteString(text); });
        }

        public void SendCmdM23()
        {
            Begin(-23);
            Send();
        }

        public void SendCmd57(string text, string recipient)
        {
            Guarded(57, delegate { W.WriteString(text); W.WriteString(recipient); });
        }

        // The player's calmness, the count of the player's items and each item's record id.
        public void SendCmdM35()
        {
            Guarded(-35, delegate {
                GameCharacter player = GameSettings.Player;
                W.WriteByte(player.calmness);
                int n = player.items == null ? 0 : player.items.Count();
                W.WriteByte(n);
                for (int i = 0; i < n; i++)
                    W.WriteShort(((CharacterItem)player.items.Get(i)).itemId);
            });
        }

        public void SendCmdM36(int a, int b)
        {
            Guarded(-36, delegate { W.WriteShort(unchecked((short)a)); W.WriteByte(b); });
        }

        public void SendCmdM47(int id)
        {
            Begin(-47);
            W.WriteInt(id);
            Send();
        }

        public void SendCmdM48(int a, int b)
        {
            Guarded(-48, delegate { W.WriteShort(unchecked((short)a)); W.WriteByte(b); });
        }

        public void SendCmdM1(int state)
        {
            Begin(-1);
            W.WriteByte(state);
            DebugLog.LogValue("Sending client state " + (sbyte)state);
            Send();
        }

        public void SendCmdM49(int b)
        {
            Begin(-49);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM52(int id)
        {
            Begin(-52);
            W.WriteInt(id);
            Send();
        }

        public void SendCmdM53(int b)
        {
            Begin(-53);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM59(int a, int b, int index)
        {
            Guarded(-59, delegate { W.WriteInt(a); W.WriteByte(b); W.WriteByte(index); });
        }

        public void SendCmdM60(int a, int b, string text)
        {
            Guarded(-60, delegate { W.WriteInt(a); W.WriteByte(b); W.WriteString(text); });
        }

        public void SendCmdM61(int id)
        {
            Begin(-61);
            W.WriteInt(id);
            Send();
        }

        public void SendCmdM56(string a, string b, string c)
        {
            Guarded(-56, delegate { W.WriteString(a); W.WriteString(b); W.WriteString(c); });
        }

        public void SendCmdM62(string a, string b)
        {
            Guarded(-62, delegate { W.WriteString(a); W.WriteString(b); });
        }

        public void SendCmdM64(int a, int b)
        {
            Guarded(-64, delegate { W.WriteShort(unchecked((short)a)); W.WriteShort(unchecked((short)b)); });
        }

        public void SendCmdM72(int id, string text)
        {
            Guarded(-72, delegate { W.WriteInt(id); W.WriteString(text); });
        }

        public void SendCmdM81(int id, int b, int c, int d)
        {
            Guarded(-81, delegate { W.WriteInt(id); W.WriteByte(b); W.WriteShort(unchecked((short)c)); W.WriteByte(d); });
        }

        public void SendCmdM83(int a, int b)
        {
            Guarded(-83, delegate { W.WriteShort(unchecked((short)a)); W.WriteInt(b); });
        }

        public void SendCmdM58(int b)
        {
            Begin(-58);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM90(int b)
        {
            Begin(-90);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM88(string text, int b)
        {
            Guarded(-88, delegate { W.WriteByte(b); W.WriteString(text); });
        }

        public void SendCmdM87()
        {
            Begin(-87);
            Send();
        }

        public void SendCmdM88Variant2(string a, string b)
        {
            Guarded(-88, delegate { W.WriteByte(1); W.WriteString(a); W.WriteString(b); });
        }

        public void SendCmdM89(int a, int b, int c)
        {
            Guarded(-89, delegate { W.WriteByte(a); W.WriteShort(unchecked((short)b)); W.WriteShort(unchecked((short)c)); });
        }

        public void SendCmdM96()
        {
            Begin(-96);
            Send();
        }

        // -1: an empty body.
        public void SendCmdM92(int b)
        {
            Begin(-92);
            if (b != -1)
                W.WriteByte(b);
            Send();
        }

        public void SendCmdM94(int b)
        {
            Begin(-94);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM93(int a, int b)
        {
            Begin(-93);
            W.WriteByte(a);
            W.WriteByte(b);
            Send();
        }

        public void SendCmdM95(int id)
        {
            Guarded(-95, delegate { W.WriteByte(GameScreen.pendingSet); W.WriteByte(GameScreen.pendingKind); W.WriteShort(unchecked((short)id)); });
        }

        public void SendCmdM97(int id)
        {
            Begin(-97);
            W.WriteShort(unchecked((short)id));
            Send();
        }

        public void SendCmdM98(int id)
        {
            Begin(-98);
            W.WriteShort(unchecked((short)id));
            Send();
        }

        public void SendCmdM91(string text)
        {
            Begin(-91);
            W.WriteString(text);
            Send();
        }

        public void SendCmdM20(int id)
        {
            Begin(-20);
            W.WriteInt(id);
            Send();
        }

        public void SendCmdM30Variant2(string text)
        {
            Begin(-30);
            W.WriteString(text);
            Send();
        }
    }
}
