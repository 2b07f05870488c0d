using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // A row of the trader list's second page: page 1 (or any page while the map's mode flag is
    // -1) sends 59 with the selected object and the code, only when an object is selected; the
    // list is refreshed in every case.
    public class TraderPageAction : CommandAction
    {
        public readonly int pageIndex;
        public readonly sbyte code;

        public TraderPageAction(int pageIndex, sbyte code)
        {
            this.pageIndex = pageIndex;
            this.code = code;
        }

        public override void Run()
        {
            GameCharacter target = GameScreen.selectedObject;
            if ((pageIndex != 0 || World.modeFlag == -1) && target != null)
                GameScreen.Lists.SendCmd59(target.id, code);
            TextListScreen.GetInstance().Refresh();
        }
    }
}
