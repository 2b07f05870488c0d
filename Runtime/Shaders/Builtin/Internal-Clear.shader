// Clearing inside a viewport: draws the vertex colour with no depth test and no culling.
Shader "Hidden/Internal-Clear" {
	SubShader {
		Tags { "ForceSupported" = "True" }
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			BindChannels {
				Bind "vertex", vertex
				Bind "color", color
			}
			SetTexture [_Dummy] { combine primary }
		}
	}
}
