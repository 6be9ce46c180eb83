shader_type canvas_item;

// 0 leaves the picture alone, 1 warms it, 2 cools it, 3 turns it black and white.
uniform int mode = 0;
uniform sampler2D screen_texture : hint_screen_texture, filter_linear_mipmap;

void fragment() {
	vec3 c = texture(screen_texture, SCREEN_UV).rgb;
	if (mode == 1) {
		c = c * vec3(1.08, 1.0, 0.84) + vec3(0.035, 0.015, 0.0);
	} else if (mode == 2) {
		c = c * vec3(0.86, 0.97, 1.1) + vec3(0.0, 0.01, 0.03);
	} else if (mode == 3) {
		float l = dot(c, vec3(0.299, 0.587, 0.114));
		c = vec3(l);
	}
	COLOR = vec4(clamp(c, 0.0, 1.0), 1.0);
}
