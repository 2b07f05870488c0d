using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The entries the server lists with -83: each becomes a row of the action ring with its text
    // and icon, choosing it sends it back as an entry of the secondary menu.
    public partial class GameScreen
    {
        // Virtual for the dispatcher's tests, whose host has no ring to open.
        public virtual void OnCmdM83(ObjectList entries)
        {
            if (entries == null || entries.Count() == 0)
                return;
            ObjectList rows = new ObjectList();
            for (int i = 0; i < entries.Count(); i++)
            {
                MenuEntry entry = (MenuEntry)entries.Get(i);
                rows.Add(new ListedIconRow(entry.label, new ListedEntryAction(entry), entry.secondNumber));
            }
            RadialMenuScreen.OpenActionRing(rows);
        }
    }
}
