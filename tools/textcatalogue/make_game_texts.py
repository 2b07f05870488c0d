#!/usr/bin/env python3
"""Writes the game's text catalogue, Game/UI/GameTexts.cs and Game/UI/GameTextsOverlay.cs.

The catalogue's wording is the project's own: the texts the foundation shows by role and the
texts of the panels a player sees (WORDED) have their words here; every other entry reads
"Text <n>" (lists "Text <n>.<item>") in the layer in use and "Old text <n>" in the base layer, so
a screenshot or a test tells the layers apart. What is fixed
is the shape: 324 entries (0-297 texts, 298-320 lists, 321-323 lists of lists), the list lengths of
each layer, the entries that share one text or hold the empty text, which layer assigns which
entry, and the static initialiser's 17 entries.

Run from the repository root: python3 tools/textcatalogue/make_game_texts.py
"""
import os
import sys

SINGLE_COUNT = 298
LIST_FIRST, LIST_LAST = 298, 320
LISTS_FIRST, ENTRY_COUNT = 321, 324

# Texts the foundation shows, by role: role name -> (entry, text in use, base layer's text).
ROLES = [
    ("WaitingText", 0, "Please wait...", "Wait a moment..."),
    ("ConfirmLabel", 11, "Yes", "Sure"),
    ("CancelLabel", 12, "Cancel", "Stop"),
    ("BackLabel", 22, "Back", "Return"),
    ("PayLabel", 25, "Pay", "Buy"),
    ("FirstPayLabel", 26, "Pay coins", "Buy with coins"),
    ("AmountQuestionEnd", 30, ". Pay?", ". Buy?"),
    ("SmsSentText", 32, "The message was sent", "Message sent"),
    ("SmsFailedText", 33, "The message could not be sent", "Message not sent"),
    ("OkLabel", 37, "OK", "Fine"),
    ("SecondPayLabel", 44, "Pay gems", "Buy with gems"),
    ("PlusSign", 95, "+", "plus "),
    ("GroupSeparator", 195, ",", "."),
    ("AmountSeparator", 196, " and ", " & "),
    ("FirstUnit", 197, " coins", " coin(s)"),
    ("SecondUnit", 203, " gems", " gem(s)"),
    ("AmountQuestionStart", 204, "It costs ", "Price: "),
    ("AmountQuestionOr", 231, " or ", " / "),
    # The form's check option.
    ("CheckOptionText", 165, "Keep me signed in", "Remember me"),
]

# Texts of the panels a player sees, in the layer in use: entry -> text (or list of texts).
# The appearance panel: the captions of its two variant tabs (short enough to stay on their
# tabs) and the prefixes of the player's two text lines.
WORDED = {
    71: "Details: ",
    89: "Player: ",
    311: ["One", "Two"],
    # The map's tile labels: a tile off the walkable ground (shared with 74 and 112) and the
    # passages between places.
    20: "Nothing here",
    73: "A passage",
    # The settings panel's title, the icon picker's title and its refusal.
    201: "Settings",
    202: "Icons",
    205: "That icon cannot be chosen yet.",
    286: "On",
    # The game tables: their titles (299, also the tiles in front of them), the later tables'
    # titles again (300) and the hall's items (301, 318). After the login (the client mode no
    # longer 0) the gem duel's lobby reads title 0 and the dice table's title 1; in the hall the
    # duel's reads hall item 2; title 0 is also hall item 0.
    299: ["Duel arena", "Dice table", "Gem duel", "Dice table"],
    300: ["Gem duel", "Dice table", "Game tables"],
    301: ["Duel arena", "Dice hall", "Duel hall"],
    318: ["Duel arena", "Dice hall", "Duel hall"],
    # The settings panel's rows: the two values of a row, then its name; the volume row shows
    # its number instead of values.
    322: [["Off", "On", "Music"], ["Off", "On", "Sound effects"], ["", "", "Volume"], ["Low", "High", "Quality"],
          ["Off", "On", "Vibration"]],
}

# Lengths of the lists 298-320 (layer in use) and where the base layer differs.
LIST_LENGTHS = {298: 3, 299: 4, 300: 3, 301: 3, 302: 4, 303: 2, 304: 2, 305: 4, 306: 3, 307: 8, 308: 5,
                309: 4, 310: 3, 311: 2, 312: 6, 313: 3, 314: 2, 315: 3, 316: 4, 317: 8, 318: 3, 319: 3, 320: 7}
