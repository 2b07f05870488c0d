using System;
using Game.Net;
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

        // The slot; each request's arguments are an Arguments object.
        static readonly RequestSlot slot = new RequestSlot(KindEmpty, KindCreate, Run, (failure, posted) => {
            DebugLog.LogException(failure);
            return null;
        });

        sealed class Arguments
        {
            public string name;
            public byte[] bytes;
            public GameImage source;
            // For regions; width and height also for the sized request.
            public int x, y, width, height, transform;
        }

        public GameImage()
        {
            texture = new Texture2D(1, 1);
        }

        public int GetWidth() { return width; }
        public int GetHeight() { return height; }

        // The slot's state (for the pump's callers and tests).
        public static int SlotState
        {
            get { return slot.State; }
        }

        // Tests: the image slot.
        internal static RequestSlot Slot
        {
            get { return slot; }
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

        // Once per frame on the main thread: runs a posted request. A failing request is logged
        // and gives its requester null, so the slot never stays executing.
        public static void Pump()
        {
            slot.Pump();
        }

        static object Run(int kind, object posted)
        {
            Arguments r = (Arguments)posted;
            switch (kind)
            {
            case KindEmpty: return CreateEmpty();
            case KindLoad: return Load(r.name);
            case KindFromBytes: return FromBytes(r.bytes);
            case KindRegion: return CreateRegion(r.source, r.x, r.y, r.width, r.height, r.transform);
            default: return Create(r.width, r.height);
            }
        }

        // Posts the request and polls for the pump's result. A busy slot gives null; a timeout
        // gives null and withdraws the request (the slot is idle again).
        static GameImage Request(int kind, string what, string name = null, byte[] bytes = null, GameImage source = null,
                                 int x = 0, int y = 0, int width = 0, int height = 0, int transform = 0)
        {
            Arguments request = new Arguments();
            request.name = name;
            request.bytes = bytes;
            request.source = source;
            request.x = x;
            request.y = y;
            request.width = width;
            request.height = height;
            request.transform = transform;
            object pending;
            long ticket = slot.Claim(kind, request, 0, out pending);
            if (ticket == 0)
            {
                Debug.LogError("Image request for " + what + " refused: another image request is pending");
                return null;
            }
            object done;
            int polled;
            if (slot.Await(ticket, PollCount, RequestSlot.OnTimeout.Withdraw, out done, out polled))
                return (GameImage)done;
            Debug.LogError("Image request for " + what + " timed out");
            return null;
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
