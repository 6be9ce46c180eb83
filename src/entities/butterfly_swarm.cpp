/*
 * Builds a swarm whose layout follows from its position in the world, then moves each butterfly by
 * formula from a stored angle and the elapsed time. Ready draws homes and colours and hands them
 * to build_butterfly, which draws the motion values and assembles the body and four wing pivots.
 * Every process frame, step reads the sky, works out how dark and wet it is and sets positions,
 * headings and wing angles. The lists of butterflies and last positions share their indices and
 * have to grow together.
 */
#include "entities/butterfly_swarm.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/surface_tool.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

struct Kind {
	Color wing;
	Color spot;
	Color body;
};
const Kind KINDS[3] = {
	{ Color(0.93f, 0.52f, 0.14f), Color(0.62f, 0.28f, 0.08f), Color(0.22f, 0.18f, 0.15f) },
	{ Color(0.95f, 0.94f, 0.86f), Color(0.65f, 0.66f, 0.6f), Color(0.3f, 0.3f, 0.26f) },
	{ Color(0.36f, 0.62f, 0.95f), Color(0.16f, 0.3f, 0.62f), Color(0.22f, 0.18f, 0.15f) },
};

// Centre and half-width place the wing just outside its pivot: 0.046 - 0.044 = 0.002 at the root
// and 0.09 at the tip. Turning the pivot therefore swings the wing about its root.
const ButterflySwarm::WingOutline FORE_WING{ 0.046f, 0.044f, 0.034f, -0.006f };
const ButterflySwarm::WingOutline FORE_SPOT{ 0.058f, 0.015f, 0.012f, -0.002f };
const ButterflySwarm::WingOutline HIND_WING{ 0.028f, 0.03f, 0.022f, 0.0f };
const ButterflySwarm::WingOutline HIND_SPOT{ 0.04f, 0.01f, 0.009f, 0.004f };

constexpr float HALF_THICKNESS = 0.0012f;
// With this lift the spot's slab spans 0.0007 to 0.0031. Its underside is sunk in the wing, whose
// top is at 0.0012, and its upper face stands clear, so the two faces don't flicker.
constexpr float SPOT_LIFT = 0.0019f;

// Wing and spot hang from one pivot, so a single rotation in step flaps both.
Node3D *add_wing_pivot(Node3D *p_butterfly, const char *p_name, const Vector3 &p_position, const ButterflySwarm::WingOutline &p_wing, const ButterflySwarm::WingOutline &p_spot, bool p_mirrored, const Kind &p_kind) {
	Node3D *pivot = memnew(Node3D);
	pivot->set_name(p_name);
	pivot->set_position(p_position);
	p_butterfly->add_child(pivot);
	MeshInstance3D *base = memnew(MeshInstance3D);
	base->set_mesh(ButterflySwarm::make_wing_mesh(ButterflySwarm::wing_points(p_wing, p_mirrored), p_kind.wing));
	pivot->add_child(base);
	MeshInstance3D *spot = memnew(MeshInstance3D);
	spot->set_mesh(ButterflySwarm::make_wing_mesh(ButterflySwarm::wing_points(p_spot, p_mirrored), p_kind.spot));
	spot->set_position(Vector3(0, SPOT_LIFT, 0));
	pivot->add_child(spot);
	return pivot;
}

} // namespace

void ButterflySwarm::_bind_methods() {}

// The unequal weights make swarms at different places differ, while the same place gives the same
// seed. A swarm at (2, 0, -1) has a sum of 182 - 57 = 125.
int64_t ButterflySwarm::base_seed(const Vector3 &p_position) {
	const float sum = 91.0f * p_position.x + 7.0f * p_position.y + 57.0f * p_position.z;
	return seed_truncate(static_cast<double>(sum));
}

std::vector<Vector2> ButterflySwarm::wing_points(const WingOutline &p_outline, bool p_mirrored) {
	std::vector<Vector2> points;
	points.reserve(OUTLINE_POINTS);
	for (int i = 0; i < OUTLINE_POINTS; i++) {
		const float theta = static_cast<float>(i) * static_cast<float>(Math_TAU) / static_cast<float>(OUTLINE_POINTS);
		// The depth factor is 1 at the tip, where theta is 0, and 0.45 at the root, where theta is
		// pi. This turns the ellipse into a wing that narrows towards the body.
		const float taper = 0.45f + 0.55f * (0.5f + 0.5f * std::cos(theta));
		const float px = p_outline.cx + p_outline.ax * std::cos(theta);
		points.emplace_back(p_mirrored ? -px : px, p_outline.az * taper * std::sin(theta) + p_outline.dz);
	}
	return points;
}

