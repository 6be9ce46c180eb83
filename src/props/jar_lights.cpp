/*
 * On READY, outside the editor, this builds a row of posts with glass jars and then animates them
 * each frame. _build fills the jars, lights and motes arrays, and advance reads them back,
 * skipping empty slots. The sky's time of day decides lit, which switches the lights and motes
 * together, while the rocking goes on by day as well.
 */
#include "props/jar_lights.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void JarLights::advance(float p_delta) {
	anim_time += p_delta;
	const float t = anim_time;
	const SkyCycle *known = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// With no sky found the jars stay dark. Night runs over the day's end, so it is two ranges
	// joined by an or: 0.80 and 0.10 are lit, 0.50 is not.
	lit = known && (known->time_of_day < DAWN || known->time_of_day > DUSK);
	for (int i = 0; i < JAR_COUNT; i++) {
		// The jar's index serves as an offset in radians, so the three do not move in step.
		const float phase = static_cast<float>(i);
		if (jars[i]) {
			jars[i]->set_rotation(Vector3(0, 0, 0.05f * std::sin(1.2f * t + phase)));
		}
		for (int f = 0; f < MOTES_PER_JAR; f++) {
			MeshInstance3D *mote = motes[i][f];
			if (mote) {
				mote->set_visible(lit);
				// The scale runs from 0.4 to 1.0. Adding f sets the two motes of a jar one radian
				// apart.
				const float s = 0.7f + 0.3f * std::sin(2.3f * t + phase + static_cast<float>(f));
				mote->set_scale(Vector3(s, s, s));
			}
		}
		if (lights[i]) {
			lights[i]->set_visible(lit);
			// Energy breathes between 0.30 and 0.46, replacing the starting value from _build on
			// the first frame.
			lights[i]->set_param(Light3D::PARAM_ENERGY, 0.38f + 0.08f * std::sin(2.3f * t + phase));
		}
	}
}

void JarLights::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	// The glass mesh and the mote mesh are each shared by all jars, so a change to either or to
	// its material shows on every jar.
	const Ref<CylinderMesh> glass = make_cylinder_mesh(0.075f, 0.068f, 0.17f, 10, 1);
	glass->set_material(make_glass_material(Color(0.74f, 0.86f, 0.88f, 0.35f), 0.1f));
	const Ref<SphereMesh> mote_mesh = make_sphere_mesh(0.012f, 0.024f, 4, 2);
	const Ref<StandardMaterial3D> glow = make_fade_material(Color(1.0f, 0.82f, 0.42f, 0.9f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	mote_mesh->set_material(glow);

	for (int b = 0; b < JAR_COUNT; b++) {
		// Gives x of -0.55, 0 and 0.55, a row centred on the node.
		const float x = 0.55f * static_cast<float>(b) - 0.55f;
		add_toon_box(this, toon, Vector3(0.05f, 0.70f, 0.05f), Vector3(x, 0.35f, 0), Color(0.46f, 0.32f, 0.20f));
		add_toon_box(this, toon, Vector3(0.18f, 0.03f, 0.18f), Vector3(x, 0.70f, 0), Color(0.52f, 0.36f, 0.22f));

		// Pane, lid, light and motes hang under this pivot and tilt with it. The post and its
		// board belong to the node itself and stay still.
		Node3D *jar = add_pivot(this, "Jar" + String::num_int64(b), Vector3(x, 0.80f, 0));
		jars[b] = jar;

		MeshInstance3D *pane = memnew(MeshInstance3D);
		pane->set_mesh(glass);
		jar->add_child(pane);
		add_toon_box(jar, toon, Vector3(0.16f, 0.02f, 0.16f), Vector3(0, 0.09f, 0), Color(0.50f, 0.44f, 0.32f));

		OmniLight3D *light = memnew(OmniLight3D);
		light->set_position(Vector3(0, 0.02f, 0));
		light->set_color(Color(1.0f, 0.78f, 0.46f));
		light->set_param(Light3D::PARAM_ENERGY, 0.42f);
		light->set_param(Light3D::PARAM_RANGE, 1.6f);
		light->set_shadow(false);
		light->set_visible(false);
		jar->add_child(light);
		lights[b] = light;

		for (int f = 0; f < MOTES_PER_JAR; f++) {
			const float step = static_cast<float>(f);
			MeshInstance3D *mote = memnew(MeshInstance3D);
			mote->set_mesh(mote_mesh);
			mote->set_position(Vector3(-0.025f + 0.05f * step, -0.02f + 0.03f * step, 0.01f * step));
			mote->set_visible(false);
			mote->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
			jar->add_child(mote);
			motes[b][f] = mote;
		}
	}
}

void JarLights::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_count"), &JarLights::get_count);
	ClassDB::bind_method(D_METHOD("get_lit"), &JarLights::get_lit);
}

void JarLights::_notification(int p_what) {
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
