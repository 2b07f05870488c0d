// The default material's shader: the main texture times the main colour, lit per vertex by the
// fixed-function lights (ambient and diffuse from the colour), doubled so that a grey vertex
// light of 0.5 shows the texture as it is.
Shader "Diffuse" {
	Properties {
		_Color ("Main Color", Color) = (1,1,1,1)
		_MainTex ("Base (RGB)", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Opaque" }
		Pass {
			Tags { "LightMode" = "Vertex" }
			Material { Diffuse [_Color] Ambient [_Color] }
			Lighting On
			SetTexture [_MainTex] { combine texture * primary double, texture * primary }
		}
	}
	Fallback Off
}
