using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // What a tap on the map means: the objects at the tapped spot and the tapped tile's label
    // become commands, then the ring menu opens around the spot, the one obvious command runs, or
    // the player walks there. Main thread only.
    public abstract partial class UiPainter
    {
        public const int MaxTapCommands = 6;
        public const int TapLabelLength = 8;
        // Ends a name cut to TapLabelLength characters.
        public const string NameCutSuffix = "..";
        public const int ServerIdStart = 2000000000;

        // True when the tap opened the ring, ran a command or sent the player walking.
        public bool HandleMapTap()
        {
            SlotEntry tap = World.tapPoint;
            if (tap.X <= 0 || tap.Y <= 0)
                return false;
            int s = UiComponent.Unit;
            int tx = tap.X / s, ty = tap.Y / s;
            GameCharacter player = GameSettings.Player;
            int reach = (World.mapId == 24 ? scale.TapReachArea24 : scale.TapReach) * s;
            if (ScreenMath.Distance(tx, ty, player.x, player.y) > reach)
                return false;
            MapCamera camera = MapCamera.GetInstance();
            ObjectList targets = new ObjectList();
            ObjectList commands = new ObjectList();
            // The map objects a tap can select are the map's own (World.objects); its effects and
            // other objects that are not walkers never are.
            ObjectList candidates = World.objects;
            for (int i = 0; i < candidates.Count(); i++)
            {
                MapWalker o = candidates.Get(i) as MapWalker;
                if (o == null)
                    continue;
                int rise = o.y - ty;
                if (o.id == player.id || o.kind == 4 || System.Math.Abs(o.x - tx) > 10 * s || rise < 1 || rise > 20 * s - 1)
                    continue;
                World.lastTapped = o;
                if (o.kind == 0)
                    GameScreen.selectedObject = (GameCharacter)o;
                string label = o.kind == 2 ? "" : o.name;
                if (label.Length > TapLabelLength)
                    label = label.Substring(0, TapLabelLength) + NameCutSuffix;
                if (o.id > ServerIdStart)
                {
                    new TargetAction(o).Run();
                    return true;
                }
                if (commands.Count() == MaxTapCommands)
                    break;
                o.highlight = true;
                SlotEntry point = new SlotEntry();
                point.X = (int)(o.x * s - camera.x - GameController.TopOffset);
                point.Y = (int)(o.y * s - camera.y - GameController.TopOffset);
                point.Value = o.id;
                targets.Add(point);
                commands.Add(new TargetCommand(label, new TargetAction(o), o));
            }
            if (scale.HighTileLabels || commands.Count() > 0)
            {
                int d = scale.TapProbe;
                string tile = GetTileLabel(tx, ty) ?? GetTileLabel(tx - d, ty) ?? GetTileLabel(tx + d, ty)
                              ?? GetTileLabel(tx, ty - d) ?? GetTileLabel(tx, ty + d);
                if (tile != null)
                {
                    commands.Add(new TileCommand(tile, new TileAction()));
                    if (scale.HighTileLabels && commands.Count() == 1)
                        return false;
                }
                else if (commands.Count() == 1 && targets.Count() > 0)
                {
                    ((SoftCommand)commands.Get(0)).Action.Run();
                    GameCharacter shown = World.FindCharacterById(((SlotEntry)targets.Get(0)).Value);
                    if (shown != null)
                        shown.highlight = false;
                    return true;
                }
            }
            if (commands.Count() == 0)
            {
                player.pairMode = -5;
                World.ringOpen = false;
                GameController.World.PlanMoveToTarget();
                return true;
            }
            int pinX, pinY;
            if (scale.HighTileLabels)
            {
                pinX = (int)(tap.X - camera.x);
                pinY = (int)(tap.Y - camera.y);
            }
            else
            {
                pinX = tap.X - (int)camera.x;
                pinY = tap.Y - (int)camera.y;
            }
            MapPin pin = new MapPin("", pinX, pinY);
            pin.visible = true;
            RadialMenuScreen.Members.Pin(pin);
            World.SortObjects(World.objects);
            World.ringOpen = true;
            World.ringSelection = 0;
            World.ringChoice = -1;
            RadialMenuScreen.Members.Open(commands, targets);
            return true;
        }

        // The label of the tiles marked with codes -125 to -2.
        public const string MarkedTileText = "Marked place";

        // The label of the tile under a map point (unscaled map pixels), or null for a tile
        // without one. An item of entry 299 the list does not hold gives no label.
        public string GetTileLabel(int x, int y)
        {
            int c = World.GetTileAt(x, y);
            if (c >= -125 && c <= -2)
                return MarkedTileText;
            switch (c)
            {
                case -1: return GameTexts.Text74;
                case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12: return Label(3);
                case 9: return Label(13);
                case 10: case 19: return Label(1);
                case 13: return Label(7);
                case 14: return Label(4);
                case 15: return Label(5);
                case 16: return Label(6);
                case 17: return Label(9);
                case 18: return Label(8);
                case 21: return Label(24);
                case 24: return Label(11);
                case 25: return Label(10);
                case 27: case 29: case 56: case 83: return GameTexts.Text73;
                case 28: return Label(15);
                case 52: case 57: case 59: case 62: case 64: return Label(2);
                case 53: return Label(12);
                case 54: return Label(23);
                case 55: return Label(0);
                case 58: case 63: return Label(14);
                case 68: case 69: case 70: return Label(25);
                case 71: return Label(26);
                case 72: return AreaItem(0);
                case 73: return AreaItem(1);
                case 76: return AreaItem(scale.HighTileLabels ? 2 : 4);
                case 77:
                    if (scale.HighTileLabels)
                        return AreaItem(GameController.PhaseValue == 0 ? 2 : 0);
                    return AreaItem(5);
                case 74: return scale.HighTileLabels ? null : AreaItem(2);
                case 75: return scale.HighTileLabels ? null : AreaItem(3);
                case 78: return Label(17);
                case 84: return Label(18);
                case 85: return Label(19);
                case 86: return Label(20);
                case 87: return Label(21);
                case 89: return Label(22);
                case 93: return Label(16);
                default: return null;
            }
        }

        // A label of the selected set. Only the variant choice selects one (SelectLabelSet), and
        // a start whose choice was stored does not show it: then the stored variant's set (option
        // 4 of the options screen, 1 the second set) is selected here, so that a tap beside a
        // labelled tile still has its label instead of failing on a missing set.
        string Label(int n)
        {
            if (pictures.tileLabels == null)
            {
                NoticeScreen options = NoticeScreen.Instance;
                SelectLabelSet(options != null && options.Values[4] == 1);
            }
            return pictures.tileLabels[n];
        }

        static string AreaItem(int n)
        {
            string[] items = GameTexts.List299;
            return items != null && n < items.Length ? items[n] : null;
        }
    }
}
