using System;
using Game.Foundation;

namespace Game.UI
{
    // Three particles that rise 60 px from an anchor, swaying sideways within a limit that
    // narrows as they climb, and start again at the anchor. Drawn from GameCharacter.ParticleSheet.
    public class RisingParticles
    {
        public const int Count = 3;
        public const int Height = 60;

        public int[] offsetX = new int[Count];
        public int[] offsetY = new int[Count];
        public sbyte[] phase = new sbyte[Count];
        public sbyte[] direction = new sbyte[Count];
        public sbyte[] life = new sbyte[Count];
        public int baseX;
        public int baseY;

        // Phases and directions come from the game's shared random source.
        public RisingParticles(int x, int y)
        {
            baseX = x;
            baseY = y;
            for (int i = 0; i < Count; i++)
            {
                phase[i] = (sbyte)ScreenMath.Random(6);
                offsetY[i] = -20 * i;
                direction[i] = (sbyte)(ScreenMath.Random(2) != 0 ? -1 : 1);
                life[i] = 6;
            }
        }

        // The sideways limit at a height: 10 at the anchor, narrowing by 1 every 10 px.
        public static int SwayLimit(int offsetY)
        {
            return 10 - Math.Abs(offsetY / 10);
        }

        public void Update()
        {
            for (int i = 0; i < Count; i++)
            {
                offsetY[i] -= 1;
                if (offsetY[i] < -Height)
                {
                    offsetY[i] = 0;
                    life[i] = 6;
                }
                phase[i] += 1;
                if (phase[i] == 6)
                    phase[i] = 0;
                offsetX[i] += 2 * direction[i];
                int limit = SwayLimit(offsetY[i]);
                if (direction[i] == 1)
                {
                    if (offsetX[i] > limit)
                    {
                        direction[i] = -1;
                        if (life[i] > 0)
                            life[i] -= 1;
                    }
                }
                else
                {
                    if (offsetX[i] < -limit)
                        direction[i] = 1;
                    if (life[i] > 0)
                        life[i] -= 1;
                }
            }
        }

        public void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            const int centred = DrawSurface.HCenter | DrawSurface.VCenter;
            for (int i = 0; i < Count; i++)
                GameCharacter.ParticleSheet.DrawFrame(phase[i] / 3, (baseX + offsetX[i]) * s, (baseY + offsetY[i]) * s, 0, centred, surface);
        }
    }
}