// The faces are fans around the average of the points, which suits outlines that the centre can
// see whole, such as those from wing_points. Each edge adds four triangles, one above, one below
// and two for the rim, so 18 points make 216 vertices.
Ref<ArrayMesh> ButterflySwarm::make_wing_mesh(const std::vector<Vector2> &p_points, const Color &p_color) {
	Ref<SurfaceTool> tool;
	tool.instantiate();
	tool->begin(Mesh::PRIMITIVE_TRIANGLES);
	tool->set_material(make_toon_material(load_toon_shader(), p_color, TOON_MESH_RIM));
	const size_t n = p_points.size();
	// Two points or fewer enclose no area, and leaving here also keeps the division by n below
	// from meeting zero.
	if (n <= 2) {
		Ref<ArrayMesh> empty;
		empty.instantiate();
		return empty;
	}
	Vector2 c;
	for (const Vector2 &point : p_points) {
		c += point;
	}
	c /= static_cast<float>(n);

	const auto top = [](const Vector2 &p) { return Vector3(p.x, HALF_THICKNESS, p.y); };
	const auto bottom = [](const Vector2 &p) { return Vector3(p.x, -HALF_THICKNESS, p.y); };
	const auto emit = [&tool](const Vector3 &p_normal, std::initializer_list<Vector3> p_vertices) {
		for (const Vector3 &vertex : p_vertices) {
			tool->set_normal(p_normal);
			tool->add_vertex(vertex);
		}
	};
	for (size_t i = 0; i < n; i++) {
		const Vector2 &a = p_points[i];
		// The index wraps round, so the last point joins the first and the rim closes.
		const Vector2 &b = p_points[(i + 1) % n];
		emit(Vector3(0, 1, 0), { top(c), top(b), top(a) });
		emit(Vector3(0, -1, 0), { bottom(c), bottom(a), bottom(b) });
		Vector3 side(b.y - a.y, 0, -(b.x - a.x));
		const float length = side.length();
		// Two equal neighbouring points give an edge of no length. Dividing by it would put NaN
		// into the normals, so a zero normal is used.
		side = length > 0.0f && std::isfinite(length) ? side / length : Vector3();
		emit(side, { top(a), top(b), bottom(b), top(a), bottom(b), bottom(a) });
	}
	return tool->commit();
}

void ButterflySwarm::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			const int64_t base = base_seed(get_global_position());
			// The layout has its own generator, and each butterfly gets another seed 131 apart.
			// Changing how many values a butterfly draws leaves the homes and the other
			// butterflies as they were.
			std::mt19937 rng(seed_low_bits(base + 2026));
			butterflies.clear();
			last_positions.clear();
			for (int j = 0; j < butterfly_count; j++) {
				const float z = rand_range(rng, -spread, spread);
				const float x = rand_range(rng, -spread, spread);
				const float y = rand_range(rng, 0.45f, 1.15f);
				// The cap keeps the index inside KINDS should the draw land on 3.0 itself.
				const int kind = std::min(2, static_cast<int>(rand_range(rng, 0.0f, 3.0f)));
				build_butterfly(Vector3(x, y, z), kind, seed_low_bits(base + 2033 + 131 * static_cast<int64_t>(j)));
			}
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// p_kind has to be 0 to 2, as it indexes KINDS unchecked. The draws depend on their order, so a
// new one put in the middle changes the values after it.
void ButterflySwarm::build_butterfly(const Vector3 &p_home, int p_kind, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	Butterfly butterfly;
	butterfly.home = p_home;
	butterfly.radius = rand_range(rng, 0.35f, 1.3f);
	const float speed = rand_range(rng, 0.55f, 1.15f);
	// About half the swarm circles the other way. The sign is read again in step to choose the
	// heading.
	butterfly.angular_speed = rand_range(rng, 0.0f, 1.0f) < 0.5f ? -speed : speed;
	butterfly.angle = rand_range(rng, 0.0f, 6.2831f);
	butterfly.flap_speed = rand_range(rng, 11.0f, 16.0f);
	butterfly.bob_amplitude = rand_range(rng, 0.06f, 0.16f);
	butterfly.bob_speed = rand_range(rng, 1.7f, 3.1f);

	const Kind &kind = KINDS[p_kind];
	Node3D *node = memnew(Node3D);
	node->set_name(String("Butterfly") + String::num_int64(static_cast<int64_t>(butterflies.size())));
	add_child(node);

	const Ref<Shader> shader = load_toon_shader();
	Ref<CapsuleMesh> body;
	body.instantiate();
	body->set_radius(0.011f);
	body->set_height(0.075f);
	// A capsule stands along y, so a quarter turn about x lays it along z. The feelers go at the
	// -z end, which is the end look_at turns forward.
	add_toon_mesh(node, body, shader, kind.body, Vector3(), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0));
	add_toon_box(node, shader, Vector3(0.008f, 0.002f, 0.008f), Vector3(0.012f, 0.008f, -0.045f), kind.body, Vector3(0, 0, 0.5f));
	add_toon_box(node, shader, Vector3(0.008f, 0.002f, 0.008f), Vector3(-0.012f, 0.008f, -0.045f), kind.body, Vector3(0, 0, -0.5f));

	butterfly.right_wing.set(add_wing_pivot(node, "WingR", Vector3(0.012f, 0.004f, 0), FORE_WING, FORE_SPOT, false, kind));
	butterfly.left_wing.set(add_wing_pivot(node, "WingL", Vector3(-0.012f, 0.004f, 0), FORE_WING, FORE_SPOT, true, kind));
	butterfly.right_hind_wing.set(add_wing_pivot(node, "HindWingR", Vector3(0.011f, 0.0035f, 0.03f), HIND_WING, HIND_SPOT, false, kind));
	butterfly.left_hind_wing.set(add_wing_pivot(node, "HindWingL", Vector3(-0.011f, 0.0035f, 0.03f), HIND_WING, HIND_SPOT, true, kind));
	butterfly.node.set(node);
	butterflies.push_back(butterfly);
	last_positions.push_back(p_home);
}

