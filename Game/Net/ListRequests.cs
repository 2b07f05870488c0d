using System;
using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The requests that move between maps and fetch lists: above all 50, the map entry request,
    // whose reply the dispatcher reads. Codes 54, 58, 59, 60 and 77 also travel from
    // ItemRequests with other bodies. Guarded requests write their body inside one handler that
    // logs a failure and sends the fields written before it. Main thread only.
    public class ListRequests : RequestBase
    {
        // The game mode in which the text request goes out as 77 instead of 55.
        public const int TextRequestMode = 10;

        static ListRequests instance;

        // The shared builder over the shared transport, made on first use.
        public static ListRequests GetInstance()
        {
            if (instance == null)
                instance = new ListRequests();
            return instance;
        }

        ListRequests()
        {
        }

        // For tests: a builder over another transport.
        internal ListRequests(INetTransport transport)
            : base(transport)
        {
        }

        // The loading box comes up first; the reply closes it through the screens. Then a, b and
        // the low 16 bits of the world's saved position.
        public void SendCmd50(int a, int b)
        {
            GameController.ShowLoading();
            Guarded(50, delegate
            {
                WriteByte(a);
                WriteByte(b);
                WriteShort(World.savedX);
                WriteShort(World.savedY);
            });
        }

        public void SendCmd54(int a, int b, int c)
        {
            Guarded(54, delegate
            {
                WriteShort(a);
                WriteShort(b);
                WriteByte(c);
            });
        }

        // 77 only while the game mode is exactly 10, else 55.
        public void SendCmd77Or55(string text)
        {
            Begin(GameSettings.GameMode == TextRequestMode ? (sbyte)77 : (sbyte)55);
            WriteString(text);
            Send();
        }

        public void SendCmdM21(int id)
        {
            Begin(-21);
            WriteInt(id);
            Send();
        }

        public void SendCmdM19(int id, bool flag)
        {
            Guarded(-19, delegate
            {
                WriteInt(id);
                WriteBool(flag);
            });
        }

        public void SendCmd58(int id, int a, int b)
        {
            Guarded(58, delegate
            {
                WriteInt(id);
                WriteShort(a);
                WriteByte(b);
            });
        }

        public void SendCmd59(int id, int a)
        {
            Guarded(59, delegate
            {
                WriteInt(id);
                WriteShort(a);
            });
        }

        public void SendCmdM22(int id)
        {
            Begin(-22);
            WriteInt(id);
            Send();
        }

        public void SendCmd60(int b)
        {
            Begin(60);
            WriteByte(b);
            Send();
        }

        public void SendCmdM38(int a)
        {
            Begin(-38);
            WriteShort(a);
            Send();
        }

        public void SendCmd82()
        {
            Begin(82);
            Send();
        }

        // The flag, the number of values (one byte), then each value's byte.
        public void SendCmd84(bool flag, sbyte[] values)
        {
            Guarded(84, delegate
            {
                WriteBool(flag);
                WriteByte(values.Length);
                for (int i = 0; i < values.Length; i++)
                    WriteByte(values[i]);
            });
        }

        public void SendCmd85()
        {
            Begin(85);
            Send();
        }

        public void SendCmd86()
        {
            Begin(86);
            Send();
        }

        public void SendCmdM68(int a, int id)
        {
            Guarded(-68, delegate
            {
                WriteByte(a);
                WriteInt(id);
            });
        }

        public void SendCmdM77(int id, int a, int b)
        {
            Guarded(-77, delegate
            {
                WriteInt(id);
                WriteByte(a);
                WriteByte(b);
            });
        }

        public void SendCmdM78(int id, int a, int b)
        {
            Guarded(-78, delegate
            {
                WriteInt(id);
                WriteByte(a);
                WriteShort(b);
            });
        }
    }
}
