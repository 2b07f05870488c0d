using System;
using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // A handler behind the area message handler for an area whose messages all start with the
    // map and zone bytes: a message for another map or zone is ignored, unread past those two
    // bytes; the rest goes to the area's own command table, inside the area message handler's
    // guard (and the subclass's own, where it has one).
    public abstract class ZoneAreaHandler : ISubHandler
    {
        public void Handle(NetMessage message)
        {
            ByteReader r = message.GetReader();
            sbyte map = r.ReadByte();
            sbyte zone = r.ReadByte();
            if (!AreaBase.IsCurrentZone(map, zone))
                return;
            HandleInZone(message.Command, r);
        }

        // The message's command with the reader past the map and zone bytes.
        protected abstract void HandleInZone(sbyte command, ByteReader r);

        // The attach: the areas' table mode, the lobby's area kind, the area title (hallText while
        // the overlay is open or in the controller's mode 0, otherwise text) with the area, which
        // becomes the current one, and the handler installed. The area is got only after the
        // mode and kind are set, as its first use may build it.
        protected static void AttachArea(int tableMode, sbyte areaKind, int hallText, int text, Func<AreaBase> area, ISubHandler handler)
        {
            AreaBase.TableMode = tableMode;
            TableListScreen.AreaKind = areaKind;
            int selected = OverlayScreen.IsActive || GameController.ClientMode == 0 ? hallText : text;
            AreaTextScreen.SelectText(selected, area());
            AreaMessageHandler.SecondLevel = handler;
        }

        // Fills the row with signed bytes in order; a message that ends inside it fails with the
        // bytes before the end already written.
        protected static void ReadRow(ByteReader r, sbyte[] row)
        {
            for (int i = 0; i < row.Length; i++)
                row[i] = r.ReadByte();
        }

        // A new row of count signed bytes.
        protected static sbyte[] ReadRow(ByteReader r, int count)
        {
            sbyte[] row = new sbyte[count];
            ReadRow(r, row);
            return row;
        }
    }
}