BASE_LIST_LENGTHS = dict(LIST_LENGTHS)
BASE_LIST_LENGTHS.update({301: 4, 315: 4})
# Lists of lists: (outer length, inner length).
LISTS_SHAPES = {321: (3, 2), 322: (5, 3), 323: (2, 2)}

# The static initialiser: 73-86, 96, 97 and the asset folder prefixes of entry 319 (item
# GameController.ResourceSet, 1 or 2; item 0 is the unprefixed root).
STATIC_ENTRIES = list(range(73, 87)) + [96, 97]
ASSET_PREFIXES = ["", "Low/", "High/"]
# Names of stored assets (AssetCache.GetOrLoad) and the rest of their group.
ASSET_NAME_ENTRIES = set(range(75, 87))
# Assigned by the static initialiser only.
STATIC_ONLY = {79, 82, 319}
# The static initialiser's texts, which the overlay assigns again unchanged (the base leaves them).
STATIC_AND_OVERLAY = {75, 76, 77, 78, 80, 81, 83, 84, 85, 86, 96, 97}
# Assigned by the base layer only (the overlay leaves them): their base text is the one in use.
BASE_ONLY = {52, 272, 273, 274, 275, 276, 281, 285, 286}
# Left unset by the base layer.
BASE_UNSET = {159}
# Single texts sharing one text in the layer in use: every entry of a group takes the first's.
SHARED_GROUPS = [(22, 3), (10, 279), (13, 171), (20, 74, 112), (27, 108), (52, 163), (113, 187),
                 (146,), (166, 184), (200, 238, 287), (283,), (286,)]
EMPTY_IN_USE = {249, 274}
# The overlay's entries assigned twice: the same text both times, or first the empty text.
OVERLAY_TWICE_SAME = [37, 165]
OVERLAY_EMPTY_FIRST = 200


def role_of(entry):
    for name, number, text, base in ROLES:
        if number == entry:
            return name, text, base
    return None


def static_text(entry):
    if entry == 96:
        return "://"
    if entry == 97:
        return "Open the page"
    if entry in ASSET_NAME_ENTRIES:
        return "Packs/Group%d" % entry
    return "First text %d" % entry   # 73 and 74: replaced by both layers


def in_use_single(entry):
    """The text of a single entry in the layer in use."""
    if entry in EMPTY_IN_USE:
        return ""
    if entry in STATIC_ENTRIES and entry not in (73, 74):
        return static_text(entry)
    for group in SHARED_GROUPS:
        if entry in group and entry != group[0]:
            return in_use_single(group[0])
    role = role_of(entry)
    if role:
        return role[1]
    if entry in WORDED:
        return WORDED[entry]
    return "Text %d" % entry


def base_single(entry):
    if entry in BASE_ONLY:
        return in_use_single(entry)
    role = role_of(entry)
    if role:
        return role[2]
    return "Old text %d" % entry


def in_use_list(entry):
    if entry in WORDED:
        assert len(WORDED[entry]) == LIST_LENGTHS[entry], entry
        return list(WORDED[entry])
    return numbered_list(entry)


def numbered_list(entry):
    items = ["Text %d.%d" % (entry, i) for i in range(LIST_LENGTHS[entry])]
    shared_299_0 = items[0] if entry == 299 else "Text 299.0"
    if entry == 299:
        items[2], items[3] = "Text 300.0", "Text 300.1"
    if entry == 301:
        items[0] = shared_299_0
        items[1], items[2] = "Text 318.1", "Text 318.2"
    if entry == 318:
        items[0] = shared_299_0
    if entry == 305:
        items[3] = "Text 308.3"
    if entry == 309:
        items[3] = items[0]
    if entry == 312:
        items[0] = in_use_single(283)
    if entry == 313:
        items[2] = in_use_single(146)
    return items


def base_list(entry):
    items = ["Old text %d.%d" % (entry, i) for i in range(BASE_LIST_LENGTHS[entry])]
    if entry == 300:
        items[2] = in_use_list(300)[2]   # the same text in both layers
    return items


def in_use_lists(entry):
    outer, inner = LISTS_SHAPES[entry]
    if entry in WORDED:
        worded = [list(items) for items in WORDED[entry]]
        assert len(worded) == outer and all(len(items) == inner for items in worded), entry
        return worded
    lists = [["Text %d.%d.%d" % (entry, o, i) for i in range(inner)] for o in range(outer)]
    if entry == 321:
        for inner_list in lists:
            inner_list[1] = in_use_single(52)
    if entry == 322:
        lists[1][0], lists[1][1] = lists[0][0], lists[0][1]
        lists[2][0] = lists[2][1] = ""
        lists[4][1] = in_use_single(286)
    if entry == 323:
        lists[0][1] = lists[1][1] = "Text 323.1"
    return lists


