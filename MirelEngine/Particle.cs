namespace MirelEngine
{
    // One particle of a legacy particle emitter, in the emitter's record order (48 bytes): the
    // engine copies whole arrays of them in and out.
    public struct Particle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        float m_Size;
        // Radians, as stored; the properties speak degrees.
        float m_Rotation;
        float m_AngularVelocity;
        // Seconds left and seconds at birth.
        float m_Energy;
        float m_StartEnergy;
        Color32 m_Color;

        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
        public float size { get { return m_Size; } set { m_Size = value; } }
        public float rotation { get { return (float)((double)m_Rotation * 57.29578); } set { m_Rotation = (float)((double)value * 0.017453292); } }
        public float angularVelocity { get { return (float)((double)m_AngularVelocity * 57.29578); } set { m_AngularVelocity = (float)((double)value * 0.017453292); } }
        public float energy { get { return m_Energy; } set { m_Energy = value; } }
        public float startEnergy { get { return m_StartEnergy; } set { m_StartEnergy = value; } }
        public Color32 color { get { return m_Color; } set { m_Color = value; } }
    }
}
