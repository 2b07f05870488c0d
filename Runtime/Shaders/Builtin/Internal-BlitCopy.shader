// Image filters' copies: the source texture as it is, no depth test, no blending.
Shader "Hidden/BlitCopy" {
	Properties { _MainTex ("Texture", any) = "" {} }
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			BindChannels {
				Bind "vertex", vertex
				Bind "TexCoord", texcoord
			}
			SetTexture [_MainTex] { combine texture }
		}
	}
	Fallback Off
}
