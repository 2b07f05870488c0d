using System;
using System.Threading;
using Game.Areas;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.Foundation
{
    // The game's one engine behaviour, on a game object of the first level with a camera and an
    // audio source. The engine calls its five hooks on the main thread: Start creates the
    // shared game objects once, OnGUI turns the engine's mouse and key state into the game's
    // pointer events and key codes and paints on every repaint, Update runs the controller and
    // the main-thread pumps once per frame.
    public class ScriptHost : MonoBehaviour
    {
        // The name the start hook gives the main thread.
        public const string MainThreadFixedName = "GameMain";
        // A logical screen of more pixels than this gets display scale 2.
        public const float ScaleTwoPixels = 307200f;

        // Set by the first start hook that finds it null; its camera takes the surface's
        // background colour, its audio source plays the game's sounds.
        public static ScriptHost Instance;
        public static GameController Controller;
        public static DrawSurface Surface;
        public static GameSettings Settings;
        // The stored record of the settings: two booleans, option flags 1 and 2.
        public const string SettingsRecordKey = "GameOptions";
        // Main-thread checks compare the current thread's name with it.
        public static string MainThreadName;
        public static bool Started;
        // Display scale, 1 or 2: 2 when the logical screen (ScreenScaler's width times height)
        // has more than 307200 pixels, else 1 (set by the start hook). Selects the painter
        // (two-times or one-times) and scales the fonts' pixel sizes; starts at 1.
        public static int DisplayScale = 1;
        // False on devices of generation 1, 2, 4 and 5.
        public static bool NewerDevice = true;
        // Diagnostic trail; the connection-loss paths append to it.
        public static string DiagnosticText = "";

        // Run-time state, not stored with the level. Tick count of the last pointer release.
        [NonSerialized] public long lastReleaseTime;
        [NonSerialized] public int updateCount;
        // The update count of the frame whose GUI events reported the current touch's press, and
        // of the one that reported its release; -1 for none. The engine's mouse can still answer
        // "down" in the GUI events of the frame after the touch began (the scripted input's
        // replay does): that is the same touch, not a second press.
        [NonSerialized] int pressUpdate = -1, releaseUpdate = -1;
        // The update count of the GUI events that first reported the current release; -1 until a
        // touch has ended. The engine delivers a frame's input events before the update and its
        // repaint after it, and the mouse answers "up" for the whole frame: the repaint's report
        // is the release the update has already had (and may have consumed), not a second one.
        [NonSerialized] int releasedUpdate = -1;
        [NonSerialized] public int paintCount;
        // The last raw pointer position, engine screen coordinates (origin bottom left).
        [NonSerialized] public Vector2 lastPointer;

        public void Start()
        {
            if (Started)
                return;
            Screen.orientation = 3;
            Application.runInBackground = true;
            Application.targetFrameRate = 30;
            useGUILayout = false;
            NewerDevice = IsNewerDevice();
            if (Instance == null)
                Instance = this;
            Started = true;
            ScreenScaler.Init();
            NameMainThread();
            SoundBank.Init();
            DisplayScale = DisplayScaleFor(ScreenScaler.Width, ScreenScaler.Height);
            Surface = new DrawSurface();
            Settings = new GameSettings();
            LoadSettings();
            Controller = new GameController();
            Controller.ResetConnection();
            NoticeScreen.GetInstance().LoadTable();
            GameController.Relayout((int)ScreenScaler.Width, (int)ScreenScaler.Height);
            VariantChoiceScreen.GetInstance().StartUp();
            NetTransport.GetInstance().SetListener(MessageDispatcher.GetInstance());
        }

        // A thread's name can be given once: a main thread already named otherwise keeps its name.
        static void NameMainThread()
        {
            Thread thread = Thread.CurrentThread;
            if (thread.Name != MainThreadFixedName)
            {
                try
                {
                    thread.Name = MainThreadFixedName;
                }
                catch (InvalidOperationException)
                {
                }
            }
            MainThreadName = thread.Name;
            Debug.Log("Main thread " + MainThreadName);
        }

        // 2 above 307200 logical pixels (640 x 480 gives 1).
        public static int DisplayScaleFor(float logicalWidth, float logicalHeight)
        {
            return logicalWidth * logicalHeight > ScaleTwoPixels ? 2 : 1;
        }

        public static bool IsNewerDevice()
        {
            return IsNewerGeneration(iPhoneSettings.generation);
        }

        public static bool IsNewerGeneration(int generation)
        {
            return generation != 1 && generation != 2 && generation != 4 && generation != 5;
        }

        // The stored option flags 1 and 2 of the settings record (a missing or unreadable record
        // keeps the defaults; a failing read is logged), then flag 3 follows flag 2.
        public static void LoadSettings()
        {
            try
            {
                sbyte[] record = LocalStore.Load(SettingsRecordKey);
                if (record != null)
                {
                    DataStream stream = new DataStream(record);
                    GameSettings.StoredOption1 = stream.ReadBool();
                    GameSettings.UseFixedServer = stream.ReadBool();
                    stream.Release();
                }
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            if (GameSettings.UseFixedServer)
                GameSettings.StoredOption3 = true;
        }

        // The update hook's steps, in their order: the keyboard, the controller, then the pumps
        // of the main-thread request slots and the web download.
        internal static readonly Action[] UpdateSteps = {
            KeyboardInput.Poll,
            UpdateController,
            LocalStore.Pump,
            GameImage.Pump,
            DataStream.Pump,
            SoundPlayer.Pump,
            SmsBridge.Pump,
            ProcessQueuedMessage,
            WebDownload.Poll,
        };

        static void UpdateController()
        {
            Controller.Update();
        }

        // At most one received message (or connection outcome) to the listener per frame.
        static void ProcessQueuedMessage()
        {
            NetTransport.GetInstance().ProcessQueuedMessage();
        }

        public void Update()
        {
            foreach (Action step in UpdateSteps)
                step();
            updateCount++;
        }

        public void OnGUI()
        {
            PollInput();
            if (Event.current.type == EventType.Repaint)
            {
                Controller.Paint(Surface);
                paintCount++;
                Surface.ResetState();
            }
        }

        // Every GUI event: the engine's mouse answers per frame, so a press or release is
        // reported once for each GUI event of its frame; a key goes down with its own event only
        // (the others of that frame carry key code 0).
        void PollInput()
        {
            Vector3 position = Input.mousePosition;
            if (releaseUpdate != -1 && updateCount > releaseUpdate)
                pressUpdate = releaseUpdate = -1;
            if (Input.GetMouseButtonDown(0) && (pressUpdate == -1 || pressUpdate == updateCount))
            {
                GameController.OnPointerPressed(LogicalX(position), LogicalY(position));
                lastPointer = new Vector2(position.x, position.y);
                pressUpdate = updateCount;
                releasedUpdate = -1;
            }
            if (Input.GetMouseButton(0))
            {
                GameController.PointerX = LogicalX(position);
                GameController.PointerY = LogicalY(position);
                lastPointer = new Vector2(position.x, position.y);
            }
            if (Input.GetMouseButtonUp(0) && (releasedUpdate == -1 || releasedUpdate == updateCount))
            {
                releasedUpdate = updateCount;
                lastPointer = new Vector2(position.x, position.y);
                long time = GameController.NowMillis();
                GameController.OnPointerReleased(LogicalX(position), LogicalY(position));
                lastReleaseTime = time;
                if (pressUpdate != -1 && releaseUpdate == -1)
                    releaseUpdate = updateCount;
            }
            if (Input.anyKeyDown)
            {
                int code = KeyMap.Translate(Event.current.keyCode);
                if (code != 0)
                    GameController.OnKeyPressed(code);
            }
            if (Event.current.type == EventType.KeyUp)
            {
                int code = KeyMap.Translate(Event.current.keyCode);
                if (code != 0)
                    GameController.OnKeyReleased(code);
            }
        }

        // Engine screen position (origin bottom left) to logical units from the top left.
        public static int LogicalX(Vector3 position)
        {
            return (int)ScreenScaler.ToLogicalX(position.x);
        }

        public static int LogicalY(Vector3 position)
        {
            return (int)ScreenScaler.ToLogicalY(Screen.height - position.y);
        }

        // Nothing without a current screen. Pausing with the message box up resumes the game
        // screen; resuming while connected does nothing more, otherwise it resumes the game
        // screen and sends command 0 to the server-address screen.
        public void OnApplicationPause(bool paused)
        {
            if (GameController.CurrentScreen == null)
                return;
            if (paused)
            {
                if (GameController.MessageBox != null && GameController.ActiveDialog == GameController.MessageBox)
                    GameScreen.GetInstance().ResumeAfterPause();
                return;
            }
            ResponseApplier.resumedOffline = 0;
            if (NetTransport.GetInstance().IsConnected())
                return;
            GameScreen.GetInstance().ResumeAfterPause();
            ServerSelectScreen.GetInstance().OnCommand(0);
            // Marks a resume without a connection until the server's player record clears it.
            ResponseApplier.resumedOffline = 1;
        }

        public void OnApplicationQuit()
        {
            Debug.LogWarning("The game is quitting");
            NetTransport.GetInstance().Disconnect();
        }
    }
}
