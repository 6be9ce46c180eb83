/*
 * Lays out a soccer pitch from boxes when the node becomes ready outside the editor, then drops a
 * ball on it. The positions come from center, half_x and half_z, read during the build, so later
 * changes to them move nothing. The two goals are one design mirrored by a sign, and they carry
 * the only collision shapes made here; lines and flags are visual. The ball holds its own numbers
 * for the pitch, which must agree with these.
 */
#include "props/soccer_field.h"

#include "kit/collision.h"
#include "kit/editor.h"
#include "kit/mesh.h"
#include "props/soccer_ball.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

namespace godot {

namespace {

const Color LINE_WHITE(0.96f, 0.98f, 0.98f);
const Color FRAME_WHITE(0.96f, 0.96f, 0.95f);
const Color NET(0.85f, 0.88f, 0.92f);
const Color SIDE_NET(0.75f, 0.80f, 0.85f);

} // namespace

void SoccerField::_bind_methods() {}

void SoccerField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			const Ref<Shader> toon = load_toon_shader();
			build_markings(toon);
			build_corner_flags(toon);
			// The direction points from the goal line into the pitch: +1 for the west goal, -1 for
			// the east.
			build_goal(toon, Vector3(center.x - half_x, center.y, center.z), 1.0f);
			build_goal(toon, Vector3(center.x + half_x, center.y, center.z), -1.0f);
			spawn_ball();
		} break;
	}
}

void SoccerField::build_markings(const Ref<Shader> &p_toon) {
	const float cx = center.x, cy = center.y, cz = center.z;
	const float hx = half_x, hz = half_z;
	// The 0.01 thick lines have their underside 0.03 above the centre height, which keeps them
	// from flickering against a surface at that height.
	const float yl = cy + 0.035f;
	auto line = [&](const Vector3 &p_size, const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		add_toon_box(this, p_toon, p_size, p_position, LINE_WHITE, p_rotation);
	};
	line(Vector3(2.0f * hx, 0.01f, 0.14f), Vector3(cx, yl, cz - hz));
	line(Vector3(2.0f * hx, 0.01f, 0.14f), Vector3(cx, yl, cz + hz));
	line(Vector3(0.14f, 0.01f, 2.0f * hz), Vector3(cx - hx, yl, cz));
	line(Vector3(0.14f, 0.01f, 2.0f * hz), Vector3(cx + hx, yl, cz));
	line(Vector3(0.14f, 0.01f, 2.0f * hz), Vector3(cx, yl, cz));
	for (int k = 0; k < 20; k++) {
		// Twenty straight pieces form the 4.5 m circle. Its length of 28.27 gives 1.41 per piece,
		// so 1.44 makes neighbours overlap slightly. The pieces lie 0.02 lower than the other
		// lines, so they share no plane with the halfway line. The yaw is negative because
		// positive yaw turns +x towards -z, while theta runs towards +z.
		const float theta = float(Math_TAU) * float(k) / 20.0f;
		line(Vector3(0.14f, 0.01f, 1.44f), Vector3(cx + 4.5f * std::cos(theta), cy + 0.015f, cz + 4.5f * std::sin(theta)), Vector3(0.0f, -theta, 0.0f));
	}
	// Slightly thicker than the lines, so the spot's top stands 2.5 mm above the halfway line it
	// covers.
	line(Vector3(0.36f, 0.015f, 0.36f), Vector3(cx, yl, cz));
	for (const float side : { -1.0f, 1.0f }) {
		// side -1 is the west box, +1 the east one; each reaches 5.5 m into the pitch.
		const float line_x = cx + side * hx;
		// Subtracting side * 2.75 moves inwards on both sides: in the west the strip is centred at
		// 36 + 2.75 = 38.75 and runs from 36 to 41.5.
		line(Vector3(5.5f, 0.01f, 0.14f), Vector3(line_x - side * 2.75f, yl, cz - 5.0f));
		line(Vector3(5.5f, 0.01f, 0.14f), Vector3(line_x - side * 2.75f, yl, cz + 5.0f));
		line(Vector3(0.14f, 0.01f, 10.0f), Vector3(line_x - side * 5.5f, yl, cz));
	}
}