def base_lists(entry):
    outer, inner = LISTS_SHAPES[entry]
    lists = [["Old text %d.%d.%d" % (entry, o, i) for i in range(inner)] for o in range(outer)]
    if entry == 323:
        lists[0][1] = lists[1][1] = ""
    return lists


def field(entry):
    if entry < SINGLE_COUNT:
        return "Text%d" % entry
    if entry < LISTS_FIRST:
        return "List%d" % entry
    return "Lists%d" % entry


def literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def assign(entry, value, indent):
    pad = " " * indent
    if isinstance(value, str):
        return [pad + "%s = %s;" % (field(entry), literal(value))]
    if value and isinstance(value[0], list):
        lines = [pad + "string[][] lists%d = new string[%d][];" % (entry, len(value))]
        for o, inner in enumerate(value):
            lines.append(pad + "lists%d[%d] = new string[] { %s };" % (entry, o, ", ".join(literal(t) for t in inner)))
        lines.append(pad + "%s = lists%d;" % (field(entry), entry))
        return lines
    lines = [pad + "string[] list%d = new string[%d];" % (entry, len(value))]
    for i, text in enumerate(value):
        lines.append(pad + "list%d[%d] = %s;" % (entry, i, literal(text)))
    lines.append(pad + "%s = list%d;" % (field(entry), entry))
    return lines


def in_use(entry):
    if entry < SINGLE_COUNT:
        return in_use_single(entry)
    if entry < LISTS_FIRST:
        return in_use_list(entry)
    return in_use_lists(entry)


def base(entry):
    if entry < SINGLE_COUNT:
        return base_single(entry)
    if entry < LISTS_FIRST:
        return base_list(entry)
    return base_lists(entry)


def base_entries():
    return [e for e in range(ENTRY_COUNT) if e not in STATIC_ONLY | STATIC_AND_OVERLAY | BASE_UNSET]


def overlay_assignments():
    """(entry, value) in the overlay constructor's order: the last assignment of an entry wins."""
    order = []
    for e in range(ENTRY_COUNT):
        if e in STATIC_ONLY or e in BASE_ONLY:
            continue
        if e == OVERLAY_EMPTY_FIRST:
            order.append((e, ""))
            continue
        order.append((e, in_use(e)))
    # The second assignments come after every first one.
    for e in OVERLAY_TWICE_SAME:
        order.append((e, in_use(e)))
    order.append((OVERLAY_EMPTY_FIRST, in_use(OVERLAY_EMPTY_FIRST)))
    return order


