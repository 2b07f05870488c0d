using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Fuzz target of the scroll list's record reader (mirel-managed-fuzz ScrollListFuzz): the
    // first byte chooses the key (the own list's, a page key, another key) and the road (straight
    // to LoadList, or -81 through the dispatcher with the key in front), the rest is the list
    // record. Nothing may escape; a record that was taken shows entries of its mode's kind only
    // (text entries in mode 5, characters in modes 0 and 6), the own list is what the own key
    // gave, a page key and the own key are cached with exactly the record's bytes, and the menu
    // command lists the record's actions (after refresh and delete mode for the own list).
    public static class ScrollListFuzz
    {
        static readonly string[] keys = { null, "9-1-2", "9-1-2-3", "list" };

        // The strip menu's caption and the text entries are measured: 6 pixels a character.
        sealed class MeasuringFont : UiFont
        {
            public MeasuringFont(int kind) : base(kind) { }
            public override int MeasureString(string text) { return 6 * (text != null ? text.Length : 0); }
            public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor) { }
        }

        static MeasuringFont font0, font8;

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            DispatchProbe.Reset();
            ScrollListScreen.Forget();
            if (font0 == null)
            {
                font0 = new MeasuringFont(0);
                font8 = new MeasuringFont(8);
            }
            GameController.Font0 = font0;
            GameController.Font8 = font8;
            string key = keys[(input[0] & 0x7F) % keys.Length] ?? ScrollListScreen.DefaultKey;
            bool dispatched = (input[0] & 0x80) != 0;
            sbyte[] record = new sbyte[input.Length - 1];
            Array.Copy(input, 1, record, 0, record.Length);
            ScrollListScreen screen = ScrollListScreen.GetInstance();
            ObjectList before = ScrollListScreen.items;
            if (dispatched)
            {
                ByteWriter w = new ByteWriter();
                w.WriteString(key);
                w.WriteBytes(record);
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage(-81, w.ToArray()));
                if (ScrollListScreen.IsCachedKey(key))
                {
                    sbyte[] cached = ScrollListScreen.cache.Get(key) as sbyte[];
                    if (cached == null || !Same(cached, record))
                        throw new Exception("Key '" + key + "' is not cached with the record's bytes");
                }
                else if (ScrollListScreen.cache.Count() != 0)
                {
                    throw new Exception("Key '" + key + "' was cached");
                }
            }
            else
            {
                screen.LoadList(record, key);
            }
            ObjectList items = ScrollListScreen.items;
            if (items == before)
                return 1 + (dispatched ? 1 : 0);
            CheckEntries(screen, items);
            bool own = key == ScrollListScreen.DefaultKey;
            if (own && ScrollListScreen.ownList != items)
                throw new Exception("The own key's list is not the own list");
            if (!own && ScrollListScreen.ownList != null)
                throw new Exception("Key '" + key + "' made an own list");
            int actions = 0;
            if (screen.LeftCommand != null)
            {
                ListMenuAction menu = screen.LeftCommand.Action as ListMenuAction;
                if (menu == null)
                    throw new Exception("The menu command has no menu");
                actions = menu.labels.Length;
                if (actions == 0 || menu.codes.Length != actions)
                    throw new Exception("A menu of " + actions + " labels and " + menu.codes.Length + " codes");
                int expected = actions + (own ? 2 : 0);
                if (menu.BuildEntries().Count() != expected)
                    throw new Exception("The menu has " + menu.BuildEntries().Count() + " entries for " + actions + " actions");
            }
            return 4 + screen.mode * 8 + Math.Min(items.Count(), 3) * 2 + (actions > 0 ? 1 : 0) + (dispatched ? 64 : 0);
        }

        static void CheckEntries(ScrollListScreen screen, ObjectList items)
        {
            for (int i = 0; i < items.Count(); i++)
            {
                object entry = items.Get(i);
                bool text = entry is ListTextEntry;
                bool character = entry is GameCharacter;
                if (!text && !character)
                    throw new Exception("Entry " + i + " is " + (entry == null ? "null" : entry.GetType().Name));
                if (screen.mode == ScrollListScreen.TextMode && !text)
                    throw new Exception("A character in a text list");
                if (screen.mode == ScrollListScreen.CharacterMode && !character)
                    throw new Exception("A text entry in a character list");
                ListTextEntry element = entry as ListTextEntry;
                if (element != null && (element.textWidth < 0 || element.textWidth > Math.Max(0, GameController.ScreenWidth)))
                    throw new Exception("A text width of " + element.textWidth);
            }
        }

        static bool Same(sbyte[] a, sbyte[] b)
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; i++)
                if (a[i] != b[i])
                    return false;
            return true;
        }

        static sbyte[] Seed(int choice, params int[] bytes)
        {
            sbyte[] seed = new sbyte[bytes.Length + 1];
            seed[0] = (sbyte)choice;
            for (int i = 0; i < bytes.Length; i++)
                seed[i + 1] = (sbyte)bytes[i];
            return seed;
        }

        // Text and character lists under each key, with and without actions, through both roads.
        public static sbyte[][] Seeds()
        {
            int[] text = { 0, 1, 0x54, 0, 0, 0, 9, 0, 2, 0, 2, 0, 3, 0, 1, 0x41, 0, 2, 0x61, 0x62, 0xFF, 0xFF, 0, 1, 0x42, 0, 0, 1, 4, 0, 3, 0x42, 0x75, 0x79 };
            int[] characters = { 0, 1, 0x46, 0, 0, 0, 5, 1, 0, 0, 2, 2, 0, 11, 0, 12, 0, 0, 0, 41, 0xFF, 0xFF, 0, 3, 0x41, 0x6E, 0x6E, 0, 1, 0x78,
                                 0, 0, 0, 0, 42, 0, 7, 0, 2, 0x42, 0x6F, 0, 0, 2, 3, 0, 1, 0x61, 0xFE, 0, 1, 0x62 };
            int[] empty = { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
            return new sbyte[][] {
                Seed(0, text), Seed(1, text), Seed(2, text), Seed(3, text),
                Seed(0, characters), Seed(1, characters), Seed(3, characters),
                Seed(0x80, text), Seed(0x81, characters), Seed(0x82, characters), Seed(0x83, text),
                Seed(0, empty), Seed(0x80, empty), Seed(3, 0, 1),
            };
        }
    }
}
