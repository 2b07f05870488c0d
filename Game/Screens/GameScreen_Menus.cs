using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The map screen's menus, all lists of soft commands whose entries carry their effect: the
    // main menu and the secondary one (the popup menu's slide-in panel), the shortcut ring and
    // the action ring. Ids without an action come back through OnMenuItem or
    // OnListenerCommand.
    public partial class GameScreen
    {
        // The labels of the screen's commands and menus (the text catalogue has none of them).
        public const string PlainCommandLabel = "OK";
        // The follow-up question after a waiting message timed out.
        public const string TimeoutQuestion = "The server does not answer. Connect again?";
        public const string MessagesLabel = "Messages";
        public const string ReloadLabel = "Reload";
        public const string TargetLabel = "Target";
        public const string MainMenuMoreLabel = "More";
        public const string MainMenuCharacterLabel = "Character";
        public const string MainMenuRequestLabel = "Players";
        public const string MainMenuListLabel = "My list";
        public const string MainMenuReloadLabel = "Reload map";
        public static readonly string[] ShortcutLabels = { "Wave", "Dance", "Sit", "Cheer" };

        // The four codes of the shortcut ring and the eight of the action ring.
        public static sbyte[] shortcutCodes = { 1, 2, 3, 4 };
        public static readonly sbyte[] ActionMenuCodes = { 1, 2, 3, 4, 5, 6, 7, 8 };

        // The main menu: messages, the server's entries, "more" when the secondary menu offers
        // any, the character sheet, the player lists, the own list and the reload.
        public override void OpenMenu()
        {
            ObjectList items = new ObjectList();
            items.Add(messagesCommand);
            ObjectList entries = menuA;
            for (int i = 0; entries != null && i < entries.Count(); i++)
            {
                MenuEntry entry = (MenuEntry)entries.Get(i);
                items.Add(new SoftCommand(entry.label, new MainMenuEntryAction(i, 0, entry)));
            }
            if (OffersSubMenu())
                items.Add(new SoftCommand(MainMenuMoreLabel, (sbyte)5));
            items.Add(new SoftCommand(MainMenuCharacterLabel, (sbyte)3));
            items.Add(new SoftCommand(MainMenuRequestLabel, (sbyte)4));
            items.Add(new SoftCommand(MainMenuListLabel, (sbyte)1));
            items.Add(new SoftCommand(MainMenuReloadLabel, (sbyte)0, this));
            GameController.PopupMenu.ShowSlidePanel(items, 0);
        }

        static bool OffersSubMenu()
        {
            ObjectList entries = menuB;
            for (int i = 0; entries != null && i < entries.Count(); i++)
                if (((MenuEntry)entries.Get(i)).value == 0)
                    return true;
            return false;
        }

        // The secondary menu: the entries whose flag is 0.
        public void OpenSubMenu()
        {
            ObjectList items = new ObjectList();
            ObjectList entries = menuB;
            for (int i = 0; entries != null && i < entries.Count(); i++)
            {
                MenuEntry entry = (MenuEntry)entries.Get(i);
                if (entry.value == 0)
                    items.Add(new SoftCommand(entry.label, new SubMenuEntryAction(entry)));
            }
            GameController.PopupMenu.ShowSlidePanel(items, 0);
        }

        // The main menu's ids without an action (the popup menu hands them to the current
        // screen): 1 the own list, 3 the character sheet, 4 the player lists, 5 the secondary
        // menu.
        public override void OnMenuItem(int index)
        {
            switch (index)
            {
                case 1:
                    ScrollListScreen.GetInstance().OpenOwnList(false);
                    break;
                case 3:
                    OpenCharacterSheet(GameSettings.Player, GameSettings.LayoutBox);
                    break;
                case 4:
                    RadialMenuScreen.showListsOnReply = true;
                    if (GameSettings.Player != null)
                        Games.SendCmdM47(GameSettings.Player.id);
                    break;
                case 5:
                    OpenSubMenu();
                    break;
            }
        }

        // Four entries on the player's ring, one per shortcut code.
        public virtual void OpenShortcutMenu()
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i < 4; i++)
                items.Add(new ShortcutRow(ShortcutLabels[i], i + 7, new ShortcutAction(shortcutCodes[i])));
            RadialMenuScreen.anchorObject = null;
            RadialMenuScreen.OpenActionRing(items);
        }

        // Eight entries on the player's ring, one per action code.
        public virtual void OpenActionMenu()
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i < ActionMenuCodes.Length; i++)
                items.Add(new ActionMenuRow(ActionMenuCodes[i], new ActionMenuAction(i, ActionMenuCodes[i])));
            RadialMenuScreen.anchorObject = null;
            RadialMenuScreen.OpenActionRing(items);
        }
    
        // The follow-up question after a waiting message timed out (the message box's -2): its
        // confirm comes back to this screen as listener command 2 (ResumeAfterPause).
        public void ShowTimeoutChoice()
        {
            GameController.ShowMessageWithListenerChoice(TimeoutQuestion, this, 2);
        }
}
}
