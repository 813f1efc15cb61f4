#version 450
// Every GPU fragment, chosen by the vertex's kind: whole numbers, told apart by thresholds
// halfway between them.

// The kinds, as VertexKind in tessellate.h numbers them.
const float KIND_COVERAGE = 0.0;    // glyph coverage (solid fills sample the atlas's solid cell);
                                    // what is below every other kind
const float KIND_IMAGE = 1.0;       // the image atlas
const float KIND_SHADOW = 2.0;      // an analytic rounded-box shadow
const float KIND_RGBA_VIDEO = 3.0;  // the RGBA video texture
const float KIND_NV12_VIDEO = 4.0;  // the NV12 video planes

layout(origin_upper_left) in vec4 gl_FragCoord;

layout(location = 0) in vec2 in_uv;
layout(location = 1) in vec4 out_color;
layout(location = 2) in float in_tex;
layout(location = 3) in vec4 in_extra;

layout(location = 0) out vec4 final_color;

layout(set = 0, binding = 1) uniform sampler2D tex_sampler;
layout(set = 0, binding = 2) uniform sampler2D image_sampler;
layout(set = 0, binding = 3) uniform sampler2D video_sampler;
layout(set = 0, binding = 4) uniform sampler2D video_y_sampler;
layout(set = 0, binding = 5) uniform sampler2D video_uv_sampler;

void main() {
  float k = in_tex;
  vec4 c = out_color;
  if (k > KIND_NV12_VIDEO - 0.5) {
    // BT.709 limited range.
    float y = 255.0 * texture(video_y_sampler, in_uv).r;
    vec2 cbcr = 255.0 * texture(video_uv_sampler, in_uv).rg;
    float yy = 1.1643835 * (y - 16.0);
    float uu = cbcr.x - 128.0;
    float vv = cbcr.y - 128.0;
    vec3 rgb = vec3(yy + 1.7927408 * vv, yy - 0.2132486 * uu - 0.5329093 * vv, yy + 2.1124017 * uu) / 255.0;
    final_color = vec4(clamp(rgb, 0.0, 1.0), c.a);
  } else if (k > KIND_RGBA_VIDEO - 0.5) {
    vec4 t = texture(video_sampler, in_uv);
    final_color = vec4(t.rgb, t.a * c.a);
  } else if (k > KIND_SHADOW - 0.5) {
    float r = in_uv.x;
    float sigma = in_uv.y;
    vec4 box = in_extra;
    vec2 d = abs(gl_FragCoord.xy - box.xy) - box.zw + vec2(r, r);
    float dist = length(max(d, vec2(0.0))) + min(max(d.x, d.y), 0.0) - r;
    float cov = dist <= 0.0 ? 1.0 : exp(-(dist * dist) / (2.0 * sigma * sigma));
    if (cov < 0.003) discard;
    final_color = vec4(c.rgb, c.a * cov);
  } else if (k > KIND_IMAGE - 0.5) {
    vec4 t = texture(image_sampler, in_uv);
    final_color = vec4(t.rgb, t.a * c.a);
  } else {  // KIND_COVERAGE
    float a = texture(tex_sampler, in_uv).r;
    final_color = vec4(c.r, c.g, c.b, c.a * a);
  }
}
