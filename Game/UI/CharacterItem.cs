namespace Game.UI
{
    // One entry of a character's item list: the id of the game data record that describes the
    // item (GameDataCache). The list orders and filters its entries by those records. The
    // server's item records (Game/Net's ItemEntry) are character items with a name and a count.
    public class CharacterItem
    {
        public short itemId;

        public CharacterItem() { }

        public void SetItemId(short id)
        {
            itemId = id;
        }
    }
}