def write_texts(path):
    base_order = base_entries()
    assert len(base_order) == 308, len(base_order)
    out = []
    out.append("// Written by tools/textcatalogue/make_game_texts.py; edit the script, not this file.")
    out.append("using Game.Foundation;")
    out.append("")
    out.append("namespace Game.UI")
    out.append("{")
    out.append("    // The game's fixed texts: 324 process-wide entries, each a text (0-297), a list of texts")
    out.append("    // (298-320) or a list of text lists (321-323), named by number in declaration order. The")
    out.append("    // static initialiser gives 17 entries their first values; this constructor is the base")
    out.append("    // layer, GameTextsOverlay's the layer in use. Every layer builds new arrays, so an array")
    out.append("    // read earlier keeps its texts. Main thread only; nothing clears it.")
    out.append("    public class GameTexts")
    out.append("    {")
    out.append("        public const int EntryCount = %d;" % ENTRY_COUNT)
    out.append("        public const int FirstList = %d;" % LIST_FIRST)
    out.append("        public const int FirstListOfLists = %d;" % LISTS_FIRST)
    out.append("")
    out.append("        // Entry 319: the asset folder prefixes, by GameController.ResourceSet.")
    for e in range(ENTRY_COUNT):
        kind = "string" if e < SINGLE_COUNT else "string[]" if e < LISTS_FIRST else "string[][]"
        out.append("        public static %s %s;" % (kind, field(e)))
    out.append("")
    out.append("        static GameTexts()")
    out.append("        {")
    out.append("            AssignStaticEntries();")
    out.append("        }")
    out.append("")
    out.append("        // The static initialiser's entries: 73-86, 96, 97 and the prefixes of 319.")
    out.append("        static void AssignStaticEntries()")
    out.append("        {")
    for e in STATIC_ENTRIES:
        out += assign(e, static_text(e), 12)
    out += assign(319, ASSET_PREFIXES, 12)
    out.append("        }")
    out.append("")
    out.append("        // The base layer: every entry but 79, 82 and 319 (the static initialiser's), the static")
    out.append("        // initialiser's texts the overlay gives again, and 159, which it leaves unset.")
    out.append("        public GameTexts()")
    out.append("        {")
    for e in base_order:
        out += assign(e, base(e), 12)
    out.append("        }")
    out.append("")
    out.append("        // Item GameController.ResourceSet of entry 319, put in front of the asset set's file names.")
    out.append("        public static string GetAssetPrefix()")
    out.append("        {")
    out.append("            return List319[GameController.ResourceSet];")
    out.append("        }")
    out.append("")
    out.append("        // Builds the whole catalogue: the layer in use over the base layer.")
    out.append("        public static void InitTables()")
    out.append("        {")
    out.append("            new GameTextsOverlay();")
    out.append("        }")
    out.append("")
    out.append("        // The texts the foundation shows, by role. Read before the controller built the catalogue")
    out.append("        // (a message before start-up), the role builds it first: a reader never meets a missing text.")
    for name, number, _, _ in ROLES:
        out.append("        public static string %s { get { return Filled(ref %s); } }" % (name, field(number)))
    out.append("")
    out.append("        static string Filled(ref string entry)")
    out.append("        {")
    out.append("            if (entry == null)")
    out.append("                InitTables();")
    out.append("            return entry != null ? entry : \"\";")
    out.append("        }")
    out.append("")
    out.append("        // Entry n (a string, string[] or string[][]; null when missing).")
    out.append("        internal static object Entry(int n)")
    out.append("        {")
    out.append("            switch (n)")
    out.append("            {")
    for e in range(ENTRY_COUNT):
        out.append("                case %d: return %s;" % (e, field(e)))
    out.append("            }")
    out.append("            throw new System.IndexOutOfRangeException(\"GameTexts.Entry: no entry \" + n);")
    out.append("        }")
    out.append("")
    out.append("        // Tests: the catalogue as before its first build (only the static initialiser's entries).")
    out.append("        internal static void ResetForTests()")
    out.append("        {")
    for e in range(ENTRY_COUNT):
        out.append("            %s = null;" % field(e))
    out.append("            AssignStaticEntries();")
    out.append("        }")
    out.append("    }")
    out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def write_overlay(path):
    order = overlay_assignments()
    assert len(order) == 315, len(order)
    out = []
    out.append("// Written by tools/textcatalogue/make_game_texts.py; edit the script, not this file.")
    out.append("namespace Game.UI")
    out.append("{")
    out.append("    // The texts in use: the base layer, then every entry again but the base layer's own")
    out.append("    // (52, 272-276, 281, 285, 286) and the static initialiser's (79, 82, 319). The game creates")
    out.append("    // only these; the object is not kept, the entries are.")
    out.append("    public class GameTextsOverlay : GameTexts")
    out.append("    {")
    out.append("        public GameTextsOverlay()")
    out.append("        {")
    for e, value in order:
        out += assign(e, value, 12)
    out.append("        }")
    out.append("")
    out.append("        public static new string GetAssetPrefix()")
    out.append("        {")
    out.append("            return GameTexts.GetAssetPrefix();")
    out.append("        }")
    out.append("    }")
    out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def check_shares():
    """The worded lists keep the texts the catalogue's shape shares."""
    l299, l300, l301, l318 = in_use_list(299), in_use_list(300), in_use_list(301), in_use_list(318)
    assert l299[0] == l301[0] == l318[0]
    assert l299[2:4] == l300[0:2]
    assert l301[1:3] == l318[1:3]
    lists322 = in_use_lists(322)
    assert lists322[0][0:2] == lists322[1][0:2]
    assert lists322[2][0:2] == ["", ""]
    assert lists322[4][1] == in_use_single(286)


def main():
    check_shares()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(root, "Game", "UI")
    write_texts(os.path.join(folder, "GameTexts.cs"))
    write_overlay(os.path.join(folder, "GameTextsOverlay.cs"))


if __name__ == "__main__":
    main()
