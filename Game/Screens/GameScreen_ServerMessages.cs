using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The map screen meets the server: the map entry (50), the custom map (-93) and the reset
    // after a pause or a lost connection. The dispatcher calls these on the main thread, one
    // message per frame, whether or not the screen is current; they work on the shared statics.
    public partial class GameScreen
    {
        // Shown with the retry command 52 when the server could not place the player.
        public const string MapEntryFailedText = "The map could not be entered.";
        // The retry command of a failed map entry (OnCommand 52).
        public const int RetryCommandId = 52;
        public const int EntryFailedVariant = -1;

        // Every server entry point reports its name and the values it was handed here before it
        // acts (tests see what the dispatcher read); null in the game.
        internal static Action<string, object[]> Observer;

        static void Report(string what, params object[] values)
        {
            Action<string, object[]> observer = Observer;
            if (observer != null)
                observer(what, values);
        }

        // The map number (0-based) the server last placed the player on (50 and -93), and the
        // second byte of 50, which the painter's map drawing reads.
        public static int mapNumber;
        public static sbyte mapVariant;
        // The decoration picture per marker kind of the custom map (index kind - 1, -1 none).
        public static short[] customDecorationImages;
        // The list of the last map entry's characters and objects, as the dispatcher read it.
        public ObjectList enteredCharacters;

        // ---- Map entry (50) -------------------------------------------------------------------

        public void OnEnterMap(sbyte number, sbyte variant, short x, short y, ObjectList characters)
        {
            Report("GameScreen.OnEnterMap", number, variant, x, y, characters);
            if (variant == EntryFailedVariant)
            {
                // Map, selection and camera stay as they were; the retry asks again.
                GameController.ShowMessageWithId(MapEntryFailedText, RetryCommandId);
                return;
            }
            enteredCharacters = characters;
            GameCharacter player = GameSettings.Player;
            if (GameController.Painter != null)
                GameController.Painter.PadOperation32();
            GameController.ClearKeyReleased();
            mapNumber = number;
            mapVariant = variant;
            selectedObject = null;
            World.selectedObject = null;
            if (player != null)
                player.pairMode = 0;
            if (OverlayScreen.IsActive)
                LeaveOverlay();

            World world = GameController.World;
            bool plainMapKept = World.customMapId != -1 || number < 14 || number > 16;
            if (World.tileSheet != null && !GameController.TutorialFlag && number == World.mapId && plainMapKept)
                KeepMap(player, x, y);
            else
            {
                // The map loads again and empties its lists: the player joins the new lists. One
                // that was not on the map (the first entry after the login onto the login form's
                // own map) takes the entry's point, as on another map.
                bool wasOnMap = IsOnMap(player);
                if (player != null)
                    player.busy = false;
                if (World.mapId == 14 || World.mapId == 15 || World.mapId == 16)
                    UiComponent.Zoom = 1.0f;
                if (player != null && (!wasOnMap || !(World.loadedSheetVariant != -1 && number == World.mapId)))
                    player.SetPosition(x, y);
                // The entry puts the player on the map: a later map load (the farm's) keeps it there.
                if (player != null)
                    player.onMap = 1;
                if (world != null)
                {
                    world.LoadMap(number + 1, true);
                    if (player != null && !IsOnMap(player))
                        World.AddObject(player);
                }
            }

            MapCamera camera = MapCamera.GetInstance();
            camera.FollowPlayer();
            // The layout again, once the controller has its painter (as the map load does).
            bool laidOut = GameController.Painter != null;
            if (laidOut)
                GameController.ApplyScreenSize(GameController.ScreenWidth, GameController.ScreenHeight);
            if (!GameController.IsCurrent(this))
                Show();
            AddEnteredCharacters(characters, player);

            if (player != null)
            {
                SlotEntry entry = ArrivalVehicle.stopPoint;
                if (ArrivalVehicle.busy != 0 && entry != null)
                    RequestMoveTo(entry.X, entry.Y, player.facing);
                else
                {
                    player.y += 1;
                    SendPlayerPosition();
                }
                SendPlayerAction(player.action);
            }
            if (number == 10)
                camera.Snap();
            selectedObject = null;
            if (laidOut)
                GameController.Relayout(GameController.ScreenWidth, GameController.ScreenHeight);
            if (GameController.TutorialFlag)
                StartEntryLesson(number);
            else
            {
                camera.FollowPlayer();
                camera.x = camera.targetX;
            }
            if (number == 13)
                SoundBank.PlayMusic(81);
            GameController.HideMessageBox();
        }

        // Whether the character is among the map's objects.
        static bool IsOnMap(GameCharacter character)
        {
            for (int i = 0; character != null && i < World.objects.Count(); i++)
                if (World.objects.Get(i) == character)
                    return true;
            return false;
        }

        // The same map stays: its lists are emptied and the player put back on it. A player that
        // was not on it (the first entry after the login, whose record made a new player, onto the
        // login form's own map) takes the entry's point instead of staying at (0, 0).
        static void KeepMap(GameCharacter player, short x, short y)
        {
            bool wasOnMap = IsOnMap(player);
            fishingLines.Clear();
            World.objects.Clear();
            World.effects.Clear();
            if (player != null)
            {
                if (!wasOnMap)
                    player.SetPosition(x, y);
                World.AddObject(player);
            }
            // Back on map 10 the player stands where an exit of it saved the place.
            if (player != null && World.mapId == 10 && World.savedX != -1)
            {
                player.SetPosition(World.savedX, World.savedY);
                World.savedX = -1;
                World.savedY = -1;
            }
            if (GameController.MapReady == 0)
                GameController.MapReady = 1;
        }

        // In lesson mode the map entry goes on with the map's lesson: the first on map 9 once it
        // has started, the map lesson on map 10, the second on map 25 once it has started. Each
        // step runs on a new guide, which becomes the controller's current one.
        static void StartEntryLesson(int number)
        {
            if (number == 9 && TutorialGuide.FirstStep != 0)
                NewGuide().NextStepFirstLesson();
            else if (number == 10)
                NewGuide().NextStepSixthLesson();
            else if (number == 25 && TutorialGuide.SecondStep > 0)
                NewGuide().NextStepSecondLesson(GetInstance());
        }

        static TutorialGuide NewGuide()
        {
            TutorialGuide guide = new TutorialGuide();
            GameController.Guide = guide;
            return guide;
        }

        // The overlay presentation ends with the map entry: its shared state, the screen size,
        // the painter's overlay pictures and sprite frames, then the pictures again.
        static void LeaveOverlay()
        {
            OverlayScreen.IsActive = false;
            OverlayScreen.ResetSharedState();
            OverlayScreen.ApplyScreenSize();
            IUiPainter painter = GameController.Painter;
            if (painter != null)
            {
                painter.ReleaseSharedImages();
                painter.ReleaseSpriteFrames();
            }
            Resources.UnloadUnusedAssets();
            if (painter != null)
                painter.LoadScreenImages();
        }

        // The people of the entry stand where they were sent, their layers in order, and join the
        // map completed (the player is on it already); the map objects (kind 5) rest where they
        // lie and join the map's objects.
        static void AddEnteredCharacters(ObjectList characters, GameCharacter player)
        {
            for (int i = 0; characters != null && i < characters.Count(); i++)
            {
                AreaObjectRecord item = characters.Get(i) as AreaObjectRecord;
                if (item != null)
                {
                    item.targetX = item.x;
                    item.targetY = item.y;
                    World.objects.Add(item);
                    continue;
                }
                GameCharacter character = characters.Get(i) as GameCharacter;
                if (character == null)
                    continue;
                character.targetX = character.x;
                character.targetY = character.y;
                character.restFacing = character.facing;
                character.SortItemsByLayer();
                if (player != null && character.id == player.id)
                    continue;
                ApplyCharacterRecord(character);
                World.AddObject(character);
            }
        }

        // The worn item kind whose record carries the character's variant.
        public const int VariantItemKind = 50;

        // Completes a character that joins the map: the record of its worn item of kind 50 gives
        // its variant (a record's variant is its byte C, as the list filters read it).
        public static void ApplyCharacterRecord(GameCharacter character)
        {
            MapLabel record = GameDataCache.GetInstance().FindRecordA(character.items, VariantItemKind) as MapLabel;
            if (record != null)
                character.variant = record.byteC;
        }

        // ---- Custom map (-93) -----------------------------------------------------------------

        public void OnEnterArea(sbyte[] cells, sbyte number, sbyte customId, sbyte columns, GameImage sky, short[] images, ObjectList shapes, ObjectList markers)
        {
            Report("GameScreen.OnEnterArea", cells, number, customId, columns, sky, images, shapes, markers);
            // The cell count is divided by the columns once the map is half entered: a map of no
            // columns is refused before anything changes.
            if (columns <= 0)
            {
                DebugLog.LogValue("A custom map of " + columns + " columns is dropped");
                return;
            }
            customDecorationImages = images;
            GameController.MapReady = 0;
            mapNumber = number;
            World.markerShapes = shapes;
            World.customMarkers = markers;
            int count = cells != null ? cells.Length : 0;
            World.cellGraphics = new short[count];
            World.mapWidth = columns;
            World.mapHeight = (short)(count / columns);
            World.skyImage = sky;
            if (sky != null && sky.texture != null)
            {
                Color c = sky.texture.GetPixel(0, sky.texture.height - 1);
                World.customSkyColour = new float[] { c.r, c.g, c.b, c.a };
            }
            for (int i = 0; i < count; i++)
                World.cellGraphics[i] = (short)(cells[i] & 0xFF);
            if (customId != World.customMapId)
                Games.SendCmdM94(customId);
            else if (GameController.World != null)
                GameController.World.LoadCustomMap();
        }

        // ---- Reset after a pause --------------------------------------------------------------

        // The connection ends and what belonged to it goes: the transport, the overlay, the
        // login form's state, the own list, the map's objects, the player and the second-level handler; the
        // server list is shown unless the login form is current.
        public void ResumeAfterPause()
        {
            Report("GameScreen.ResumeAfterPause");
            GameCharacter player = GameSettings.Player;
            if (player != null && player.items != null)
                player.items.Clear();
            NetTransport.GetInstance().Disconnect();
            if (OverlayScreen.IsActive)
                LeaveOverlay();
            // The login form's map and logo are loaded again and the server list shown; a
            // failure there (a picture that cannot be made) is logged and the rest of the reset
            // still runs, so that nothing of the old connection stays.
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                login.ResetForm();
                if (!GameController.IsCurrent(login))
                    ServerSelectScreen.GetInstance().Show();
            }
            catch (System.Threading.ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            // The own list belonged to the ended login: the next one receives its own.
            ScrollListScreen.ownList = null;
            World.objects.Clear();
            GameSettings.Player = new GameCharacter();
            GameSettings.PlayerStats = new SevenByteRecord();
            UiPainter painter = GameController.Painter as UiPainter;
            if (painter != null && painter.tickerTexts != null)
                painter.tickerTexts.Clear();
            MessageDispatcher.GetInstance().SubHandler = null;
        }
    }
}
