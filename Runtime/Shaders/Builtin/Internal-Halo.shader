// Halos: the halo falloff texture times the vertex colour, added onto the frame.
Shader "Hidden/Internal-Halo" {
	SubShader {
		Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
		ZWrite Off
		Cull Off
		Blend OneMinusDstColor One
		AlphaTest Greater 0
		ColorMask RGB
		Fog { Color (0,0,0,0) }
		BindChannels {
			Bind "vertex", vertex
			Bind "color", color
			Bind "TexCoord", texcoord
		}
		Pass {
			SetTexture [_HaloFalloff] { combine primary * texture alpha, texture * primary }
		}
	}
}
