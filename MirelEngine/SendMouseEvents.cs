namespace MirelEngine
{
    // Turns mouse button 0 and the mouse position into messages to the game objects under the
    // pointer. The player loop calls DoSendMouseEvents once per frame after the GUI events.
    //
    // Channel 0 is the hits of the cameras' GUI layers (the GUI element under the pointer);
    // channel 1 the hits of a physics ray through each camera. The GUI channel's messages of a
    // frame go out before the physics channel's.
    class SendMouseEvents
    {
        struct MouseHitRecord
        {
            public GameObject target;
            public Camera camera;

            public void SendMessage(string name)
            {
                target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }

            public static implicit operator bool(MouseHitRecord exists)
            {
                return exists.target != null && exists.camera != null;
            }

            public static bool Compare(MouseHitRecord lhs, MouseHitRecord rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }
        }

        // The script methods that receive the messages.
        const string MouseEnterMessage = "OnMouseEnter";
        const string MouseOverMessage = "OnMouseOver";
        const string MouseExitMessage = "OnMouseExit";
        const string MouseDownMessage = "OnMouseDown";
        const string MouseDragMessage = "OnMouseDrag";
        const string MouseClickMessage = "OnMouseUpAsButton";
        const string MouseUpMessage = "OnMouseUp";

        // Layer 2 is never hit by the pointer's rays.
        const int kIgnoreRaycastLayerMask = 4;

        static MouseHitRecord[] m_LastHit = { new MouseHitRecord(), new MouseHitRecord() };
        static MouseHitRecord[] m_MouseDownHit = { new MouseHitRecord(), new MouseHitRecord() };

        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            MouseHitRecord[] currentHit = { new MouseHitRecord(), new MouseHitRecord() };
            Vector3 mousePosition = Input.mousePosition;
            Camera[] cameras = Camera.allCameras;

            if (mouseUsed == 0)
            {
                foreach (Camera camera in cameras)
                {
                    if (skipRTCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;

                    GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
                    if (layer)
                    {
                        GUIElement element = layer.HitTest(mousePosition);
                        if (element)
                        {
                            currentHit[0].target = element.gameObject;
                            currentHit[0].camera = camera;
                        }
                    }

                    float distance = camera.farClipPlane;
                    if (distance > 0.0f)
                    {
                        Ray ray = camera.ScreenPointToRay(mousePosition);
                        RaycastHit hit;
                        if (Physics.Raycast(ray, out hit, distance, camera.cullingMask & ~kIgnoreRaycastLayerMask))
                        {
                            Rigidbody body = hit.rigidbody;
                            currentHit[1].target = body != null ? body.gameObject : hit.collider.gameObject;
                            currentHit[1].camera = camera;
                            continue;
                        }
                    }
                    // A camera that paints its whole background hides what earlier cameras hit.
                    int clearFlags = (int)camera.clearFlags;
                    if (clearFlags == 1 || clearFlags == 2)
                    {
                        currentHit[1].target = null;
                        currentHit[1].camera = null;
                    }
                }
            }

            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            for (int i = 0; i < 2; ++i)
                SendEvents(i, currentHit[i], down, held);
        }

        static void SendEvents(int i, MouseHitRecord hit, bool down, bool held)
        {
            if (down)
            {
                if (hit)
                {
                    m_MouseDownHit[i] = hit;
                    m_MouseDownHit[i].SendMessage(MouseDownMessage);
                }
            }
            else if (!held)
            {
                if (m_MouseDownHit[i])
                {
                    if (MouseHitRecord.Compare(hit, m_MouseDownHit[i]))
                        m_MouseDownHit[i].SendMessage(MouseClickMessage);
                    m_MouseDownHit[i].SendMessage(MouseUpMessage);
                    m_MouseDownHit[i] = new MouseHitRecord();
                }
            }
            else if (m_MouseDownHit[i])
            {
                m_MouseDownHit[i].SendMessage(MouseDragMessage);
            }

            if (MouseHitRecord.Compare(hit, m_LastHit[i]))
            {
                if (hit)
                    hit.SendMessage(MouseOverMessage);
            }
            else
            {
                if (m_LastHit[i])
                    m_LastHit[i].SendMessage(MouseExitMessage);
                if (hit)
                {
                    hit.SendMessage(MouseEnterMessage);
                    hit.SendMessage(MouseOverMessage);
                }
            }
            m_LastHit[i] = hit;
        }
    }
}
