using System;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The requests of the item and list screens and of the item data tables: the codes 51 to 75,
    // answered under the same codes. Guarded requests write their body inside one handler that
    // logs a failure and sends the fields written before it. Main thread only.
    public partial class ItemRequests : RequestBase
    {
        static ItemRequests instance;

        // The shared builder over the shared transport, made on first use.
        public static ItemRequests GetInstance()
        {
            if (instance == null)
                instance = new ItemRequests();
            return instance;
        }

        ItemRequests()
        {
        }

        // For tests: a builder over another transport.
        internal ItemRequests(INetTransport transport)
            : base(transport)
        {
        }

        public void SendCmd51()
        {
            Begin(51);
            Send();
        }

        // The wait box comes up once the request is queued, so it is up before any reply.
        public void SendCmd54(int id)
        {
            Begin(54);
            WriteShort(id);
            Send();
            GameController.ShowWaitMessage(GameTexts.WaitingText);
        }

        public void SendCmd55()
        {
            Begin(55);
            Send();
            GameController.ShowWaitMessage(GameTexts.WaitingText);
        }

        public void SendCmd56()
        {
            Begin(56);
            Send();
            GameController.ShowWaitMessage(GameTexts.WaitingText);
        }

        public void SendCmd60()
        {
            Begin(60);
            Send();
        }

        public void SendCmd61(int id)
        {
            Begin(61);
            WriteInt(id);
            Send();
        }

        // Closes the message box once the request is queued.
        public void SendCmd62(int id, int a, int b)
        {
            Guarded(62, delegate
            {
                WriteShort(id);
                WriteByte(a);
                WriteByte(b);
            });
            GameController.HideMessageBox();
        }

        public void SendCmd63(int id)
        {
            Begin(63);
            WriteShort(id);
            Send();
        }

        public void SendCmd64(int id, int a, int b)
        {
            Guarded(64, delegate
            {
                WriteInt(id);
                WriteByte(a);
                WriteByte(b);
            });
        }

        public void SendCmd65(int id, int a, int b)
        {
            Guarded(65, delegate
            {
                WriteInt(id);
                WriteByte(a);
                WriteShort(b);
            });
        }

        public void SendCmd66(int id, int a)
        {
            SendIdAndByte(66, id, a);
        }

        public void SendCmd69(int id)
        {
            Begin(69);
            WriteInt(id);
            Send();
        }

        public void SendCmd70(int id, int a)
        {
            SendIdAndByte(70, id, a);
        }

        // Buying an animal drops the farm held from the last farm reply (the farm entrance then
        // asks for the farm again, so the bought animal shows) and closes the message box before
        // the request is built; then the entry's id and a.
        public void SendCmd71(TableRecord entry, int a)
        {
            FarmScreen.cells = null;
            GameController.HideMessageBox();
            Guarded(71, delegate
            {
                WriteByte(entry.Id);
                WriteByte(a);
            });
        }

        public void SendCmd72(int id, int a)
        {
            SendIdAndByte(72, id, a);
        }

        public void SendCmd73(int id, int a)
        {
            SendIdAndByte(73, id, a);
        }

        public void SendCmd74(int id, int a)
        {
            SendIdAndByte(74, id, a);
        }

        public void SendCmd75(int id, int a)
        {
            SendIdAndByte(75, id, a);
        }

        // The guarded body of 66, 70 and 72 to 75: a 32-bit id, then a byte.
        void SendIdAndByte(sbyte command, int id, int a)
        {
            Guarded(command, delegate
            {
                WriteInt(id);
                WriteByte(a);
            });
        }
    }
}
