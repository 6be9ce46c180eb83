// Light shafts wavering over the screen under water; uw_amount 0 shows nothing.
shader_type canvas_item;

uniform float uw_amount : hint_range(0.0, 1.0) = 0.0;

void fragment() {
	float x = UV.x + UV.y * 0.35;
	float shafts = 0.5 + 0.5 * sin(x * 23.0 + TIME * 0.9) * sin(x * 9.0 - TIME * 0.6);
	float fall = 1.0 - smoothstep(0.0, 0.85, UV.y);
	COLOR = vec4(0.7, 0.95, 1.0, shafts * shafts * fall * 0.22 * uw_amount);
}
