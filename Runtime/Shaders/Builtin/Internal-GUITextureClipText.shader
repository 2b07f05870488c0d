// The immediate-mode GUI's text: the vertex colour (rich-text colours) times the text colour,
// with the alpha also times the font texture's alpha and the clip texture's alpha.
Shader "Hidden/Internal-GUITextureClipText" {
	Properties {
		_MainTex ("Font Texture", 2D) = "white" {}
		_Color ("Text Color", Color) = (1,1,1,1)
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
			SetTexture [_MainTex] { constantColor [_Color] combine primary * constant }
			SetTexture [_MainTex] { combine previous, previous * texture alpha }
			SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
		}
	}
	Fallback Off
}
