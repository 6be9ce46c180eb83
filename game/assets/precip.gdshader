// Rain streaks and snowflakes on particle quads: billboarded about the vertical axis for rain, fully
// toward the camera for snow, tinted by the particle colour, and cut away inside the cabin's roofed
// boxes so nothing falls indoors. A box is given in the cabin's frame (turned by shelter_cos/sin about
// the vertical through shelter_origin); its ceiling is a gable: max.y - |x - ridge_x|·slope_x - |z - ridge_z|·slope_z,
// with sslope = (slope_x, ridge_x, slope_z, ridge_z).
shader_type spatial;
render_mode unshaded, blend_mix, depth_draw_never, cull_disabled, fog_disabled;

uniform bool fixed_y = true;
uniform vec4 tint : source_color = vec4(1.0);
uniform int shelter_count = 0;
uniform vec3 shelter_origin = vec3(0.0);
uniform float shelter_cos = 1.0;
uniform float shelter_sin = 0.0;
uniform vec3 smin0 = vec3(0.0);
uniform vec3 smax0 = vec3(0.0);
uniform vec4 sslope0 = vec4(0.0);
uniform vec3 smin1 = vec3(0.0);
uniform vec3 smax1 = vec3(0.0);
uniform vec4 sslope1 = vec4(0.0);
uniform vec3 smin2 = vec3(0.0);
uniform vec3 smax2 = vec3(0.0);
uniform vec4 sslope2 = vec4(0.0);

varying vec3 world_pos;

bool inside_box(vec3 p, vec3 bmin, vec3 bmax, vec4 slope) {
	float ceiling = bmax.y - abs(p.x - slope.y) * slope.x - abs(p.z - slope.w) * slope.z;
	return p.x > bmin.x && p.x < bmax.x && p.z > bmin.z && p.z < bmax.z && p.y > bmin.y && p.y < ceiling;
}

void vertex() {
	vec3 particle_origin = MODEL_MATRIX[3].xyz;
	vec3 to_camera = INV_VIEW_MATRIX[3].xyz - particle_origin;
	vec3 forward;
	vec3 up;
	if (fixed_y) {
		up = vec3(0.0, 1.0, 0.0);
		forward = normalize(vec3(to_camera.x, 0.0, to_camera.z) + vec3(1e-5, 0.0, 0.0));
	} else {
		forward = normalize(to_camera + vec3(0.0, 1e-5, 0.0));
		up = INV_VIEW_MATRIX[1].xyz;
	}
	vec3 right = normalize(cross(up, forward));
	up = cross(forward, right);
	float scale = length(MODEL_MATRIX[0].xyz);
	world_pos = particle_origin + (right * VERTEX.x + up * VERTEX.y) * scale;
	VERTEX = (inverse(MODEL_MATRIX) * vec4(world_pos, 1.0)).xyz;
}

void fragment() {
	vec3 d = world_pos - shelter_origin;
	vec3 local = vec3(shelter_cos * d.x - shelter_sin * d.z, d.y, shelter_sin * d.x + shelter_cos * d.z);
	if ((shelter_count > 0 && inside_box(local, smin0, smax0, sslope0)) ||
			(shelter_count > 1 && inside_box(local, smin1, smax1, sslope1)) ||
			(shelter_count > 2 && inside_box(local, smin2, smax2, sslope2))) {
		discard;
	}
	vec4 c = tint * COLOR;
	// Soft edges across the streak or flake.
	float edge = 1.0 - smoothstep(0.6, 1.0, abs(UV.x * 2.0 - 1.0));
	ALBEDO = c.rgb;
	ALPHA = c.a * edge;
}
