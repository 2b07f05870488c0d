using System;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The requests of the map screens, the areas, the data cache and the dispatcher: one
    // operation per request, each a begin, its body fields in order, then Send. The data-table
    // requests (-11, -14, -15, -16, -37, -40, -41) are answered under their own codes.
    //
    // Guarded requests write their body inside one handler that logs a failure (a missing
    // marker or item list) and sends the fields written before it. Main thread only.
    public class MapRequests : RequestBase
    {
        // Map pixels per tile: a marker's position over this is its tile column and row.
        public const int TileSize = 24;

        static MapRequests instance;

        // The shared builder over the shared transport, made on first use.
        public static MapRequests GetInstance()
        {
            if (instance == null)
                instance = new MapRequests();
            return instance;
        }

        MapRequests()
        {
        }

        // For tests: a builder over another transport.
        internal MapRequests(INetTransport transport)
            : base(transport)
        {
        }

        public void SendCmdM11()
        {
            Begin(-11);
            Send();
        }

        public void SendCmdM14(int value)
        {
            Begin(-14);
            WriteShort(value);
            Send();
            ShowWaitBox();
        }

        public void SendCmdM15()
        {
            Begin(-15);
            Send();
            ShowWaitBox();
        }

        public void SendCmdM16()
        {
            Begin(-16);
            Send();
            ShowWaitBox();
        }

        public void SendCmdM37()
        {
            Begin(-37);
            Send();
            ShowWaitBox();
        }

        public void SendCmdM40()
        {
            Begin(-40);
            Send();
        }

        public void SendCmdM41()
        {
            Begin(-41);
            Send();
        }

        // Only in game modes 9 and 11; in any other nothing is built or sent.
        public void SendCmd57(int value)
        {
            if (GameSettings.GameMode != 9 && GameSettings.GameMode != 11)
                return;
            Begin(57);
            WriteByte(value);
            Send();
        }

        public void SendCmdM24(int a, int b)
        {
            Guarded(-24, delegate
            {
                WriteShort(a);
                WriteByte(b);
            });
        }

        // The value, the item count, the low 8 bits of each item, then a 16-bit 0.
        public void SendCmdM46(short[] items, int value)
        {
            Guarded(-46, delegate
            {
                WriteShort(value);
                WriteShort(items.Length);
                for (int i = 0; i < items.Length; i++)
                    WriteByte(items[i]);
                WriteShort(0);
            });
        }

        public void SendCmdM43()
        {
            Begin(-43);
            Send();
        }

        // The marker's entry id, its tile column and row, its kind.
        public void SendCmdM74(MapMarker marker)
        {
            Guarded(-74, delegate
            {
                WriteShort(marker.entryId);
                WriteByte(marker.x / TileSize);
                WriteByte(marker.y / TileSize);
                WriteByte(marker.kind);
            });
        }

        // The loading box comes up before the request is built.
        public void SendCmdM65(int value)
        {
            GameController.ShowLoading();
            Begin(-65);
            WriteInt(value);
            Send();
        }

        // The marker's entry id, its tile column and row, its transform byte.
        public void SendCmdM66(MapMarker marker)
        {
            Guarded(-66, delegate
            {
                WriteShort(marker.entryId);
                WriteByte(marker.x / TileSize);
                WriteByte(marker.y / TileSize);
                WriteByte(marker.transform);
            });
        }

        public void SendCmdM67(int value)
        {
            Begin(-67);
            WriteByte(value);
            Send();
        }

        public void SendCmdM69(int value)
        {
            Begin(-69);
            WriteInt(value);
            Send();
        }

        public void SendCmdM70(int value)
        {
            Begin(-70);
            WriteInt(value);
            Send();
        }

        public void SendCmdM71(int a, int b, int c, int d, int e, int f)
        {
            Guarded(-71, delegate
            {
                WriteShort(a);
                WriteByte(b);
                WriteByte(c);
                WriteByte(d);
                WriteByte(e);
                WriteByte(f);
            });
        }

        public void SendCmdM73()
        {
            Begin(-73);
            Send();
        }

        // The kind, the text, and the value only for kind 1.
        public void SendCmdM75(string text, int value, int kind)
        {
            Guarded(-75, delegate
            {
                WriteByte(kind);
                WriteString(text);
                if (kind == 1)
                    WriteInt(value);
            });
        }

        public void SendCmdM76(string text)
        {
            Begin(-76);
            WriteString(text);
            Send();
        }

        public void SendCmdM80(int value)
        {
            Begin(-80);
            WriteShort(value);
            Send();
        }

        // The low 8 bits of the sprite definition's 16-bit id.
        public void SendCmdM84(short value)
        {
            Begin(-84);
            WriteByte(value);
            Send();
        }

        // After a data-table request: the wait box, with the screen left visible beside it (no
        // backdrop); the reply's handler closes it.
        static void ShowWaitBox()
        {
            GameController.ShowWaitMessage(GameTexts.WaitingText);
            MessageBox.dimBackground = false;
        }
    }
}
