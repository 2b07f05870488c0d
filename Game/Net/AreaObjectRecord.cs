using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // An item or icon on the map, in the world's object list (object kind 5; command 50's list
    // carries them after the characters): it flies from a character to a spot (motion 0), flies
    // to a character and leaves (1), rests and bobs (2), rises away (3) or falls from the sky (4).
    public class AreaObjectRecord : MapObject
    {
        public const int Flying = 0;
        public const int FlyingAway = 1;
        public const int Resting = 2;
        public const int Rising = 3;
        public const int Falling = 4;
        // FlyFrom's character for "rest at the spot at once".
        public const int NoCharacter = -2;

        // The map object kind of these objects; height (MapObject) is above the ground, in pixels.
        public const sbyte ObjectKind = 5;

        // An item record or an icon identifier (flag).
        public short number;
        public int targetX;
        public int targetY;
        public int value;
        public sbyte verticalSpeed;
        // The bob counter, 0 down to -20.
        public sbyte bob;
        // Not 0: number is an icon (GameDataCache.DrawIconById), else an item record.
        public sbyte flag;
        public sbyte motion;

        public AreaObjectRecord()
        {
            kind = ObjectKind;
        }

        public void Init(sbyte flag, short number, int value)
        {
            this.flag = flag;
            this.number = number;
            this.value = value;
            kind = ObjectKind;
        }

        // From a character on the map to (x, y); from the sky when the character is not on the
        // map; resting at (x, y) at once for NoCharacter.
        public void FlyFrom(int characterId, int x, int y)
        {
            targetX = x;
            targetY = y;
            if (characterId == NoCharacter)
            {
                this.x = x;
                this.y = y;
                motion = Resting;
                return;
            }
            GameCharacter character = World.FindCharacterById(characterId);
            if (character != null)
            {
                this.x = character.x;
                this.y = character.y;
                motion = Flying;
                verticalSpeed = 6;
                height = 0;
                return;
            }
            this.x = x;
            this.y = y;
            motion = Falling;
            height = 100;
            verticalSpeed = 0;
        }

        // To a character on the map, then off the map; rising away when it is not on the map.
        public void FlyTo(int characterId)
        {
            GameCharacter character = World.FindCharacterById(characterId);
            height = 0;
            if (character != null)
            {
                targetX = character.x;
                targetY = character.y;
                motion = FlyingAway;
            }
            else
            {
                motion = Rising;
            }
            verticalSpeed = 6;
        }

        public override void Update()
        {
            switch (motion)
            {
                case Flying:
                case FlyingAway:
                    x = (short)(x + ((targetX - x) >> 2));
                    y = (short)(y + ((targetY - y) >> 2));
                    if (verticalSpeed >= -6)
                    {
                        height = (short)(height + verticalSpeed);
                        verticalSpeed--;
                    }
                    if ((IntMath.Abs(targetX - x) <= 4 || IntMath.Abs(targetY - y) <= 4) && height <= 1)
                    {
                        x = targetX;
                        y = targetY;
                        height = 0;
                        verticalSpeed = 0;
                        if (motion == FlyingAway)
                            World.ForgetObject(this);
                        motion = Resting;
                    }
                    break;
                case Rising:
                    height = (short)(height + 3);
                    if (height > 50)
                        World.ForgetObject(this);
                    break;
                case Falling:
                    if (height > 0)
                    {
                        height = (short)(height - verticalSpeed);
                        verticalSpeed++;
                    }
                    if (height <= 0)
                    {
                        height = 0;
                        motion = Resting;
                    }
                    break;
            }
        }

        // The world's shadow under it, the item or icon above it at its height and bob. A number
        // without an item record (server data) draws only the shadow.
        public override void Paint(DrawSurface surface)
        {
            const int anchor = DrawSurface.HCenter | DrawSurface.Bottom;
            if (World.ShadowImage != null)
                surface.DrawImage(World.ShadowImage, x, y + 1, anchor);
            int py = y + bob / 20 - height;
            GameDataCache cache = GameDataCache.GetInstance();
            if (flag != 0)
            {
                cache.DrawIconById(surface, number, x, py, anchor);
            }
            else
            {
                DataTemplate record = cache.GetRecord(number);
                if (record != null)
                    record.Paint(surface, 0, x, py, 0, anchor);
            }
            bob -= 2;
            if (bob < -20)
                bob = 0;
        }
    }
}
