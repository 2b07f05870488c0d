using MirelEngine;

namespace Game.Foundation
{
    // The game's picture: an engine texture set up for pixel-exact drawing, with its size.
    // Creation touches the engine, so it runs on the main thread; other threads post one request
    // at a time into the image slot, which the update hook pumps (Pump).
    public class GameImage
    {
        public Texture2D texture;
        public int width;
        public int height;

        // Request slot states: idle, executing, then the request kinds.
        public const int Idle = RequestSlot.Idle;
        public const int Executing = RequestSlot.Executing;
        public const int KindEmpty = 2;
        public const int KindLoad = 3;
        public const int KindFromBytes = 4;
        public const int KindRegion = 5;
        public const int KindCreate = 6;
        // A requester polls every 5 ms, 500 times at most (2.5 s).
        const int PollCount = 500;

        // The slot; its lock guards the fields below: the claim, the pump's take-over and result.
        static readonly RequestSlot slot = new RequestSlot();
        static string slotName;
        static byte[] slotBytes;
        static GameImage slotSource;
        static int slotX, slotY, slotWidth, slotHeight, slotTransform;

        public GameImage()
        {
            texture = new Texture2D(1, 1);
        }

        public int GetWidth() { return width; }
        public int GetHeight() { return height; }

        // The slot's state (for the pump's callers and tests).
        public static int SlotState
        {
            get { lock (slot.Lock) return slot.State; }
        }

        // A 1x1 texture with width and height 0.
        public static GameImage CreateEmpty()
        {
            if (!RequestSlot.OnMainThread())
                return Request(KindEmpty, "an empty image");
            return new GameImage();
        }

        public static GameImage Create(int width, int height)
        {
            if (!RequestSlot.OnMainThread())
                return Request(KindCreate, "an image of " + width + " x " + height, null, null, null, 0, 0, width, height, 0);
            GameImage image = new GameImage();
            image.texture = new Texture2D(width, height);
            image.CopySize();
            image.SetUpTexture();
            return image;
        }

        // From a text asset of the game's resources holding an encoded image file.
        public static GameImage Load(string name)
        {
            if (!RequestSlot.OnMainThread())
                return Request(KindLoad, "the image resource " + name, name);
            GameImage image = new GameImage();
            TextAsset asset = (TextAsset)Resources.Load(name, typeof(TextAsset));
            byte[] bytes = asset != null ? asset.bytes : null;
            if (bytes == null || bytes.Length == 0)
            {
                Debug.LogError("Image resource " + name + " is missing or empty");
                return null;
            }
            image.texture.LoadImage(bytes);
            image.CopySize();
            image.SetUpTexture();
            return image;
        }

        // Undecodable bytes give the engine's placeholder picture: LoadImage's answer is not
        // checked.
        public static GameImage FromBytes(byte[] bytes)
        {
            if (!RequestSlot.OnMainThread())
                return Request(KindFromBytes, "an image from bytes", null, bytes);
            if (bytes == null || bytes.Length == 0)
            {
                Debug.LogError("Image bytes are missing or empty");
                return null;
            }
            GameImage image = new GameImage();
            image.texture.LoadImage(bytes);
            image.CopySize();
            image.SetUpTexture();
            return image;
        }

        // A copy of (x, y, width, height), y counted from the top; transform 2 mirrors it.
        public static GameImage CreateRegion(GameImage source, int x, int y, int width, int height, int transform)
        {
            if (!RequestSlot.OnMainThread())
                return Request(KindRegion, "an image region", null, null, source, x, y, width, height, transform);
            GameImage image = new GameImage();
            Texture2D target = new Texture2D(width, height);
            image.texture = target;
            Texture2D from = source.texture;
            // Engine pixel rows count upward from the bottom.
            int baseY = from.height - y - height;
            for (int i = 0; i < width; i++)
            {
                int sx = transform == 2 ? width - 1 - i : i;
                for (int j = 0; j < height; j++)
                    target.SetPixel(i, j, from.GetPixel(x + sx, baseY + j));
            }
            target.Apply();
            image.CopySize();
            image.SetUpTexture();
            return image;
        }

        // Once per frame on the main thread: runs a posted request.
        public static void Pump()
        {
            int kind;
            lock (slot.Lock)
            {
                kind = slot.State;
                if (kind < KindEmpty || kind > KindCreate)
                    return;
                slot.State = Executing;
            }
            GameImage result = null;
            switch (kind)
            {
            case KindEmpty: result = CreateEmpty(); break;
            case KindLoad: result = Load(slotName); break;
            case KindFromBytes: result = FromBytes(slotBytes); break;
            case KindRegion: result = CreateRegion(slotSource, slotX, slotY, slotWidth, slotHeight, slotTransform); break;
            case KindCreate: result = Create(slotWidth, slotHeight); break;
            }
            lock (slot.Lock)
            {
                slot.Result = result;
                slot.State = Idle;
            }
        }

        // Posts the request and polls for the pump's result. A busy slot gives null; a timeout
        // gives the result so far (normally null) and sets the slot idle again.
        static GameImage Request(int kind, string what, string name = null, byte[] bytes = null, GameImage source = null,
                                 int x = 0, int y = 0, int width = 0, int height = 0, int transform = 0)
        {
            lock (slot.Lock)
            {
                if (slot.State != Idle)
                {
                    Debug.LogError("Image request for " + what + " refused: another image request is pending");
                    return null;
                }
                slot.Result = null;
                slotName = name;
                slotBytes = bytes;
                slotSource = source;
                slotX = x;
                slotY = y;
                slotWidth = width;
                slotHeight = height;
                slotTransform = transform;
                slot.State = kind;
            }
            object done;
            if (slot.AwaitIdle(PollCount, out done))
                return (GameImage)done;
            lock (slot.Lock)
            {
                Debug.LogError("Image request for " + what + " timed out");
                slot.State = Idle;
                return (GameImage)slot.Result;
            }
        }

        void CopySize()
        {
            width = texture.width;
            height = texture.height;
        }

        // Point sampling, clamped, no anisotropy or mip bias.
        void SetUpTexture()
        {
            texture.anisoLevel = 0;
            texture.filterMode = 0;
            texture.mipMapBias = 0f;
            texture.wrapMode = 1;
        }
    }
}
