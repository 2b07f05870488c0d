using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The map, item and list request builders. Call runs one builder by its name on the shared
    // builders (the shared transport, which the tests connect to the game-server peer), then
    // queues the separator frame (SeparatorCommand, empty), so that the peer's record shows what
    // each call sent, nothing included. Order runs one on builders over a recorder and says
    // what the message box looked like when the request was handed over, and after the call.
    public static class BuilderProbe
    {
        public const sbyte SeparatorCommand = 127;

        sealed class Separator : RequestBase
        {
        }

        // Queues the separator frame that ends a case on the shared transport.
        public static void SendSeparator()
        {
            Separator separator = new Separator();
            separator.Begin(SeparatorCommand);
            separator.Send();
        }

        // What one case reports, or "raised MESSAGE" for an operation that is still to come, with
        // the separator queued after it.
        public static string ReportThenSeparate(System.Func<string> runCase)
        {
            string result;
            try
            {
                result = runCase();
            }
            catch (System.NotImplementedException failure)
            {
                result = "raised " + failure.Message;
            }
            SendSeparator();
            return result;
        }

        // Keeps what the builder hands over and the box's state at that moment.
        sealed class Recorder : INetTransport
        {
            public NetMessage last;
            public string boxAtSend = "nothing sent";
            public bool IsConnected() { return false; }
            public void SetListener(NetListener l) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message)
            {
                last = message;
                boxAtSend = Box();
            }
            public void Disconnect() { }
        }

        // Game mode 8, a message box with no dialog up and its backdrop on, no saved position,
        // no farm held; the shared transport closed.
        public static void Reset()
        {
            TransportProbe.NameMainThread();
            NetTransport.GetInstance().Disconnect();
            GameSettings.GameMode = 8;
            GameController.MessageBox = new MessageBox();
            GameController.ActiveDialog = null;
            MessageBox.dimBackground = true;
            World.savedX = 0;
            World.savedY = 0;
            FarmScreen.cells = null;
        }

        public static void Connect(int port)
        {
            NetTransport.GetInstance().Connect("127.0.0.1", port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        // The builder `call` in game mode `mode` on the shared builders, then the separator.
        public static void Call(string call, int mode, int[] args, string text)
        {
            GameSettings.GameMode = mode;
            const string area = "AreaRequests.";
            if (call.StartsWith(area))
                AreaProbe.Call(call.Substring(area.Length), args, text);
            else
                Run(MapRequests.GetInstance(), ItemRequests.GetInstance(), ListRequests.GetInstance(), call, args, text);
            Separator separator = new Separator();
            separator.Begin(SeparatorCommand);
            separator.Send();
        }

        // The builder `call` (no arguments given: zeros) with the question box up, the backdrop
        // on and a farm held from a farm reply: { the box when the request was handed over, the box
        // after the call, the backdrop and whether the farm is still held after it }.
        public static string[] Order(string call)
        {
            GameController.MessageBox.mode = MessageBox.Closed;
            GameController.MessageBox.Show("Question", null);
            MessageBox.dimBackground = true;
            FarmScreen.cells = new ObjectList();
            Recorder recorder = new Recorder();
            Run(new MapRequests(recorder), new ItemRequests(recorder), new ListRequests(recorder), call, new int[8], "");
            return new string[] { recorder.boxAtSend, Box(), "backdrop " + (MessageBox.dimBackground ? "on" : "off") + ", farm " + (FarmScreen.cells != null ? "held" : "dropped") };
        }

        // "no box", or "box '<text>' mode <mode>" while the message box is the active dialog
        // ("box (waiting text) mode <mode>" for the game's waiting text).
        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            string text = box.text == GameTexts.WaitingText ? "(waiting text)" : "'" + box.text + "'";
            return "box " + text + " mode " + box.mode;
        }

        // One builder by its name. Arguments in the builder's order from args, texts from text;
        // a null text stays null. Where a builder takes more than numbers:
        //   MapRequests.SendCmdM46: args[0] the value, the rest the items;
        //   MapRequests.SendCmdM74, SendCmdM66: a marker at (args[0], args[1]) with kind args[2],
        //     entry id args[3] and transform args[4]; MarkerNull* pass no marker;
        //   ItemRequests.SendCmd71: a record with id args[0], then a = args[1]; EntryNull passes none;
        //   ListRequests.SendCmd50: a, b, then the world's saved x and y (args[2], args[3]);
        //   ListRequests.SendCmd84: flag args[0] != 0, the rest the values; ValuesNull passes none.
        static void Run(MapRequests map, ItemRequests item, ListRequests list, string call, int[] a, string text)
        {
            switch (call)
            {
            case "DialogReplyAction.Run": new DialogReplyAction((sbyte)a[0]).Run(); break;
            case "MapRequests.SendCmdM11": map.SendCmdM11(); break;
            case "MapRequests.SendCmdM14": map.SendCmdM14(a[0]); break;
            case "MapRequests.SendCmdM15": map.SendCmdM15(); break;
            case "MapRequests.SendCmdM16": map.SendCmdM16(); break;
            case "MapRequests.SendCmdM37": map.SendCmdM37(); break;
            case "MapRequests.SendCmdM40": map.SendCmdM40(); break;
            case "MapRequests.SendCmdM41": map.SendCmdM41(); break;
            case "MapRequests.SendCmd57": map.SendCmd57(a[0]); break;
            case "MapRequests.SendCmdM24": map.SendCmdM24(a[0], a[1]); break;
            case "MapRequests.SendCmdM46": map.SendCmdM46(Shorts(a, 1), a[0]); break;
            case "MapRequests.SendCmdM46ItemsNull": map.SendCmdM46(null, a[0]); break;
            case "MapRequests.SendCmdM43": map.SendCmdM43(); break;
            case "MapRequests.SendCmdM74": map.SendCmdM74(Marker(a)); break;
            case "MapRequests.SendCmdM74MarkerNull": map.SendCmdM74(null); break;
            case "MapRequests.SendCmdM65": map.SendCmdM65(a[0]); break;
            case "MapRequests.SendCmdM66": map.SendCmdM66(Marker(a)); break;
            case "MapRequests.SendCmdM66MarkerNull": map.SendCmdM66(null); break;
            case "MapRequests.SendCmdM67": map.SendCmdM67(a[0]); break;
            case "MapRequests.SendCmdM69": map.SendCmdM69(a[0]); break;
            case "MapRequests.SendCmdM70": map.SendCmdM70(a[0]); break;
            case "MapRequests.SendCmdM71": map.SendCmdM71(a[0], a[1], a[2], a[3], a[4], a[5]); break;
            case "MapRequests.SendCmdM73": map.SendCmdM73(); break;
            case "MapRequests.SendCmdM75": map.SendCmdM75(text, a[0], a[1]); break;
            case "MapRequests.SendCmdM76": map.SendCmdM76(text); break;
            case "MapRequests.SendCmdM80": map.SendCmdM80(a[0]); break;
            case "MapRequests.SendCmdM84": map.SendCmdM84((short)a[0]); break;

            case "ItemRequests.SendCmd51": item.SendCmd51(); break;
            case "ItemRequests.SendCmd54": item.SendCmd54(a[0]); break;
            case "ItemRequests.SendCmd55": item.SendCmd55(); break;
            case "ItemRequests.SendCmd56": item.SendCmd56(); break;
            case "ItemRequests.SendCmd60": item.SendCmd60(); break;
            case "ItemRequests.SendCmd61": item.SendCmd61(a[0]); break;
            case "ItemRequests.SendCmd62": item.SendCmd62(a[0], a[1], a[2]); break;
            case "ItemRequests.SendCmd63": item.SendCmd63(a[0]); break;
            case "ItemRequests.SendCmd64": item.SendCmd64(a[0], a[1], a[2]); break;
            case "ItemRequests.SendCmd65": item.SendCmd65(a[0], a[1], a[2]); break;
            case "ItemRequests.SendCmd66": item.SendCmd66(a[0], a[1]); break;
            case "ItemRequests.SendCmd69": item.SendCmd69(a[0]); break;
            case "ItemRequests.SendCmd70": item.SendCmd70(a[0], a[1]); break;
            case "ItemRequests.SendCmd71": item.SendCmd71(Record(a[0]), a[1]); break;
            case "ItemRequests.SendCmd71EntryNull": item.SendCmd71(null, a[1]); break;
            case "ItemRequests.SendCmd72": item.SendCmd72(a[0], a[1]); break;
            case "ItemRequests.SendCmd73": item.SendCmd73(a[0], a[1]); break;
            case "ItemRequests.SendCmd74": item.SendCmd74(a[0], a[1]); break;
            case "ItemRequests.SendCmd75": item.SendCmd75(a[0], a[1]); break;

            case "ListRequests.SendCmd50":
                World.savedX = a[2];
                World.savedY = a[3];
                list.SendCmd50(a[0], a[1]);
                break;
            case "ListRequests.SendCmd54": list.SendCmd54(a[0], a[1], a[2]); break;
            case "ListRequests.SendCmd77Or55": list.SendCmd77Or55(text); break;
            case "ListRequests.SendCmdM21": list.SendCmdM21(a[0]); break;
            case "ListRequests.SendCmdM19": list.SendCmdM19(a[0], a[1] != 0); break;
            case "ListRequests.SendCmd58": list.SendCmd58(a[0], a[1], a[2]); break;
            case "ListRequests.SendCmd59": list.SendCmd59(a[0], a[1]); break;
            case "ListRequests.SendCmdM22": list.SendCmdM22(a[0]); break;
            case "ListRequests.SendCmd60": list.SendCmd60(a[0]); break;
            case "ListRequests.SendCmdM38": list.SendCmdM38(a[0]); break;
            case "ListRequests.SendCmd82": list.SendCmd82(); break;
            case "ListRequests.SendCmd84": list.SendCmd84(a[0] != 0, SBytes(a, 1)); break;
            case "ListRequests.SendCmd84ValuesNull": list.SendCmd84(a[0] != 0, null); break;
            case "ListRequests.SendCmd85": list.SendCmd85(); break;
            case "ListRequests.SendCmd86": list.SendCmd86(); break;
            case "ListRequests.SendCmdM68": list.SendCmdM68(a[0], a[1]); break;
            case "ListRequests.SendCmdM77": list.SendCmdM77(a[0], a[1], a[2]); break;
            case "ListRequests.SendCmdM78": list.SendCmdM78(a[0], a[1], a[2]); break;
            default: throw new ArgumentException("BuilderProbe: no builder called " + call);
            }
        }

        static MapMarker Marker(int[] a)
        {
            MapMarker marker = new MapMarker();
            marker.x = a[0];
            marker.y = a[1];
            marker.kind = a[2];
            marker.entryId = (short)a[3];
            marker.transform = (sbyte)a[4];
            return marker;
        }

        static TableRecord Record(int id)
        {
            TableRecord record = new TableRecord();
            record.Id = (sbyte)id;
            return record;
        }

        static short[] Shorts(int[] a, int from)
        {
            short[] values = new short[a.Length - from];
            for (int i = from; i < a.Length; i++)
                values[i - from] = (short)a[i];
            return values;
        }

        static sbyte[] SBytes(int[] a, int from)
        {
            sbyte[] values = new sbyte[a.Length - from];
            for (int i = from; i < a.Length; i++)
                values[i - from] = (sbyte)a[i];
            return values;
        }
    }
}
