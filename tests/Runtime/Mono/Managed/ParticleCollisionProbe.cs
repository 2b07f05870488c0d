using MirelEngine;

namespace MirelTests
{
    // On the physics level's floor: logs the first particle collisions it hears and the game
    // object whose particles hit it.
    public class ParticleCollisionProbe : MonoBehaviour
    {
        int m_Heard;

        void OnParticleCollision(GameObject other)
        {
            if (m_Heard++ < 3)
                Debug.Log("[probe] OnParticleCollision " + other.name);
        }
    }
}
