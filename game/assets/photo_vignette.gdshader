shader_type canvas_item;

// Darkens the corners softly; the centre of the picture stays untouched.
void fragment() {
	vec2 d = UV - vec2(0.5);
	float v = smoothstep(0.38, 0.78, length(d * vec2(1.1, 1.0)));
	COLOR = vec4(0.0, 0.0, 0.0, v * 0.6);
}
