// The immediate-mode GUI's texture blits: the texture times the colour, clipped like every GUI
// draw by the clip texture's alpha.
Shader "Hidden/Internal-GUITextureBlit" {
	Properties {
		_MainTex ("Texture", 2D) = "white" {}
		_GUIClipTexture ("Clip Texture", 2D) = "" {}
	}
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
			SetTexture [_MainTex] { combine primary * texture }
			SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
		}
	}
	Fallback Off
}
