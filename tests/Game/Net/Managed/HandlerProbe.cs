using System;
using System.Collections.Generic;
using System.Reflection;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // The three screen message handlers over the dispatcher's probe (DispatchProbe.Reset and
    // Install): what a test sets up before a message (map code, the farm's items, table state)
    // and reads back after it (the farm's items, the player's values, the keyboard's listener,
    // the requests queued on the shared transport).
    public static class HandlerProbe
    {
        public static void Reset()
        {
            DispatchProbe.Reset();
            FarmRepliesProbe.ResetFarm();
            KeyboardInput.Listener = null;
            KeyboardInput.Keyboard = null;
            RoomProbe.ResetRoom();
        }

        // The room screen as the room handler left it (RoomProbe.State).
        public static string Room() { return RoomProbe.State(); }

        public static void SetMapCode(int code) { World.mapId = code; }
        public static void SetLoadedVersion(int version) { DataTables.LoadedVersion = version; }

        // An owned item of the farm, with an item template of its id.
        public static void AddStock(int id, int count)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)id;
            entry.count = count;
            FarmScreen.items.Add(entry);
            FarmRepliesProbe.AddTemplate(id, 0, 0, 0, 0, false);
        }

        // "id:count" of each owned item, comma-separated.
        public static string Stock()
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < FarmScreen.items.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)FarmScreen.items.Get(i);
                parts.Add(entry.id + ":" + entry.count);
            }
            return string.Join(",", parts.ToArray());
        }

        // The farm as the replies left it (FarmRepliesProbe.Farm).
        public static string Farm() { return FarmRepliesProbe.Farm(); }

        // "balance b counter1 c bytes a/b".
        public static string Player()
        {
            GameCharacter p = GameSettings.Player;
            return "balance " + p.GetBalance() + " counter1 " + p.counters[1] + " bytes " + p.listByteA + "/" + p.listByteB;
        }

        // The keyboard's listener: its class and, for a rename, its identifier.
        public static string KeyboardListener()
        {
            ITextEntryListener listener = KeyboardInput.Listener;
            if (listener == null)
                return "none";
            RenameReplyAction rename = listener as RenameReplyAction;
            return listener.GetType().Name + (rename != null ? " " + rename.id : "") + (KeyboardInput.Keyboard != null ? " open" : " closed");
        }

        public static void EnterText(string text) { KeyboardInput.Listener.OnTextEntered(text); }

        public static void RunBoxAction() { GameController.MessageBox.Commands[0].Action.Run(); }
        public static string BoxAction()
        {
            Game.Screens.MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box || box.Commands.Length == 0)
                return "closed";
            IUiAction action = box.Commands[0].Action;
            return "'" + box.text + "' " + (action == null ? "-" : action.GetType().Name);
        }

        // The requests waiting on the shared transport, oldest first: "<command> [<body bytes>]".
        public static string[] Queued()
        {
            FieldInfo field = typeof(NetSendQueue).GetField("messages", BindingFlags.NonPublic | BindingFlags.Instance);
            List<NetMessage> messages = (List<NetMessage>)field.GetValue(NetTransport.GetInstance().SendQueue);
            List<string> lines = new List<string>();
            lock (messages)
                foreach (NetMessage message in messages)
                    lines.Add(message.Command + " " + ObservedValues.Describe(message.GetBodyBytes()));
            return lines.ToArray();
        }
    }
}
