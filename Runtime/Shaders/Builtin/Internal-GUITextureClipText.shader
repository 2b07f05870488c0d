// The immediate-mode GUI's text: the colour, with the alpha of the font texture times the clip
// texture's alpha.
Shader "Hidden/Internal-GUITextureClipText" {
	Properties {
		_MainTex ("Font Texture", 2D) = "white" {}
		_Color ("Text Color", Color) = (1,1,1,1)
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
			SetTexture [_MainTex] { combine primary, primary * texture alpha }
			SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
		}
	}
	Fallback Off
}