void ButterflySwarm::step(float p_delta) {
	elapsed += p_delta;

	const SkyCycle *cycle = Object::cast_to<SkyCycle>(keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING));
	float night = 0.0f;
	float wet = 0.0f;
	// Without a sky the swarm behaves as on a dry day and is made visible.
	if (!cycle) {
		if (!is_visible()) {
			show();
		}
	} else {
		night = cycle->get_night_factor();
		wet = std::fmin(std::fmax(cycle->rain_amount + cycle->snow_amount, 0.0f), 1.0f);
		const bool shown = night < 0.98f;
		if (is_visible() != shown) {
			set_visible(shown);
		}
		// While hidden the circling angles stand still, though elapsed runs on.
		if (!shown) {
			return;
		}
	}

	const float slow = 1.0f - 0.85f * wet;
	for (size_t i = 0; i < butterflies.size(); i++) {
		Butterfly &b = butterflies[i];
		Node3D *node = b.node.get();
		if (!node) {
			continue;
		}
		b.angle += p_delta * b.angular_speed * slow;
		const float bob = std::sin(elapsed * b.bob_speed + 0.7f * b.angle) * b.bob_amplitude * (1.0f - 0.8f * wet);
		// At full wetness the home height cancels out and the butterfly hovers around -0.75,
		// whatever its home. Night adds lift: a factor of 0.5 puts it 13 higher.
		const Vector3 next(b.home.x + b.radius * std::cos(b.angle), b.home.y + bob + (-0.75f - b.home.y) * wet + 26.0f * night, b.home.z + b.radius * std::sin(b.angle));
		// On the first frame last_positions still holds the homes, which aren't points on the
		// circles, so no turn is made.
		if (!first_frame && next != last_positions[i]) {
			const float sense = b.angular_speed < 0.0f ? -1.0f : 1.0f;
			const Vector3 at = global_origin(node);
			// The heading is the tangent of the circle, flipped for those going backwards; at
			// angle 0 it is +z or -z. This call works in global space and also sets the position,
			// so the local position has to be set after it.
			node->look_at_from_position(at, at + sense * Vector3(-std::sin(b.angle), 0, std::cos(b.angle)), Vector3(0, 1, 0));
		}
		node->set_position(next);
		last_positions[i] = next;

		// Dark and wet both shrink the flap: a dry night factor of 0.5 leaves 0.65 of it, a swing
		// of about 0.62 rad.
		const float fade = (1.0f - 0.7f * night) * slow;
		const float w = std::sin(elapsed * b.flap_speed) * 0.95f * fade;
		// The hind wings trail the fore wings by 0.55 rad of the beat and swing less. Left and
		// right take opposite signs so that both sides rise together.
		const float h = std::sin(elapsed * b.flap_speed - 0.55f) * 0.78f * fade;
		if (Node3D *wing = b.right_wing.get()) {
			wing->set_rotation(Vector3(0, 0, w));
		}
		if (Node3D *wing = b.left_wing.get()) {
			wing->set_rotation(Vector3(0, 0, -w));
		}
		if (Node3D *wing = b.right_hind_wing.get()) {
			wing->set_rotation(Vector3(0, 0, h));
		}
		if (Node3D *wing = b.left_hind_wing.get()) {
			wing->set_rotation(Vector3(0, 0, -h));
		}
	}
	first_frame = false;
}

} // namespace godot
