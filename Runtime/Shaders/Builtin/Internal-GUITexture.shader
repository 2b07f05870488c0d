// Screen-space textures of the camera's GUI layer: the texture times the vertex colour, doubled
// (a colour of 0.5 grey draws the texture as it is), alpha blended over the frame.
Shader "Hidden/Internal-GUITexture" {
	Properties { _MainTex ("Texture", 2D) = "white" {} }
	SubShader {
		Tags { "ForceSupported" = "True" "Queue" = "Overlay" "IgnoreProjector" = "True" }
		Lighting Off
		Blend SrcAlpha OneMinusSrcAlpha
		Cull Off
		ZWrite Off
		Fog { Mode Off }
		ZTest Always
		BindChannels {
			Bind "vertex", vertex
			Bind "color", color
			Bind "TexCoord", texcoord
		}
		Pass {
			SetTexture [_MainTex] { combine primary * texture double, primary * texture double }
		}
	}
	Fallback Off
}