void SoccerField::build_corner_flags(const Ref<Shader> &p_toon) {
	for (const float sx : { -1.0f, 1.0f }) {
		for (const float sz : { -1.0f, 1.0f }) {
			const float x = center.x + sx * half_x;
			const float z = center.z + sz * half_z;
			add_toon_box(this, p_toon, Vector3(0.04f, 1.4f, 0.04f), Vector3(x, center.y + 0.7f, z), Color(0.92f, 0.90f, 0.85f));
			// The offset is half the cloth's width, so its edge meets the pole; the cloth points
			// to +x at all four corners.
			add_toon_box(this, p_toon, Vector3(0.32f, 0.22f, 0.02f), Vector3(x + 0.16f, center.y + 1.25f, z), Color(0.95f, 0.25f, 0.18f));
		}
	}
}

// Parts are placed relative to the middle of the goal line, and multiplying x by -d puts the depth
// behind it. For the west goal the back net lands at 36 - 1.8 = 34.2 in x.
void SoccerField::build_goal(const Ref<Shader> &p_toon, const Vector3 &p_position, float p_direction) {
	const float d = p_direction;
	StaticBody3D *goal = add_static_body(this, d > 0.0f ? "GoalWest" : "GoalEast", p_position);

	add_toon_box(goal, p_toon, Vector3(0.14f, 2.2f, 0.14f), Vector3(0.0f, 1.1f, -2.6f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(0.14f, 2.2f, 0.14f), Vector3(0.0f, 1.1f, 2.6f), FRAME_WHITE);
	// 5.2 between the post centres plus one post width of 0.14, so the bar ends flush with the
	// posts' outer sides.
	add_toon_box(goal, p_toon, Vector3(0.14f, 0.14f, 5.34f), Vector3(0.0f, 2.2f, 0.0f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(1.8f, 0.14f, 0.14f), Vector3(-0.9f * d, 0.04f, -2.6f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(1.8f, 0.14f, 0.14f), Vector3(-0.9f * d, 0.04f, 2.6f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(0.14f, 0.14f, 5.2f), Vector3(-1.8f * d, 0.04f, 0.0f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(0.06f, 0.06f, 0.06f), Vector3(-0.9f * d, 1.1f, -2.6f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(0.06f, 0.06f, 0.06f), Vector3(-0.9f * d, 1.1f, 2.6f), FRAME_WHITE);
	add_toon_box(goal, p_toon, Vector3(0.02f, 2.1f, 5.1f), Vector3(-1.8f * d, 1.1f, 0.0f), NET);
	add_toon_box(goal, p_toon, Vector3(1.7f, 0.02f, 5.1f), Vector3(-0.9f * d, 2.18f, 0.0f), NET);
	add_toon_box(goal, p_toon, Vector3(1.7f, 2.1f, 0.02f), Vector3(-0.9f * d, 1.1f, -2.58f), SIDE_NET);
	add_toon_box(goal, p_toon, Vector3(1.7f, 2.1f, 0.02f), Vector3(-0.9f * d, 1.1f, 2.58f), SIDE_NET);

	// The collision boxes are thicker than what is seen, which makes them harder for a fast ball
	// to pass through. The nets' extra depth goes mostly outwards: the back box's inner face is at
	// 1.95 - 0.175 = 1.775, close to the visible net at 1.8.
	const Ref<BoxShape3D> post = box_shape(Vector3(0.21f, 2.2f, 0.21f));
	add_collision_shape(goal, "ColPostL", post, Vector3(0.0f, 1.1f, -2.6f));
	add_collision_shape(goal, "ColPostR", post, Vector3(0.0f, 1.1f, 2.6f));
	add_collision_shape(goal, "ColBar", box_shape(Vector3(0.21f, 0.21f, 5.48f)), Vector3(0.0f, 2.2f, 0.0f));
	const Ref<BoxShape3D> side_net = box_shape(Vector3(1.8f, 2.2f, 0.3f));
	add_collision_shape(goal, "ColSideNetL", side_net, Vector3(-0.9f * d, 1.1f, -2.7f));
	add_collision_shape(goal, "ColSideNetR", side_net, Vector3(-0.9f * d, 1.1f, 2.7f));
	add_collision_shape(goal, "ColTopNet", box_shape(Vector3(1.8f, 0.25f, 5.4f)), Vector3(-0.9f * d, 2.3f, 0.0f));
	add_collision_shape(goal, "ColNet", box_shape(Vector3(0.35f, 2.2f, 5.6f)), Vector3(-1.95f * d, 1.1f, 0.0f));
}

void SoccerField::spawn_ball() {
	SoccerBall *ball = memnew(SoccerBall);
	ball->set_name("SoccerBall");
	// Set before add_child(), so the ball is already in place when its own READY runs. It starts
	// 0.4 above the centre and drops.
	ball->set_position(Vector3(center.x, center.y + 0.4f, center.z));
	add_child(ball);
}

} // namespace godot
