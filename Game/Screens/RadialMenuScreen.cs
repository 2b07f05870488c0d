using System;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The ring of round buttons over the map: the action ring (up to eight buttons at 45-degree
    // slots around the player or the selected character, growing outwards when it opens) and the
    // target ring (one entry per candidate around the tapped point, each with a marker flying in
    // from the candidate's position). The screen that was current keeps its update and its
    // content paint beneath; touching outside the buttons returns to it. One instance for the run.
    public partial class RadialMenuScreen : ScreenBase
    {
        // Null until GetInstance.
        public static RadialMenuScreen Instance;

        // The ring's own sheet installed by the painters' class initialisation (48 x 48 frames at
        // scale 2, 24 x 24 at scale 1); the painters' target entries draw from it.
        public static SpriteSheet MarkSheet;
        // The round button behind each action-ring entry: frame 0 normal, frame 1 armed. Null
        // until the painters load it (nothing is drawn behind the entries then).
        public static SpriteSheet ButtonSheet;

        // The ring's members as the map's taps and pins call them; tests put a double in its
        // place.
        public static IRingMenuMembers Members = new RingMenuMembers();

        public static bool IsRingOpen { get { return Members.IsOpen(); } }

        // The map object the action ring is anchored on; null anchors it on the player.
        public static object anchorObject;
        // The next -47 reply opens the ring menu's two-tab player lists.
        public static bool showListsOnReply;
        // The tap marker of the target ring (screen pixels); cleared by Close.
        public static SlotEntry walkMarker;

        public ObjectList items = new ObjectList();
        public ScreenBase previousScreen;
        // Label "Select", id 1, no action or listener: activation of an action-ring entry.
        public readonly SoftCommand selectCommand;
        // Target ring only: one marker per entry (x, y in map-view pixels, the character id).
        public ObjectList targets;
        public int selectedIndex;
        public bool targetMode;
        public bool armed;
        public bool itemPressed;
        public int centerX, centerY;
        public int angleStep;
        public int ringRadius;
        public readonly int targetRingRadius;
        public readonly int slotAngle;
        public int anchorX, anchorY;
        public int actionRingRadius;
        public float actionRadius;
        public float radiusStep = 5.0f;
        // Frames left until a delayed activation; 0 = none.
        public int activateDelay;
        public long frameCounter;
        public long pressFrame;

        public const string SelectText = "Select";

        RadialMenuScreen()
        {
            selectCommand = new SoftCommand(SelectText, (sbyte)1);
            targetRingRadius = 50 * UiComponent.Unit;
            slotAngle = 45;
        }

        public static RadialMenuScreen GetInstance()
        {
            if (Instance == null)
                Instance = new RadialMenuScreen();
            return Instance;
        }

        // ---- Ring positions ------------------------------------------------------------------

        // Offset of an angle (degrees) at radius r: angle 0 to the right, growing anticlockwise.
        static int OffsetX(int r, int angle) { return (r * ScreenMath.CosTable(angle)) >> 10; }
        static int OffsetY(int r, int angle) { return (-(r * ScreenMath.SinTable(angle))) >> 10; }
        static int OffsetX(float r, int angle) { return ((int)(r * ScreenMath.CosTable(angle))) >> 10; }
        static int OffsetY(float r, int angle) { return ((int)(-(r * ScreenMath.SinTable(angle)))) >> 10; }

        int SlotAngle(int i) { return i * slotAngle + slotAngle / 2; }

        // The centre of action-ring button i on the screen.
        public void ButtonCentre(int i, out int px, out int py)
        {
            float z = UiComponent.Zoom;
            int a = SlotAngle(i);
            px = (int)(anchorX * z + OffsetX(actionRadius, a));
            py = (int)(anchorY * z + OffsetY(actionRadius, a));
        }

        static MapCamera Camera { get { return MapCamera.instance; } }
        static float CameraX { get { return Camera != null ? Camera.x : 0f; } }
        static float CameraY { get { return Camera != null ? Camera.y : 0f; } }

        // ---- Opening and closing -------------------------------------------------------------

        public override void Show()
        {
            if (GameController.CurrentScreen != this)
                previousScreen = GameController.CurrentScreen;
            base.Show();
            armed = false;
        }

        public static void OpenActionRing(ObjectList entries)
        {
            GetInstance().OpenActionRingOn(entries);
        }

        public void OpenActionRingOn(ObjectList entries)
        {
            items = entries ?? new ObjectList();
            if (selectedIndex >= items.Count())
                selectedIndex = 0;
            targetMode = false;
            if (GameScreen.selectedObject != null)
                GameScreen.selectedObject.marked = true;
            MapObject anchor = anchorObject != null ? World.selectedObject : GameSettings.Player;
            int s = UiComponent.Unit;
            if (anchor != null)
            {
                anchorX = (int)(anchor.x * s - CameraX);
                anchorY = (int)(anchor.y * s - CameraY);
            }
            float z = UiComponent.Zoom;
            actionRingRadius = 60 * s;
            if (z < 1.0f)
                actionRingRadius += (int)(30.0f * z);
            int m = actionRingRadius + 25 * s;
            int w = GameController.ScreenWidth, h = GameController.FullHeight;
            if (anchorY * z > h - m)
                anchorY = (int)((h - m) / z);
            if (anchorX * z < m)
                anchorX = (int)(m / z);
            else if (anchorX * z > w - m)
                anchorX = (int)((w - m) / z);
            actionRadius = 20 * s;
            radiusStep = 2.0f;
            Show();
            if (GameController.ResourceSet == 0)
                MiddleCommand = selectCommand;
        }

        // Entries with one marker each (SlotEntry: x, y, character id) around World.tapMarker; at
        // least one entry.
        public void OpenTargetRing(ObjectList entries, ObjectList markers)
        {
            targets = markers;
            items = entries;
            targetMode = true;
            angleStep = 360 / items.Count();
            ringRadius = 5;
            centerX = (int)(World.tapMarker.X - CameraX);
            centerY = (int)(World.tapMarker.Y - CameraY);
            int r = targetRingRadius, m = 35 * UiComponent.Unit / 2;
            float z = UiComponent.Zoom;
            int w = GameController.ScreenWidth, h = GameController.FullHeight;
            if (centerX < r + m)
                centerX = r + m;
            else if (centerX * z > w - r * z - m * z)
                centerX = (int)((w - r * z - m * z) / z);
            if (centerY * z < (r + m) * z)
                centerY = r + m;
            if (centerY * z > h - r * z - m * z)
                centerY = (int)((h - r * z - m * z) / z);
            Show();
        }

        // The six actions on the selected character, then the quick items (the server's
        // secondary entries).
        public void OpenPlayerActions()
        {
            if (GameScreen.selectedObject == null)
                return;
            targetMode = false;
            ObjectList list = new ObjectList();
            for (int i = 0; i < PlayerActionCodes.Length; i++)
                list.Add(new RingIconEntry(PlayerActionTexts[i], PlayerActionCodes[i], PlayerActionIcons[i]));
            AddQuickItems(list);
            OpenActionRingOn(list);
        }

        public static readonly sbyte[] PlayerActionCodes = { 9, 12, 7, 8, 10, 13 };
        public static readonly int[] PlayerActionIcons = { 13, 2, 11, 12, 21, 22 };
        public static readonly string[] PlayerActionTexts = { "Greet", "Talk", "Request", "Trade", "Wave", "Invite" };

        public void Close()
        {
            if (previousScreen != null)
                previousScreen.Show();
            if (targetMode)
            {
                for (int i = 0; targets != null && i < targets.Count(); i++)
                {
                    GameCharacter c = World.FindCharacterById(((SlotEntry)targets.Get(i)).Value);
                    if (c != null)
                        c.marked = false;
                }
                targets = null;
            }
            else if (GameScreen.selectedObject != null)
            {
                GameScreen.selectedObject.marked = false;
            }
            targetMode = false;
            walkMarker = null;
            MiddleCommand = null;
        }

        // The selected entry runs through the select command (id 1), which closes the ring first.
        public void ActivateSelected()
        {
            HandleCommand(selectCommand);
        }

        public override void OnCommand(int id)
        {
            if (id == 0)
            {
                Close();
            }
            else if (id == 1)
            {
                Close();
                if (selectedIndex < 0 || selectedIndex >= items.Count())
                    return;
                SoftCommand entry = (SoftCommand)items.Get(selectedIndex);
                if (entry.Action != null)
                    entry.Action.Run();
                else
                    OnMenuItem(entry.Id);
            }
        }

        // The menu codes of the ring's entries that carry no action.
        public override void OnMenuItem(int code)
        {
            switch (code)
            {
                case 3:
                    OpenPlayerActions();
                    break;
                case 6:
                    showListsOnReply = false;
                    if (GameSettings.Player != null)
                        GameScreen.Games.SendCmdM47(GameSettings.Player.id);
                    break;
                case 7:
                    GameScreen.GetInstance().SendRequestToCharacter(GameScreen.selectedObject);
                    break;
                case 8: GameScreen.GetInstance().OpenTraderList(); break;
                case 9:
                    GameScreen.GetInstance().RingSelectionCode100();
                    break;
                case 10:
                    GameScreen.GetInstance().RingSelectionCode101();
                    break;
                case 11:
                    GameScreen.GetInstance().SendRequestM22();
                    break;
                case 12: GameScreen.GetInstance().OpenConversationWithSelected(); break;
                case 13:
                    GameScreen.GetInstance().InviteSelected();
                    break;
                case 15: GameScreen.GetInstance().OpenStatsList(GameSettings.LayoutBox); break;
            }
        }
    }
}
