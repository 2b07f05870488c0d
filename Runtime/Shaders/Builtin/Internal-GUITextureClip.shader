// The immediate-mode GUI's textures: the texture times the colour, its alpha also multiplied by
// the clip texture, which is opaque inside the current clip rectangle and transparent outside.
Shader "Hidden/Internal-GUITextureClip" {
	Properties {
		_MainTex ("Texture", 2D) = "white" {}
		_GUIClipTexture ("Clip Texture", 2D) = "" { TexGen EyeLinear Matrix [_GUIClipTextureMatrix] }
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
