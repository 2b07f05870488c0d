using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // A text entry of a server list: a TextElement (visible, element kind 1, its text and the
    // text's width in font 8) with the entry's icon id and title.
    public class ListTextEntry : TextElement
    {
        public short iconId;
        public string title;

        public ListTextEntry(string text, int width) : base(text, width) { }
    }

    // The delete confirmation's yes: -20 with the entry's character id, the entry leaves the
    // list and the scroll view is set up for the rest.
    public class DeleteEntryAction : CommandAction
    {
        public readonly int index;

        public DeleteEntryAction(int index)
        {
            this.index = index;
        }

        public override void Run()
        {
            ScrollListScreen screen = ScrollListScreen.GetInstance();
            screen.deleteMode = false;
            ObjectList items = ScrollListScreen.items;
            if (items == null || index < 0 || index >= items.Count())
                return;
            object entry = items.Get(index);
            GameCharacter character = entry as GameCharacter;
            if (character != null)
                GameRequests.GetInstance().SendCmdM20(character.id);
            items.Remove(entry);
            screen.SetupScroll();
        }
    }

    // The row command of a list other than the own list: -81 with the list's id and extra byte,
    // the selection and -1.
    public class ListEntryAction : CommandAction
    {
        public readonly int listId;
        public readonly sbyte extra;

        public ListEntryAction(int listId, sbyte extra)
        {
            this.listId = listId;
            this.extra = extra;
        }

        public override void Run()
        {
            GameRequests.GetInstance().SendCmdM81(listId, extra, ScrollListScreen.GetInstance().selected, -1);
        }
    }

    // The list's menu command: a slide-in panel of the record's actions, after refresh and delete
    // mode for the own list (not in pick mode).
    public class ListMenuAction : CommandAction
    {
        public readonly string[] labels;
        public readonly string key;
        public readonly sbyte[] codes;
        public readonly int listId;
        public readonly sbyte extra;

        public ListMenuAction(string[] labels, string key, sbyte[] codes, int listId, sbyte extra)
        {
            this.labels = labels;
            this.key = key;
            this.codes = codes;
            this.listId = listId;
            this.extra = extra;
        }

        public ObjectList BuildEntries()
        {
            ScrollListScreen screen = ScrollListScreen.GetInstance();
            ObjectList entries = new ObjectList();
            if (!screen.pickMode && key == ScrollListScreen.DefaultKey)
            {
                entries.Add(SoftCommand.CreateWithListener(ScrollListScreen.ScrollListTexts.RefreshText, 3, screen));
                entries.Add(SoftCommand.CreateWithListener(ScrollListScreen.ScrollListTexts.DeleteModeText, 2, screen));
            }
            for (int i = 0; i < labels.Length; i++)
                entries.Add(new SoftCommand(labels[i], new ListMenuEntryAction(listId, extra, codes, i)));
            return entries;
        }

        public override void Run()
        {
            GameController.PopupMenu.ShowSlidePanel(BuildEntries(), 0);
        }
    }

    // An action of the list's menu: -81 with the list's id and extra byte, the selection and the
    // action's code.
    public class ListMenuEntryAction : CommandAction
    {
        public readonly int listId;
        public readonly sbyte extra;
        public readonly sbyte[] codes;
        public readonly int index;

        public ListMenuEntryAction(int listId, sbyte extra, sbyte[] codes, int index)
        {
            this.listId = listId;
            this.extra = extra;
            this.codes = codes;
            this.index = index;
        }

        public override void Run()
        {
            GameRequests.GetInstance().SendCmdM81(listId, extra, ScrollListScreen.GetInstance().selected, codes[index]);
        }
    }
}
