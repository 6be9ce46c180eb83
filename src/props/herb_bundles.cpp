/*
 * Builds a rail with hanging bundles from simple toon-shaded shapes, then swings them and switches
 * their snow caps each frame. Every bundle hangs from its own pivot at rail height, so turning the
 * pivot swings its string, plants and cap together. The build stores the pivots and caps by index,
 * and the frame step reads the same arrays. Snow comes from a SkyCycle reference that the frame
 * step keeps up to date before testing it.
 */
#include "props/herb_bundles.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// Offsets along the rail, which is 1.6 long and so reaches from -0.8 to 0.8.
const float BUNDLE_X[HerbBundles::BUNDLE_COUNT] = { -0.58f, -0.18f, 0.24f, 0.64f };

// A sphere of the bundle, stretched or squashed after it is made.
void herb_bundles_add_scaled_sphere(Node *p_parent, const Ref<Shader> &p_toon, const Vector3 &p_position, const Color &p_color, float p_radius, const Vector3 &p_scale) {
	add_toon_sphere(p_parent, p_toon, p_position, p_color, p_radius)->set_scale(p_scale);
}

// The index picks the plant, and any index beyond 2 gets the chillies. Pieces are placed below the
// pivot's origin so that they hang from the rail.
void add_bundle_pieces(Node3D *p_bundle, int p_index, const Ref<Shader> &p_toon) {
	switch (p_index) {
		case 0: {
			for (int j = 0; j < 5; j++) {
				// The lean runs from -0.25 to 0.25 radians with the middle stem upright. Its sine
				// shifts stem and tip sideways the same way, which fans the bundle out.
				const float lean = 0.125f * static_cast<float>(j) - 0.25f;
				const float a = std::sin(lean);
				add_toon_box(p_bundle, p_toon, Vector3(0.014f, 0.3f, 0.014f), Vector3(0.05f * a, -0.26f, 0), Color(0.36f, 0.46f, 0.3f), Vector3(0, 0, lean));
				add_toon_sphere(p_bundle, p_toon, Vector3(0.075f * a, -0.34f, 0), Color(0.46f, 0.54f, 0.38f), 0.03f);
			}
			add_toon_box(p_bundle, p_toon, Vector3(0.1f, 0.03f, 0.1f), Vector3(0, 0.02f, 0), Color(0.62f, 0.52f, 0.36f));
		} break;
		case 1: {
			for (int j = 0; j < 4; j++) {
				const float lean = 0.12f * static_cast<float>(j) - 0.18f;
				const float a = std::sin(lean);
				add_toon_box(p_bundle, p_toon, Vector3(0.012f, 0.28f, 0.012f), Vector3(0.04f * a, -0.24f, 0), Color(0.44f, 0.42f, 0.32f), Vector3(0, 0, lean));
				add_toon_sphere(p_bundle, p_toon, Vector3(0.06f * a, -0.33f, 0), Color(0.56f, 0.44f, 0.72f), 0.026f);
			}
		} break;
		case 2: {
			for (int j = 0; j < 5; j++) {
				const float f = static_cast<float>(j);
				// Each bulb is 0.085 lower and 2 radians further round than the last, so the
				// string twists from y -0.14 down to -0.48.
				herb_bundles_add_scaled_sphere(p_bundle, p_toon, Vector3(0.02f * std::sin(2.0f * f), -0.14f - 0.085f * f, 0.02f * std::cos(2.0f * f)), Color(0.9f, 0.87f, 0.78f), 0.045f, Vector3(1, 0.85f, 1));
			}
		} break;
		default: {
			for (int j = 0; j < 7; j++) {
				const float f = static_cast<float>(j);
				const float x = 0.05f * std::sin(0.9f * f);
				const float z = 0.03f * std::cos(0.9f * f);
				herb_bundles_add_scaled_sphere(p_bundle, p_toon, Vector3(x, -0.12f - 0.075f * f, z), Color(0.74f, 0.16f, 0.12f), 0.03f, Vector3(0.7f, 1.6f, 0.7f));
				// The green stalk shares the pod's x and z and sits 0.03 above its centre,
				// overlapping the stretched pod's upper end.
				add_toon_box(p_bundle, p_toon, Vector3(0.01f, 0.04f, 0.01f), Vector3(x, -0.09f - 0.075f * f, z), Color(0.3f, 0.46f, 0.22f));
			}
		} break;
	}
}

} // namespace

// Without a known sky the answer is false, so the caps stay hidden.
bool HerbBundles::is_snowy() const {
	const SkyCycle *known = sky.get();
	return known && known->snow_amount > SNOW_CAP_THRESHOLD;
}

void HerbBundles::advance(float p_delta) {
	time += p_delta;
	// Must come before is_snowy, which only reads the stored reference.
	keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const bool snowy = is_snowy();
	for (int i = 0; i < BUNDLE_COUNT; i++) {
		const float phase = static_cast<float>(i);
		if (bundles[i]) {
			// The two axes swing at different speeds and with different offsets per bundle, so
			// neighbours do not move in step.
			bundles[i]->set_rotation(Vector3(0.05f * std::sin(1.3f * time + 0.9f * phase), 0, 0.07f * std::sin(1.05f * time + 1.7f * phase)));
		}
		if (snow_caps[i]) {
			snow_caps[i]->set_visible(snowy);
		}
	}
}

void HerbBundles::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_box(this, toon, Vector3(1.6f, 0.015f, 0.015f), Vector3(0, 0.02f, 0), Color(0.34f, 0.28f, 0.2f));
	for (int i = 0; i < BUNDLE_COUNT; i++) {
		Node3D *bundle = add_pivot(this, "Bundle" + String::num_int64(i), Vector3(BUNDLE_X[i], 0, 0));
		bundles[i] = bundle;
		add_toon_box(bundle, toon, Vector3(0.01f, 0.16f, 0.01f), Vector3(0, -0.06f, 0), Color(0.56f, 0.48f, 0.34f));
		add_bundle_pieces(bundle, i, toon);
		Node3D *cap = add_toon_box(bundle, toon, Vector3(0.12f, 0.02f, 0.1f), Vector3(0, -0.3f, 0), Color(0.94f, 0.96f, 0.98f));
		// Hidden until a frame step has seen enough snow.
		cap->set_visible(false);
		snow_caps[i] = cap;
	}
}

void HerbBundles::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_bundle_count"), &HerbBundles::get_bundle_count);
	ClassDB::bind_method(D_METHOD("is_snowy"), &HerbBundles::is_snowy);
}

void HerbBundles::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
