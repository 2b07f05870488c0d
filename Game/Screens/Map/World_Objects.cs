using System;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // What stands on the map: the characters and their companions (objects), the map's
    // decorations and the short-lived effects, each list kept in ascending y (the foot point) and
    // drawn together in depth order; the selection of a nearby object; and Update, the per-frame
    // step of the whole map. Main thread only.
    public partial class World
    {
        // Characters (kind 0), companions (kind 4) and other selectable map objects.
        public static ObjectList objects = new ObjectList();
        // Short-lived effect objects drawn among the map objects.
        public static ObjectList effects = new ObjectList();
        // Effect lists other classes install; null unless installed. Ground effects are painted in
        // the background pass, overlay effects by PaintForegroundEffects, timed effects stepped.
        public static ObjectList groundEffects;
        public static ObjectList overlayEffects;
        public static ObjectList timedEffects;

        public static MapObject selectedObject;
        // Selection distance limit in cells.
        public static int selectRange = 3;
        // While set, automatic selection does nothing (the ring menu of a tapped spot is up).
        public static bool autoSelectBlocked;
        // 0 ... 5: lifts the selection marker.
        public static int markerBob;
        // Steps of the tapped path walked so far; the tap marker animates while above 0.
        public static int pathIndex;
        // The tap marker's sheet and point (Value: its counter 0 ... 9); transform -1 hides it.
        public static SpriteSheet tapMarkerSheet;
        public static SlotEntry tapMarker = new SlotEntry();
        public static int tapMarkerTransform = -1;

        // The draw-order key of a list entry (the markers of the UI are placed by x and y too).
        internal static int DepthOf(object item)
        {
            MapObject o = item as MapObject;
            if (o != null)
                return o.y;
            MapMarker marker = item as MapMarker;
            return marker != null ? marker.y : 0;
        }

        static void UpdateItem(object item)
        {
            MapObject o = item as MapObject;
            if (o != null)
            {
                o.Update();
                return;
            }
            AnimatedEffect effect = item as AnimatedEffect;
            if (effect != null)
                effect.Update();
        }

        static void PaintItem(object item, DrawSurface g)
        {
            MapObject o = item as MapObject;
            if (o != null)
            {
                o.Paint(g);
                return;
            }
            AnimatedEffect effect = item as AnimatedEffect;
            if (effect != null)
                effect.Paint(g);
        }

        // Each entry's update in list order; an entry that leaves the list in its update is not
        // skipped past the next one.
        static void UpdateAll(ObjectList list)
        {
            for (int i = 0; i < list.Count();)
            {
                object item = list.Get(i);
                UpdateItem(item);
                if (i < list.Count() && list.Get(i) == item)
                    i++;
            }
        }

        public static void AddObject(GameCharacter character)
        {
            if (character == null)
                return;
            objects.Add(character);
            character.SpawnCompanion();
        }

        public static void RemoveObject(object value)
        {
            objects.Remove(value);
            GameCharacter character = value as GameCharacter;
            if (character == null)
                return;
            object companion = FindLinkedObjectById(character.id);
            if (companion != null)
                objects.Remove(companion);
        }

        public static void ForgetObject(object value)
        {
            if (selectedObject == value)
                selectedObject = null;
            objects.Remove(value);
        }

        public static GameCharacter FindCharacterById(int id)
        {
            for (int i = 0; i < objects.Count(); i++)
            {
                GameCharacter character = objects.Get(i) as GameCharacter;
                if (character != null && character.kind == 0 && character.id == id)
                    return character;
            }
            return null;
        }

        // Sorts the list by ascending y in place: an exchange sort that brings the smallest
        // remaining y to the front (ties keep the order these exchanges give). Allocates nothing.
        public static ObjectList SortObjects(ObjectList list)
        {
            try
            {
                int n = list.Count();
                for (int i = 0; i < n - 1; i++)
                {
                    object p = list.Get(i);
                    int py = DepthOf(p);
                    for (int j = i + 1; j < n; j++)
                    {
                        object q = list.Get(j);
                        int qy = DepthOf(q);
                        if (py > qy)
                        {
                            list.Set(p, j);
                            list.Set(q, i);
                            p = q;
                            py = qy;
                        }
                    }
                }
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            return list;
        }

        public static void ClearAllLists()
        {
            GameController.Effects.Clear();
            decorations.Clear();
            objects.Clear();
            effects.Clear();
            groundEffects = null;
            overlayEffects = null;
            timedEffects = null;
        }

        // Both distances below selectRange cells (integer division): below 72 map pixels.
        static bool InRange(MapObject o, GameCharacter player)
        {
            return IntMath.Abs(o.x - player.x) / tileSize < selectRange && IntMath.Abs(o.y - player.y) / tileSize < selectRange;
        }

        // Tries entry i of objects; true stops the search (also for a busy character in range,
        // which is not selected).
        public static bool TrySelectObject(int i)
        {
            MapObject o = objects.Get(i) as MapObject;
            GameCharacter player = GameSettings.Player;
            if (o == null || o.kind == 4 || o == player || o.kind == 6)
                return false;
            if (player == null || !InRange(o, player))
                return false;
            if (o.kind != 0)
            {
                selectedObject = o;
                return true;
            }
            GameCharacter character = o as GameCharacter;
            if (character == null || !character.busy)
            {
                selectedObject = o;
                if (character != null)
                    GameScreen.selectedObject = character;
            }
            return true;
        }

        public static void UpdateAutoSelection()
        {
            if (mapId == -1 || autoSelectBlocked)
                return;
            if (GameController.CurrentScreen != null && GameController.CurrentScreen == RadialMenuScreen.Instance)
                return;
            PopupMenu popup = GameController.PopupMenu;
            if (popup != null && (popup.IsOpen || popup.IsSliding))
                return;
            if (selectedObject == null)
            {
                for (int i = 0; i < objects.Count(); i++)
                {
                    if (TrySelectObject(i))
                        break;
                }
                return;
            }
            GameCharacter player = GameSettings.Player;
            if (player == null || !InRange(selectedObject, player))
            {
                selectedObject = null;
                GameScreen.selectedObject = null;
            }
        }

        // The next-target command: the next selectable object in list order, wrapping round.
        public static void SelectNextObject()
        {
            if (selectedObject == null)
                return;
            autoSelectBlocked = false;
            int k = 0;
            for (int i = 0; i < objects.Count(); i++)
            {
                MapObject o = objects.Get(i) as MapObject;
                if (o != null && o.kind != 4 && o == selectedObject)
                {
                    k = i;
                    break;
                }
            }
            selectedObject = null;
            for (int j = k + 1; j < objects.Count(); j++)
            {
                if (TrySelectObject(j))
                    break;
            }
            if (selectedObject != null)
                return;
            for (int j = 0; j <= k && j < objects.Count(); j++)
            {
                if (TrySelectObject(j))
                    break;
            }
        }

        // Characters stand still while the ring menu is up on the high-resolution sets.
        static bool ObjectsFrozen()
        {
            return GameController.ResourceSet != 0 && GameController.CurrentScreen != null && GameController.CurrentScreen == RadialMenuScreen.Instance;
        }

        // The per-frame step of the map.
        public void Update()
        {
            long started = GameController.NowMillis();
            if (!GameController.PinchActive)
                MapCamera.GetInstance().Update();
            GameCharacter player = GameSettings.Player;
            PopupMenu popup = GameController.PopupMenu;
            if ((popup == null || !popup.IsOpen) && player != null && player.pairMode == -5 && Input.touchCount <= 1 && !GameController.PinchActive)
                FollowPath();
            if (!ObjectsFrozen() && objects.Count() > 0)
            {
                UpdateAll(objects);
                SortObjects(objects);
            }
            if (effects.Count() > 0)
            {
                SortObjects(effects);
                UpdateAll(effects);
            }
            UpdatePlacements();
            UpdateClouds();
            if (GameController.FrameCounter % 4 == 2 && !FarmScreen.cellPressed && !FarmScreen.tourActive)
                UpdateAutoSelection();
            if (ArrivalVehicle.busy != 0)
                entrySequence.Update();
            if (logTimings)
                DebugLog.LogValue(MapStepTimingText + (GameController.NowMillis() - started));
            if (timedEffects != null)
            {
                long timed = GameController.NowMillis();
                UpdateAll(timedEffects);
                if (logTimings)
                    DebugLog.LogValue(TimedEffectsTimingText + (GameController.NowMillis() - timed));
            }
            if (groundEffects != null)
                UpdateAll(groundEffects);
            if (overlayEffects != null)
                UpdateAll(overlayEffects);
            if (tapMarkerSheet != null && tapMarkerTransform != -1 && pathIndex > 0)
            {
                tapMarker.Value++;
                if (tapMarker.Value >= 10)
                    tapMarker.Value = 0;
            }
            markerBob++;
            if (markerBob >= 6)
                markerBob = 0;
            if (prerenderActive && prerenderRow != -1 && GameController.FrameCounter % 20 == 10)
                PrerenderNextRow();
        }

        // The timing lines of the frame step go to the debug log only while this is set: building
        // the line text every frame would allocate.
        public static bool logTimings;
        public const string MapStepTimingText = "Map step ms ";
        public const string TimedEffectsTimingText = "Timed effects ms ";
    }
}
