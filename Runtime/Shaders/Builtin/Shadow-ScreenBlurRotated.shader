// The soft shadows' wider blur of the screen-space shadow texture (r: the light's attenuation,
// g: the receiver's depth as a fraction of the camera's far distance). Each pixel averages its
// own attenuation with sixteen taps: each offset of _BlurOffsets0..7 (texture-coordinate
// offsets, the kernel scaled by the softness) and the same offset turned a quarter turn,
// (-y, x); each tap is weighted by how close its depth is to the pixel's:
// 1 - |depth difference| / mirel_ShadowBlurParams.x, clamped to 0..1, so that shadows do not
// bleed across depth edges. g, b and a are kept.
Shader "Hidden/Shadow-ScreenBlurRotated" {
	Properties { _MainTex ("Screen Shadows", 2D) = "white" {} }
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Program "vp" {
				SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
uniform highp vec4 mirel_ShadowBlurParams;
varying highp vec2 uv;
highp float sum;
highp float weights;
highp float centreDepth;
void Tap(highp vec2 offset)
{
	highp vec4 s = texture2D(_MainTex, uv + offset);
	highp float w = clamp(1.0 - abs(s.g - centreDepth) / mirel_ShadowBlurParams.x, 0.0, 1.0);
	sum += s.r * w;
	weights += w;
}
void main()
{
	highp vec4 centre = texture2D(_MainTex, uv);
	centreDepth = centre.g;
	sum = centre.r;
	weights = 1.0;
	Tap(_BlurOffsets0.xy);
	Tap(vec2(-_BlurOffsets0.y, _BlurOffsets0.x));
	Tap(_BlurOffsets1.xy);
	Tap(vec2(-_BlurOffsets1.y, _BlurOffsets1.x));
	Tap(_BlurOffsets2.xy);
	Tap(vec2(-_BlurOffsets2.y, _BlurOffsets2.x));
	Tap(_BlurOffsets3.xy);
	Tap(vec2(-_BlurOffsets3.y, _BlurOffsets3.x));
	Tap(_BlurOffsets4.xy);
	Tap(vec2(-_BlurOffsets4.y, _BlurOffsets4.x));
	Tap(_BlurOffsets5.xy);
	Tap(vec2(-_BlurOffsets5.y, _BlurOffsets5.x));
	Tap(_BlurOffsets6.xy);
	Tap(vec2(-_BlurOffsets6.y, _BlurOffsets6.x));
	Tap(_BlurOffsets7.xy);
	Tap(vec2(-_BlurOffsets7.y, _BlurOffsets7.x));
	highp float shadow = sum / weights;
	gl_FragColor = vec4(shadow, centre.g, centre.b, centre.a);
}
#endif
" }
			}
			Program "fp" { SubProgram "gles " { "!!GLES" } }
		}
	}
	Fallback Off
}
