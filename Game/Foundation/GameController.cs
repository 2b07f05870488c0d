using System;
using System.Threading;
using Game.Areas;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The one object through which ScriptHost drives what the player sees: the current screen,
    // the modal dialog, the overlays, the painter, the fonts, the screen geometry, the map zoom,
    // the pointer and key state (GameController_Input.cs), the main-thread queue, the notice
    // ticker, the floating texts and the busy transition. ScriptHost creates it once at start,
    // runs Update from its update hook and Paint from its repaint. All state is class-wide:
    // screens, areas, painters and handlers read and write it directly. Main thread only,
    // except ActionQueue (see Enqueue).
    public partial class GameController
    {
        public static GameController Instance;
        public static ScreenBase CurrentScreen;
        public static MessageBox MessageBox;
        public static UiComponent ActiveDialog;
        public static UiComponent OverlayPanel;
        public static PopupMenu PopupMenu;
        public static UiComponent Guide;
        // The shared text prompt dialog (the server's -60), made by the constructor.
        public static TextPromptDialog TextEntryDialog;
        public static World World;
        // The one scroll state, made by the constructor; stepped while it is active.
        public static ScrollView ScrollView;
        public static IUiPainter Painter;
        // The standard back command (id -1); rebuilt by every ApplyScreenSize.
        public static SoftCommand BackCommand;

        // Usable width in pixels, from ScreenScaler.Width and every ApplyScreenSize.
        public static int ScreenWidth;
        // The applied height minus TopOffset.
        public static int ScreenHeight;
        public static int CenterX;
        public static int CenterY;
        public static int AppliedWidth;
        public static int AppliedHeight;
        // The height last applied: the keyboard-reduced one while the on-screen keyboard is up.
        public static int FullHeight;
        public static int KeyboardHeight;
        public static bool KeyboardRelayoutPending;
        public static int TopOffset;
        public static int ShiftX;
        public static int ExtraClipHeight;
        public static int DisplayScale = 1;
        // Counts updates; back to 0 once it passes 10000. DebugLog.LogValue writes it before
        // each value.
        public static int FrameCounter;
        // The asset set: 1 for the low-resolution resources, 2 for the high-resolution ones. Set
        // at start-up (with the text catalogue); selects the resource folder prefix
        // (GameTexts.GetAssetPrefix).
        public static int ResourceSet;
        // 0 while a map is being entered over the connection, 1 once it is shown.
        public static int MapReady = 1;
        // The player's group 0, 1 or 2 (chooses the record of map 11).
        public static int PlayerGroup;
        // -1 none, 0 busy (black screen with spinner, game update suspended), 1 ending.
        public static int TransitionState = -1;

        public static bool PinchActive;
        // 0 while fewer than two fingers are down.
        public static float PinchLastDistance;
        public static float PinchStartDistance;
        public static float ZoomAnchorX;
        public static float ZoomAnchorY;
        // +1 or -1: the way the zoom settles to the next of its steps 1.0, 1.5 and 2.0.
        public static sbyte ZoomDirection = 1;

        // IUiAction items for the main thread: other threads add under its lock (Enqueue), the
        // update takes one per frame.
        public static ObjectList ActionQueue = new ObjectList();
        public static ObjectList FloatingTexts = new ObjectList();
        public static SlotEntry[] SlotEntries = new SlotEntry[3];
        // Set by the painter's constructor.
        public static SlotEntry TitleAnchor;
        public static ObjectList SharedList;
        public const string EmptyText = "";
        public static int ClientMode;

        // 0 to 15; the transition's spinner.
        int spinnerFrame;
        int transitionCounter;

        // Called by the start hook right after construction: closes the transport.
        public void ResetConnection()
        {
            NetTransport.GetInstance().Disconnect();
        }

        public GameController()
        {
            ScreenWidth = (int)ScreenScaler.Width;
            ScreenHeight = (int)ScreenScaler.Height;
            FullHeight = ScreenHeight;
            InitFontsAndPainter();
            LoadSharedImages();
            ApplyScreenSize(ScreenWidth, ScreenHeight);
            CenterX = ScreenWidth / 2;
            CenterY = ScreenHeight / 2;
            Instance = this;
            ScreenMath.InitTables();
            PopupMenu = new PopupMenu();
            SharedList = new ObjectList();
            MessageBox = new MessageBox();
            GameDataCache.GetInstance();
            TextEntryDialog = new TextPromptDialog();
            World = new World();
            ScrollView = new ScrollView();
            if (IsCurrent(NoticeScreen.Instance))
                NoticeScreen.Instance.ComputeHeight();
            Painter.Relayout();
            AssetLoadingScreen.GetInstance();
        }

        // The pictures of the classes that draw them, from the UI pack, in this order: the
        // weather's particle sheet (once; without it drifting weather draws nothing and the game
        // goes on), the arrival vehicle, the speech bubble's two corner sheets (8 x 8 frames, its
        // corner size) and two tails, the prize wheel's five pictures and particle sheet, then the
        // world's shadow under the figures, the fishing float and catch sheet. The others
        // (loading, list and choice pictures, the world's second one) come with their classes.
        internal static void LoadSharedImages()
        {
            AssetCache.GetOrLoad(GameTexts.Text76);
            LoadWeatherSheet();
            ArrivalVehicle.vehicleImage = SharedPicture(ArrivalVehicle.PictureName);
            for (int style = 0; style < 2; style++)
                SpeechBubble.CornerSheets[style] = SpriteSheet.Load(SpeechBubble.CornerSheetStem + style, SpeechBubble.FrameSize, SpeechBubble.FrameSize);
            for (int style = 0; style < 2; style++)
                SpeechBubble.TailImages[style] = SharedPicture(SpeechBubble.TailStem + style);
            SpeechBubble.CornerSize = SpeechBubble.FrameSize;
            LoadWheelPictures();
            World.ShadowImage = SharedPicture(World.ShadowName);
            FishingScreen.LoadPictures();
            AssetCache.Release();
        }

        // A picture of the selected pack; a missing one is a FileNotFoundException naming it.
        static GameImage SharedPicture(string name)
        {
            GameImage image = AssetCache.Load(name);
            if (image == null)
                throw new System.IO.FileNotFoundException("The picture " + name + " is not in the selected pack", name);
            return image;
        }

        // The text tables, then the fonts and the painter of the host's display scale, then the
        // line heights layout code reads.
        internal static void InitFontsAndPainter()
        {
            GameTexts.InitTables();
            DisplayScale = ScriptHost.DisplayScale == 2 ? 2 : 1;
            // The asset set first: the fonts and the painter class load under its prefix.
            ResourceSet = DisplayScale;
            CreateFileFonts();
            if (DisplayScale == 2)
            {
                Painter = new UiPainter2x();
                Debug.Log("Painter UiPainter2x, display scale 2");
            }
            else
            {
                Painter = new UiPainter1x();
                Debug.Log("Painter UiPainter1x, display scale 1");
            }
            ScreenBase.headerHeight = Font0.LineHeight() + 6;
            UiComponent.FontHeight3 = (sbyte)Font3.LineHeight();
            UiComponent.FontHeight1 = (sbyte)Font1.LineHeight();
            UiComponent.FontHeight0 = (sbyte)Font0.LineHeight();
            UiComponent.FontHeight5 = (sbyte)Font5.LineHeight();
            UiComponent.FontHeight8 = (sbyte)Font8.LineHeight();
        }

        public static void Relayout(int width, int height)
        {
            if (TextField.Shared != null && TextField.Shared.SuspendRelayout)
                return;
            ApplyScreenSize(width, height);
        }

        // The new size, then every shared component that exists lays itself out again.
        public static void ApplyScreenSize(int width, int height)
        {
            ScreenWidth = AppliedWidth = width;
            ScreenHeight = height - TopOffset;
            AppliedHeight = FullHeight = height;
            UiComponent.TopMargin = 20;
            CenterX = ScreenWidth / 2;
            CenterY = ScreenHeight / 2;
            StatusTextX = CenterX;
            StatusTextY = 2 * UiComponent.Unit;
            Painter.Relayout();
            Painter.ApplyScaleMetrics();
            if (PopupMenu != null)
            {
                PopupMenu.OpenFlag = 0;
                PopupMenu.SlidingFlag = 0;
            }
            if (LoginScreen.Instance != null)
                LoginScreen.Instance.Relayout();
            if (World != null)
                MapCamera.GetInstance().Reset(World.mapId + 1);
            if (TextListScreen.Instance != null)
                TextListScreen.ComputeMetrics();
            if (ListMenu.Instance != null)
                ListMenu.Instance.CenterOnScreen();
            if (AreaBase.Current != null)
                AreaBase.Current.Relayout();
            if (MessageBox != null)
                MessageBox.Layout();
            if (OptionDialog.Instance != null)
                OptionDialog.Instance.Relayout();
            if (ConversationScreen.Instance != null)
                ConversationScreen.Instance.Layout();
            if (IsCurrent(AreaTextScreen.Instance))
                AreaTextScreen.Instance.Relayout();
            if (TextEntryDialog != null)
                TextEntryDialog.Relayout();
            // The input dialog is the modal box or, for the three-field forms, the open overlay.
            InputDialog openInput = (ActiveDialog as InputDialog) ?? (OverlayPanel as InputDialog);
            if (openInput != null)
                openInput.Relayout();
            if (IsCurrent(ShopScreen.Instance))
                ShopScreen.Instance.Relayout();
            if (ChatInputPanel.Existing != null)
                ChatInputPanel.Existing.Layout();
            if (DialogPanel.Instance != null)
                DialogPanel.Instance.Relayout();
            if (CurrentScreen != null)
            {
                // The areas' scrolling grid screen: the game hall's icon grid.
                if (IsCurrent(OverlayScreen.Instance))
                    OverlayScreen.Instance.Relayout();
                if (IsCurrent(NoticeScreen.Instance))
                    NoticeScreen.Instance.ComputeHeight();
                if (IsCurrent(ServerSelectScreen.Instance))
                    ServerSelectScreen.Instance.Relayout();
                if (IsCurrent(ScrollListScreen.Instance))
                    ScrollListScreen.Instance.Relayout();
                if (IsCurrent(ShopScreen.Instance))
                    ShopScreen.Instance.Layout();
                Game.Foundation.OverlayPanel overlay = OverlayPanel as Game.Foundation.OverlayPanel;
                if (overlay != null)
                    overlay.OnRelayout();
            }
            BackCommand = SoftCommand.CreateWithId(GameTexts.BackLabel, -1);
        }

        // Whether the screen exists and is the current one.
        public static bool IsCurrent(UiComponent screen)
        {
            return screen != null && CurrentScreen == screen;
        }

        // Any thread: appends an IUiAction (or anything, which the update logs and drops) for a
        // later frame.
        public static void Enqueue(object action)
        {
            lock (ActionQueue)
                ActionQueue.Add(action);
        }

        // ---- Per-frame update -------------------------------------------------------------

        public void Update()
        {
            try
            {
                RunQueuedAction();
                if (!IsCurrent(AssetLoadingScreen.Instance))
                    UpdateZoom();
                UpdateOrientation();
                if (KeyboardInput.Keyboard == null)
                    UpdateKeyboardLayout();
                FrameCounter++;
                if (FrameCounter > 10000)
                    FrameCounter = 0;
                if (TransitionState != -1)
                    UpdateTransition();
                if (TransitionState == 0)
                    return;
                if (Guide != null)
                    Guide.ProcessInput();
                UpdateEffects();
                if (CurrentScreen != null)
                {
                    if (ChatInputPanel.IsOpen)
                        ChatInputPanel.GetInstance().ProcessInput();
                    UpdateNoticeBar();
                    CurrentScreen.Update();
                    if (ScrollView != null && ScrollView.active)
                        ScrollView.Animate();
                    if (OverlayPanel != null)
                        OverlayPanel.ProcessInput();
                    if (ActiveDialog != null)
                    {
                        ActiveDialog.ProcessInput();
                    }
                    else if (PopupMenu != null && PopupMenu.IsOpen)
                    {
                        PopupMenu.ProcessInput();
                        PopupMenu.Animate();
                    }
                    else if (OverlayPanel == null && !PinchActive)
                    {
                        CurrentScreen.ProcessInput();
                        if (ScrollView != null && ScrollView.active && OverlayPanel == null)
                            ScrollView.HandleInput();
                    }
                    if (FrameCounter % 20 == 10)
                        GameDataCache.GetInstance().EvictIdle();
                }
                PointerPressed = false;
                PointerReleased = false;
                UpdateFloatingTexts();
                UpdateFades();
                lastUpdateFailure = null;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                LogFailure(failure, ref lastUpdateFailure);
            }
        }

        // One queued item per frame; one that is no IUiAction is an error (logged by the update)
        // and is gone.
        static void RunQueuedAction()
        {
            object item;
            lock (ActionQueue)
            {
                if (ActionQueue.Count() == 0)
                    return;
                item = ActionQueue.Get(0);
                ActionQueue.RemoveAt(0);
            }
            IUiAction action = item as IUiAction;
            if (action == null)
                throw new InvalidCastException("GameController.ActionQueue: " + (item == null ? "null" : item.GetType().FullName) + " is no IUiAction");
            action.Run();
        }

        static void UpdateOrientation()
        {
            DeviceOrientation device = Input.deviceOrientation;
            if (device == DeviceOrientation.LandscapeLeft && Screen.orientation != 3)
                Screen.orientation = 3;
            else if (device == DeviceOrientation.LandscapeRight && Screen.orientation != 4)
                Screen.orientation = 4;
        }

        // The height left for the game above an on-screen keyboard covering keyboardHeight of a
        // screen of that size (all logical): wide screens (960 or more) lose 162 more, except
        // exactly 1024 wide.
        public static int KeyboardLayoutHeight(float screenWidth, float screenHeight, float keyboardHeight)
        {
            int height = (int)(screenHeight - keyboardHeight);
            if (screenWidth >= 960)
                height = (int)(screenHeight - keyboardHeight - 162);
            if (screenWidth == 1024)
                height = (int)(screenHeight - keyboardHeight);
            return height;
        }

        static void UpdateKeyboardLayout()
        {
            float screenWidth = ScreenScaler.Width, screenHeight = ScreenScaler.Height;
            if (iPhoneKeyboard.visible)
            {
                if (TextField.Shared == null || !TextField.Shared.KeyboardEntry)
                    return;
                int width = (int)screenWidth;
                int height = KeyboardLayoutHeight(screenWidth, screenHeight, iPhoneKeyboard.area.height);
                KeyboardHeight = height;
                if (width != AppliedWidth || height != AppliedHeight)
                {
                    KeyboardRelayoutPending = true;
                    Relayout(width, height);
                }
                return;
            }
            if (AppliedWidth == (int)screenWidth && AppliedHeight == (int)screenHeight && FullHeight == (int)screenHeight)
                return;
            if (KeyboardRelayoutPending && AppliedHeight == KeyboardHeight)
            {
                KeyboardRelayoutPending = false;
                KeyboardHeight = 0;
                if (TextField.Shared != null && TextField.Shared.KeyboardClosedAction != null)
                    TextField.Shared.KeyboardClosedAction.Run();
            }
            Relayout((int)screenWidth, (int)screenHeight);
            ChatInputPanel.IsOpen = false;
        }

        // ---- Zoom ---------------------------------------------------------------------------

        static void UpdateZoom()
        {
            int touches = Input.touchCount;
            if (touches == 0)
                SettleZoom();
            else if (touches == 1)
                PinchActive = false;
            if (touches < 2)
            {
                PinchLastDistance = 0;
                return;
            }
            if (IsCurrent(RadialMenuScreen.Instance) || IsCurrent(ScrollListScreen.Instance) || IsCurrent(OptionDialog.Instance) || IsCurrent(ConversationScreen.Instance) ||
                IsCurrent(TextListScreen.Instance) || ActiveDialog != null || (PopupMenu != null && (PopupMenu.IsOpen || PopupMenu.IsSliding)))
                return;
            Touch first = Input.GetTouch(0), second = Input.GetTouch(1);
            float zoom = UiComponent.Zoom;
            MapCamera camera = MapCamera.GetInstance();
            if (!PinchActive)
            {
                ZoomAnchorX = camera.x + (ScreenWidth / 2) / zoom;
                ZoomAnchorY = camera.y + (FullHeight / 2) / zoom;
                camera.flingX = 0;
                camera.flingY = 0;
            }
            if (first.phase == TouchPhase.Moved || second.phase == TouchPhase.Moved)
            {
                float dx = first.position.x - second.position.x, dy = first.position.y - second.position.y;
                float distance = (float)Math.Sqrt(dx * dx + dy * dy);
                if (PinchActive && PinchLastDistance != 0)
                {
                    zoom += (distance - PinchLastDistance) / 800;
                    UiComponent.Zoom = Mathf.Clamp(zoom, 1.0f, 2.2f);
                    ApplyZoomToCamera();
                }
                else
                {
                    PinchStartDistance = distance;
                }
                PinchLastDistance = distance;
            }
            PinchActive = true;
        }

        // No finger down: a gesture that ended with both fingers at once chooses the way to the
        // nearer step; the zoom eases by a fifth of the rest and snaps below 0.05.
        static void SettleZoom()
        {
            float zoom = UiComponent.Zoom;
            if (PinchActive)
            {
                PointerReleased = false;
                ZoomDirection = (sbyte)(zoom > 2.0f || (zoom > 1.0f && zoom < 1.25f) || (zoom > 1.5f && zoom < 2.0f) ? -1 : 1);
            }
            int v = (int)(zoom * 1000);
            if (v % 500 == 0)
                return;
            float rest = v % 500;
            if (ZoomDirection == 1)
                rest = 500 - rest;
            rest /= 1000;
            if (rest >= 0.05f)
            {
                zoom += rest / 5 * ZoomDirection;
            }
            else
            {
                zoom = ((v - v % 500) + (ZoomDirection == 1 ? 500 : 0)) / 1000f;
                PinchActive = false;
            }
            UiComponent.Zoom = zoom;
            ApplyZoomToCamera();
        }

        // The camera jumps (no easing) so that the anchor stays under the screen centre.
        static void ApplyZoomToCamera()
        {
            float zoom = UiComponent.Zoom;
            if (CurrentScreen != null)
                CurrentScreen.ResetView();
            MapCamera camera = MapCamera.GetInstance();
            camera.flingEndTime = 0;
            camera.flingX = 0;
            camera.flingY = 0;
            camera.targetX = ZoomAnchorX - (ScreenWidth / 2) / zoom;
            camera.targetY = ZoomAnchorY - (FullHeight / 2) / zoom;
            camera.Update();
            if (camera.targetY > camera.maxY)
                camera.targetY = camera.maxY;
            if (camera.y > camera.maxY)
                camera.y = camera.maxY;
            if (ScreenWidth < World.mapWidth * World.tileSize)
                camera.targetX = Mathf.Clamp(camera.targetX, 0, camera.maxX);
            camera.x = camera.targetX;
            camera.y = camera.targetY;
        }

        // ---- Busy transition ----------------------------------------------------------------

        void UpdateTransition()
        {
            if (TransitionState == 1)
            {
                transitionCounter += 1000;
            }
            else
            {
                spinnerFrame++;
                if (spinnerFrame >= 16)
                    spinnerFrame = 0;
            }
            if (transitionCounter >= CenterY)
            {
                transitionCounter = 0;
                TransitionState = -1;
            }
        }

        void PaintTransition(DrawSurface surface)
        {
            BeginFullScreenDraw(surface);
            surface.SetClip(0, 0, ScreenWidth, ScreenHeight + 50);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, ScreenWidth, ScreenHeight + 50);
            if (MessageBox != null && MessageBox.IconSheet != null)
                MessageBox.IconSheet.DrawFrame(spinnerFrame / 2, CenterX, CenterY, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }

        // ---- Paint --------------------------------------------------------------------------

        public void Paint(DrawSurface surface)
        {
            try
            {
                surface.Translate(0, TopOffset);
                if (TransitionState != 0)
                {
                    if (CurrentScreen != null)
                        CurrentScreen.Paint(surface);
                    PaintEffects(surface);
                    if (ChatInputPanel.IsOpen)
                        ChatInputPanel.GetInstance().Paint(surface);
                    if (OverlayPanel != null)
                        OverlayPanel.Paint(surface);
                    if (ActiveDialog != null)
                        ActiveDialog.Paint(surface);
                    else if (PopupMenu != null && PopupMenu.IsOpen)
                        PopupMenu.Paint(surface);
                    if (Guide != null)
                        Guide.Paint(surface);
                    PaintFloatingTexts(surface);
                }
                if (NoticeList.Count() > 0)
                    PaintNoticeBar(surface);
                if (TransitionState != -1)
                    PaintTransition(surface);
                BeginFullScreenDraw(surface);
                lastPaintFailure = null;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                LogFailure(failure, ref lastPaintFailure);
            }
        }

        // Before map-relative drawing: the slide-in menu's shift scaled by the zoom.
        public static void BeginScreenDraw(DrawSurface surface)
        {
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.Translate((int)(ShiftX / UiComponent.Zoom), TopOffset);
            surface.SetClip(0, 0, ScreenWidth, FullHeight + ExtraClipHeight);
        }

        // Before screen-relative drawing and at the end of every paint.
        public static void BeginFullScreenDraw(DrawSurface surface)
        {
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.Translate(ShiftX, TopOffset);
            surface.SetClip(0, 0, ScreenWidth, FullHeight + ExtraClipHeight);
        }

        // ---- Clocks -------------------------------------------------------------------------

        // The player's tick count (the stepped clock under -fixed-step), 32-bit and wrapping,
        // sign-extended.
        public static long NowMillis()
        {
            return (int)ArrayUtil.TickCount();
        }

        public static int NowSeconds()
        {
            return (int)ArrayUtil.TickCount() / 1000;
        }

        // The sound bank's fades on the host's audio source, 0.02 a frame: out until the volume
        // reads 0 (then the music stops), in until volume x 100 reaches the options screen's
        // volume setting.
        static void UpdateFades()
        {
            if (!SoundBank.MusicFadeOut && !SoundBank.MusicFadeIn)
                return;
            AudioSource source = ScriptHost.Instance != null ? ScriptHost.Instance.audio : null;
            if (source == null)
                return;
            if (SoundBank.MusicFadeOut)
            {
                source.volume = source.volume - 0.02f;
                if (source.volume == 0f)
                {
                    SoundBank.MusicFadeOut = false;
                    SoundBank.StopMusic();
                }
            }
            if (SoundBank.MusicFadeIn)
            {
                source.volume = source.volume + 0.02f;
                if (source.volume * 100f >= NoticeScreen.GetInstance().Volume)
                    SoundBank.MusicFadeIn = false;
            }
        }

        // The failure each guard logged last, by type, message and stack, until a frame of that
        // guard runs through: a fault that recurs every frame is logged once, with its stack.
        static string lastUpdateFailure, lastPaintFailure;

        static void LogFailure(Exception failure, ref string last)
        {
            string text = failure.GetType().Name + ": " + failure.Message;
            string stack = failure.StackTrace ?? "";
            string key = text + "\n" + stack;
            if (key == last)
                return;
            last = key;
            Debug.LogError(stack.Length > 0 ? key : text);
        }
    }
}
