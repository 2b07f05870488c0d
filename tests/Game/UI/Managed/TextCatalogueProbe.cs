using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // The text catalogue as its readers see it: each entry flattened to one line, built from
    // nothing (only the static initialiser's entries) by the base layer alone or by the layer in
    // use, and the rebuild's effect on arrays read before it.
    public static class TextCatalogueProbe
    {
        public const string Missing = "<missing>";

        // 0 nothing (the static initialiser's entries only), 1 the base layer, 2 the layer in use.
        public static void Build(int layers)
        {
            GameTexts.ResetForTests();
            if (layers == 1)
                new GameTexts();
            else if (layers == 2)
                new GameTextsOverlay();
        }

        // "missing", "text:<text>", "list <n>:<a>|<b>..." or "lists <n>x<m>:<a>|<b>/<c>|<d>...".
        public static string Flat(int n)
        {
            object entry = GameTexts.Entry(n);
            if (entry == null)
                return "missing";
            string text = entry as string;
            if (text != null)
                return "text:" + text;
            string[] list = entry as string[];
            if (list != null)
                return "list " + list.Length + ":" + Join(list);
            string[][] lists = (string[][])entry;
            string flat = "lists " + lists.Length + "x" + (lists.Length > 0 && lists[0] != null ? lists[0].Length : 0) + ":";
            for (int i = 0; i < lists.Length; i++)
                flat += (i > 0 ? "/" : "") + (lists[i] == null ? Missing : Join(lists[i]));
            return flat;
        }

        // Item i of entry n (j: item of the inner list for 321-323; -1 for a single text).
        public static string Item(int n, int i, int j)
        {
            object entry = GameTexts.Entry(n);
            string text;
            if (i < 0)
                text = (string)entry;
            else if (j < 0)
                text = ((string[])entry)[i];
            else
                text = ((string[][])entry)[i][j];
            return text == null ? Missing : text;
        }

        public static string Prefix(int resourceSet, bool overlay)
        {
            int kept = GameController.ResourceSet;
            GameController.ResourceSet = resourceSet;
            try
            {
                return overlay ? GameTextsOverlay.GetAssetPrefix() : GameTexts.GetAssetPrefix();
            }
            finally
            {
                GameController.ResourceSet = kept;
            }
        }

        // After a build, every list (and every inner list) is read and its item 0 marked, the
        // static-only entries 79, 82 and 319 replaced by marked values, then the catalogue rebuilt
        // (as LoadTextTables does). One line per list entry: "<n> new|same kept|lost", then the
        // three static-only entries as "<n> kept|rebuilt".
        public static string[] Rebuild()
        {
            Build(2);
            const string mark = "[read earlier]";
            object[] before = new object[GameTexts.EntryCount];
            for (int n = GameTexts.FirstList; n < GameTexts.EntryCount; n++)
            {
                before[n] = GameTexts.Entry(n);
                if (n < GameTexts.FirstListOfLists)
                    ((string[])before[n])[0] = mark;
                else
                    foreach (string[] inner in (string[][])before[n])
                        inner[0] = mark;
            }
            GameTexts.Text79 = mark;
            GameTexts.Text82 = mark;
            string[] prefixes = GameTexts.List319;
            new GameTextsOverlay();
            System.Collections.Generic.List<string> lines = new System.Collections.Generic.List<string>();
            for (int n = GameTexts.FirstList; n < GameTexts.EntryCount; n++)
            {
                if (n == 319)
                    continue;
                object now = GameTexts.Entry(n);
                bool kept;
                bool fresh = !object.ReferenceEquals(now, before[n]);
                if (n < GameTexts.FirstListOfLists)
                {
                    kept = ((string[])before[n])[0] == mark;
                    fresh = fresh && ((string[])now)[0] != mark;
                }
                else
                {
                    kept = true;
                    string[][] old = (string[][])before[n], lists = (string[][])now;
                    for (int i = 0; i < old.Length; i++)
                    {
                        kept = kept && old[i][0] == mark;
                        fresh = fresh && !object.ReferenceEquals(old[i], lists[i]) && lists[i][0] != mark;
                    }
                }
                lines.Add(n + (fresh ? " new" : " same") + (kept ? " kept" : " lost"));
            }
            lines.Add("79 " + (GameTexts.Text79 == mark ? "kept" : "rebuilt"));
            lines.Add("82 " + (GameTexts.Text82 == mark ? "kept" : "rebuilt"));
            lines.Add("319 " + (object.ReferenceEquals(GameTexts.List319, prefixes) ? "kept" : "rebuilt"));
            Build(2);
            return lines.ToArray();
        }

        // The role texts the foundation shows, after a full build.
        public static string[] Roles()
        {
            GameTexts.InitTables();
            return new string[] { GameTexts.OkLabel, GameTexts.BackLabel, GameTexts.WaitingText, GameTexts.PlusSign };
        }

        // A role read before any build: its text, and whether the catalogue was filled for it.
        public static string RoleBeforeBuild()
        {
            Build(0);
            return GameTexts.OkLabel + "|" + (GameTexts.Text159 != null ? "filled" : "not filled");
        }

        static string Join(string[] items)
        {
            string joined = "";
            for (int i = 0; i < items.Length; i++)
                joined += (i > 0 ? "|" : "") + (items[i] == null ? Missing : items[i]);
            return joined;
        }
    }
}
