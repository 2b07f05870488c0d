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
            Begin(50);
            try
            {
                WriteByte(a);
                WriteByte(b);
                WriteShort(World.savedX);
                WriteShort(World.savedY);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }

        public void SendCmd54(int a, int b, int c)
        {
            Begin(54);
            try
            {
                WriteShort(a);
                WriteShort(b);
                WriteByte(c);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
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
            Begin(-19);
            try
            {
                WriteInt(id);
                WriteBool(flag);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }

        public void SendCmd58(int id, int a, int b)
        {
            Begin(58);
            try
            {
                WriteInt(id);
                WriteShort(a);
                WriteByte(b);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }

        public void SendCmd59(int id, int a)
        {
            Begin(59);
            try
            {
                WriteInt(id);
                WriteShort(a);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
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
            Begin(84);
            try
            {
                WriteBool(flag);
                WriteByte(values.Length);
                for (int i = 0; i < values.Length; i++)
                    WriteByte(values[i]);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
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
            Begin(-68);
            try
            {
                WriteByte(a);
                WriteInt(id);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }

        public void SendCmdM77(int id, int a, int b)
        {
            Begin(-77);
            try
            {
                WriteInt(id);
                WriteByte(a);
                WriteByte(b);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }

        public void SendCmdM78(int id, int a, int b)
        {
            Begin(-78);
            try
            {
                WriteInt(id);
                WriteByte(a);
                WriteShort(b);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }
    }
}
