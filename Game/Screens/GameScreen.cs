using System;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The screen the player spends the game on: the current map (drawn by World) under the
    // screen chrome, the map's frame step, touches turned into walks, the in-game menus and the
    // player's moves and choices sent to the server. One instance for the run (GetInstance);
    // the server's messages reach it whether or not it is current. Main thread only.
    public partial class GameScreen : ScreenBase, TextInputListener
    {
        // Frames each announcement stays.
        public const int AnnounceFrames = 60;

        // The main map screen's class-wide pictures, installed by the painters' class
        // initialisation.
        public static GameImage MarkImage;
        public static GameImage ButtonImage;
        // 34 x 38 frames at scale 2, 17 x 19 at scale 1.
        public static SpriteSheet ButtonSheet;
        // The progress bar's picture (DrawProgressBar); null until the screen loads it.
        public static GameImage ProgressBarImage;
        // The character the tabbed grid screen draws in wide mode; the grid screen clears it when
        // it closes.
        public static GameCharacter PreviewCharacter;

        // Null until GetInstance.
        public static GameScreen Instance;

        // The request builders the screen sends through: the shared ones over the shared
        // transport; tests put builders over their own transport in their place.
        internal static ListRequests listRequests;
        internal static MapRequests mapRequests;
        internal static GameRequests gameRequests;

        // Prepared command: choosing it reaches OnCommand with 0, which does nothing.
        public SoftCommand plainCommand;
        // Opens the conversation screen; also the first entry of the main menu.
        public SoftCommand messagesCommand;
        // Asks for the overview again (Reload).
        public SoftCommand reloadCommand;
        // Sends -61 for the selected object.
        public SoftCommand targetCommand;
        // The command the menu button runs at scale 1 (the painters' chrome reads it).
        public SoftCommand MenuCommand;
        // One-line announcements sliding in at the top of the map, oldest first.
        public ObjectList announcements = new ObjectList();
        // Frames left for the first announcement.
        public int announceTimer;
        public int announceFrames = AnnounceFrames;

        public static GameScreen GetInstance()
        {
            if (Instance == null)
                Instance = new GameScreen();
            return Instance;
        }

        public GameScreen()
        {
            plainCommand = new SoftCommand(PlainCommandLabel, (sbyte)0);
            messagesCommand = new SoftCommand(MessagesLabel, (sbyte)1, this);
            reloadCommand = new SoftCommand(ReloadLabel, (sbyte)0, this);
            targetCommand = new SoftCommand(TargetLabel, (sbyte)2);
        }

        internal static ListRequests Lists { get { return listRequests ?? ListRequests.GetInstance(); } }
        internal static MapRequests Maps { get { return mapRequests ?? MapRequests.GetInstance(); } }
        internal static GameRequests Games { get { return gameRequests ?? GameRequests.GetInstance(); } }

        // ---- Screen protocol ------------------------------------------------------------------

        // The frame step: the map, the fishing lines, then the announcement timer.
        public override void Update()
        {
            if (GameController.World != null)
                GameController.World.Update();
            // The next-target command goes with the selection it steps from.
            if (World.selectedObject == null && RightCommand != null && RightCommand == World.nextTargetCommand)
            {
                RightCommand = null;
                MiddleCommand = null;
            }
            UpdateFishingLines();
            StepAnnouncements();
        }

        // The input step: a press in the top strip asks for the player's lists and is seen by
        // nothing else; otherwise the soft keys (unless a guide holds them) and the map. Then,
        // in either case, the player's move state (a walk that reached its target ends).
        public override void ProcessInput()
        {
            GameCharacter player = GameSettings.Player;
            if (GameController.PointerPressed && GameController.HitTest(0, 0, GameController.ScreenWidth, GameController.TopOffset))
            {
                GameController.PointerPressed = false;
                if (player != null)
                    Games.SendCmdM47(player.id);
            }
            else
            {
                if (!GuideWaiting())
                    base.ProcessInput();
                if (GameController.World != null)
                    GameController.World.HandleMapInput();
            }
            if (player != null)
                player.UpdateMoveState();
        }

        // Every key opens the chat overlay with that key; no key moves the player.
        public override void KeyPressed(int code)
        {
            ChatInputPanel.GetInstance().Open(code, this);
        }

        public override void OnCommand(int id)
        {
            if (id == 2)
            {
                GameCharacter target = selectedObject;
                if (target != null)
                    Games.SendCmdM61(target.id);
            }
            else if (id == 52 && World.mapId == -1)
            {
                GameController.ShowLoading();
                Games.SendCmdM1(8);
            }
        }

        public override void OnListenerCommand(int id, int option)
        {
            switch (id)
            {
                case 0: Reload(); break;
                case 1: OpenMessages(); break;
                case 2: ResumeAfterPause(); break;
                case 3: EnterSelectedPlace(); break;
            }
        }

        public override void ResetView()
        {
            MapCamera.GetInstance().Reset(mapNumber + 1);
        }

        public override void Refresh()
        {
            Reload();
        }

        // A tutorial guide is up and waiting on this screen.
        static bool GuideWaiting()
        {
            TutorialGuide guide = GameController.Guide as TutorialGuide;
            return guide != null && TutorialGuide.Active;
        }
    }
}
