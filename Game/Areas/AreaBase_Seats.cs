using Game.Foundation;
using Game.Net;

namespace Game.Areas
{
    // What the server changes at the seats: the ready marks, the table value, a participant
    // sitting down or leaving, the table's lists and a balance change. The area handlers call
    // these under their own names (OnCmd19, ShowBalanceChange, RemoveMember, SetMember,
    // ResetObjects, ClearObjectMarks).
    public partial class AreaBase
    {
        public const string HasLeftText = " has left the table.";

        // The dice table's lists the table empties when the server resets it; SeatSpots holds one
        // SlotEntry per seat.
        public static ObjectList ListA = new ObjectList();
        public static ObjectList SeatSpots = new ObjectList();

        // Every seat's ready mark goes (a seat list still shorter than the seat count is cleared
        // as far as it goes).
        public void ClearObjectMarks() { ClearReadyMarks(); }

        // 19: the table's value changed, so everyone confirms again.
        public virtual void OnCmd19(int value) { SetTableValue(value); }

        public void SetTableValue(int value)
        {
            TableValue = value;
            ClearObjectMarks();
        }

        // 52: the change of a participant's balance rises as a number: from the participant
        // during a game, else from the anchor of its seat. Nothing for 0 or for an id without a
        // seat (outside a game) or without an object (during one).
        public virtual void ShowBalanceChange(int id, int amount) { ShowFloatingText(id, amount); }

        public void ShowFloatingText(int id, int value)
        {
            if (value == 0)
                return;
            if (IsPlaying)
            {
                GameCharacter participant = FindObjectById(id);
                if (participant != null)
                    GameController.AddFloatingAmount(value, participant.x, participant.y, -1, -1);
                return;
            }
            int seat = SeatIndexOf(id);
            if (seat < 0)
                return;
            int[] at = SeatAnchors[SeatAnchorMap[seat]];
            GameController.AddFloatingAmount(value, at[0], at[1], -1, -1);
        }

        // 11 and 14: the participant leaves the area's table (nothing without an area).
        public static void RemoveMember(AreaBase area, int id)
        {
            if (area != null)
                area.RemoveParticipant(id);
        }

        // The leaving participant says so for 30 frames and its seat becomes empty; the seats are
        // mapped anew (and placed during a game). Every seat is read first: a seat list shorter
        // than the seat count or an entry that is not a participant leaves the table as it was.
        public void RemoveParticipant(int id)
        {
            CheckSeats();
            GameCharacter seat = FindSeat(id);
            if (seat != null)
            {
                ShowSpeech(seat.name + HasLeftText, 30, id);
                seat.id = -1;
                seat.SetName("");
                seat.SetExperience(0);
                seat.areaFlag = false;
            }
            AssignSeatPositions();
            if (IsPlaying || IsWaitingForResult)
                PlaceSeatObjects();
        }

        // Reads every seat: a list shorter than the seat count is the runtime's index error, an
        // entry that is not a participant its invalid cast.
        static void CheckSeats()
        {
            for (int i = 0; i < SeatCount; i++)
                Seat(i);
        }

        // 12: a participant sits down at a seat.
        public virtual void SetMember(sbyte seat, GameCharacter character) { SetSeatObject(seat, character); }

        // The seat index and the seat list are checked before anything changes: a seat outside
        // the list, or a list shorter than the seat count, is the runtime's index error.
        public void SetSeatObject(int seat, GameCharacter character)
        {
            Members.Get(seat);
            CheckSeats();
            Members.Set(character, seat);
            AssignSeatPositions();
            PlaceSeatObjects();
        }

        // The participant of id walks to its seat's spot (SeatSpots, one per seat index): false
        // when the id has no seat. A seat without a spot is the runtime's index error.
        public bool MoveToSeatSpot(int id)
        {
            int seat = SeatIndexOf(id);
            if (seat < 0)
                return false;
            SlotEntry spot = (SlotEntry)SeatSpots.Get(seat);
            GameCharacter participant = Seat(seat);
            participant.x = spot.X;
            participant.y = spot.Y;
            participant.state = 1;
            return true;
        }

        // 8, after the member list: the table's lists are emptied and the seats placed (the
        // handler's code for the area kind is not used).
        public virtual void ResetObjects(int code) { ClearTableLists(code); }

        public void ClearTableLists(int unused)
        {
            ListA.Clear();
            SeatSpots.Clear();
            PlaceSeatObjects();
        }
    }
}
