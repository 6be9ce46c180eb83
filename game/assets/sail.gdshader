shader_type spatial;
render_mode cull_disabled, specular_disabled;

// The ship's main sail: the cloth with the name painted on it (an offscreen picture), fluttering more
// towards its foot, where the yard no longer holds it.
uniform sampler2D sail_tex : source_color, filter_linear_mipmap;
uniform vec4 base_color : source_color = vec4(0.92, 0.88, 0.76, 1.0);
uniform float wind = 1.0;
uniform float sail_w = 5.0;
uniform float sail_h = 3.75;
uniform float sail_top = 6.45;

void vertex() {
	float down = clamp((sail_top - VERTEX.y) / sail_h, 0.0, 1.0);
	float across = clamp(VERTEX.x / sail_w + 0.5, 0.0, 1.0);
	float flutter = sin(TIME * 2.3 + across * 5.0 + down * 2.0) * 0.05 + sin(TIME * 3.7 + across * 9.0) * 0.02;
	VERTEX.z += flutter * wind * down * sin(3.14159 * across);
}

void fragment() {
	vec4 mark = texture(sail_tex, UV);
	ALBEDO = mix(base_color.rgb, mark.rgb, mark.a);
	ROUGHNESS = 0.95;
}
