using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm screen's menu and the handlers of its commands.
    public partial class FarmScreen
    {
        // Care tour, plant several cells, care for several cells, the messages, reload.
        void BuildMenu()
        {
            menuEntries = new ObjectList();
            menuEntries.Add(new SoftCommand(FarmTexts.careTourMenuText, (sbyte)10));
            menuEntries.Add(new SoftCommand(FarmTexts.plantMarkMenuText, (sbyte)8));
            menuEntries.Add(new SoftCommand(FarmTexts.careMarkMenuText, (sbyte)9));
            menuEntries.Add(GameScreen.GetInstance().messagesCommand);
            menuEntries.Add(new SoftCommand(FarmTexts.reloadLabel, (sbyte)0, this));
        }
    }
}
