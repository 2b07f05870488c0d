namespace Game.Foundation
{
    // One particle of a weather burst: an EasedMover whose position is in tenths of a map pixel,
    // with the values the burst keeps per particle.
    public class BurstParticle : EasedMover
    {
        // 0 to 3: how far the particle is from the map plane (2 on it; see EffectBurst.ParallaxX).
        public int Depth;
        // Frames (streaks) or times fallen out of view (drifting sprites).
        public int Age;
        // Streaks only: 16, 20 or 24, the sway -1 or +1 and its phase 0 to Size - 1.
        public int Size;
        public int Sway;
        public int Phase;
        // Drifting sprites only: -1 or +1, the way it drifts sideways.
        public int Drift;
    }
}
