/*
 * Builds an easel from toon boxes and spheres and keeps its canvas moving slightly. READY places
 * and builds it outside the editor, and from then on process_frame() looks after the sky
 * reference, sways the canvas and shows or hides the snow strip. is_snowy() reads that same
 * reference, so the strip and the bound method follow one rule. interact() touches neither the
 * sway nor the snow: it advances a counter that picks the remark.
 */
#include "props/painter_easel.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

// The entries have to match REMARK_COUNT. A shorter list would still compile but leave null
// pointers at the end, which interact() would hand to String::utf8().
const char *const PainterEasel::REMARKS[REMARK_COUNT] = {
	"画布上是湖、雪山和一小片芦苇 · 颜料还没干",
	"湖心那一点蓝调得真准 · 像刚下过雨",
	"画角签着一个小小的「禾」字 · 笔触很轻",
	"你把画往日光里偏了偏 · 水面像真的在动",
};

namespace {

const Color PAINTER_EASEL_LEG_WOOD(0.52f, 0.38f, 0.23f);

} // namespace

void PainterEasel::_bind_methods() {
	bind_interactable_operations<PainterEasel>();
	ClassDB::bind_method(D_METHOD("get_looks"), &PainterEasel::get_looks);
	ClassDB::bind_method(D_METHOD("is_snowy"), &PainterEasel::is_snowy);
}

String PainterEasel::get_prompt() const {
	return String::utf8("按 E 看看画");
}

Vector3 PainterEasel::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.95f, 0);
}

// Without a sky the answer is false. The limit itself doesn't count: a snow_amount of exactly
// 0.35f leaves the strip hidden.
bool PainterEasel::is_snowy() const {
	const SkyCycle *cycle = sky.get();
	return cycle && cycle->snow_amount > 0.35f;
}

void PainterEasel::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void PainterEasel::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	set_rotation(Vector3(0, 2.35f, 0));

	add_toon_box(this, shader, Vector3(0.045f, 1.42f, 0.045f), Vector3(-0.26f, 0.70f, -0.16f), PAINTER_EASEL_LEG_WOOD, Vector3(0.2f, 0, 0.16f));
	add_toon_box(this, shader, Vector3(0.045f, 1.42f, 0.045f), Vector3(0.26f, 0.70f, -0.16f), PAINTER_EASEL_LEG_WOOD, Vector3(-0.2f, 0, 0.16f));
	add_toon_box(this, shader, Vector3(0.045f, 1.36f, 0.045f), Vector3(0, 0.68f, -0.40f), Color(0.50f, 0.36f, 0.22f), Vector3(0.3f, 0, 0));
	add_toon_box(this, shader, Vector3(0.62f, 0.035f, 0.10f), Vector3(0, 0.52f, 0.10f), Color(0.48f, 0.34f, 0.21f));

	// The painted pieces are children of this pivot, so the whole picture leans and sways as one.
	canvas = memnew(Node3D);
	canvas->set_name("Canvas");
	canvas->set_position(Vector3(0, 1.02f, 0.10f));
	canvas->set_rotation(Vector3(-0.22f, 0, 0));
	add_child(canvas);
	add_toon_box(canvas, shader, Vector3(0.72f, 0.56f, 0.035f), Vector3(), Color(0.58f, 0.44f, 0.28f));
	// Depth keeps the layers apart. The board's face is at z 0.0175, this strip spans 0.019 to
	// 0.025, and the shape in front of it, centred at 0.026, reaches 0.029. Equal depths would
	// make overlapping faces flicker.
	add_toon_box(canvas, shader, Vector3(0.64f, 0.20f, 0.006f), Vector3(0, 0.14f, 0.022f), Color(0.62f, 0.74f, 0.86f));
	add_toon_box(canvas, shader, Vector3(0.20f, 0.13f, 0.006f), Vector3(-0.10f, 0.12f, 0.026f), Color(0.70f, 0.74f, 0.78f));
	add_toon_box(canvas, shader, Vector3(0.64f, 0.03f, 0.006f), Vector3(0, 0.02f, 0.022f), Color(0.50f, 0.66f, 0.74f));
	add_toon_box(canvas, shader, Vector3(0.44f, 0.04f, 0.006f), Vector3(0.06f, -0.005f, 0.022f), Color(0.42f, 0.60f, 0.76f));
	add_toon_box(canvas, shader, Vector3(0.64f, 0.08f, 0.006f), Vector3(0, -0.14f, 0.022f), Color(0.46f, 0.58f, 0.34f));
	// Squashed to a fifth of its depth, so the ball reads as a disc that stands out only about 4
	// mm from its centre.
	add_toon_sphere(canvas, shader, Vector3(0.20f, 0.21f, 0.028f), Color(0.96f, 0.86f, 0.52f), 0.022f)->set_scale(Vector3(1, 1, 0.2f));
	for (int i = 0; i < 4; i++) {
		// The stalks stand 0.03 apart and tilt by -0.30, -0.15, 0 and 0.15 rad, so they don't look
		// like a fence.
		add_toon_box(canvas, shader, Vector3(0.006f, 0.10f, 0.004f), Vector3(-0.22f + 0.03f * static_cast<float>(i), -0.045f, 0.026f), Color(0.34f, 0.42f, 0.26f), Vector3(0, 0, 0.15f * static_cast<float>(i - 2)));
	}

	add_toon_box(this, shader, Vector3(0.30f, 0.05f, 0.16f), Vector3(0.34f, 0.05f, 0.30f), Color(0.46f, 0.32f, 0.20f));
	const Color dabs[4] = { Color(0.80f, 0.20f, 0.18f), Color(0.20f, 0.36f, 0.70f), Color(0.90f, 0.76f, 0.24f), Color(0.92f, 0.92f, 0.88f) };
	for (int i = 0; i < 4; i++) {
		// The box's lid is at y 0.075 and the dabs, of radius 0.022, are centred at 0.085, so each
		// sinks partly into it and looks like a blob of paint.
		add_toon_sphere(this, shader, Vector3(0.27f + 0.05f * static_cast<float>(i), 0.085f, 0.30f), dabs[i], 0.022f);
	}
	add_toon_box(this, shader, Vector3(0.012f, 0.26f, 0.012f), Vector3(0.22f, 0.18f, 0.38f), Color(0.62f, 0.46f, 0.28f), Vector3(0.45f, 0, 0.35f));
	add_toon_box(this, shader, Vector3(0.02f, 0.05f, 0.02f), Vector3(0.32f, 0.30f, 0.40f), Color(0.32f, 0.30f, 0.28f), Vector3(0.45f, 0, 0.35f));
	// Parented to the easel and not to the canvas, so it stays still while the picture sways. It
	// starts hidden and process_frame() decides from the first frame on.
	snow_cap = add_toon_box(this, shader, Vector3(0.74f, 0.025f, 0.06f), Vector3(0, 1.315f, 0.10f), Color(0.94f, 0.96f, 0.98f));
	snow_cap->set_visible(false);
}

void PainterEasel::process_frame(float p_delta) {
	sway_time += p_delta;
	const float t = sway_time;
	// Comes before the is_snowy() call below, which reads this reference.
	keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (canvas) {
		// set_rotation() replaces the whole rotation, so the lean of -0.22 from build() has to be
		// repeated here. The pitch stays between -0.228 and -0.212 rad.
		canvas->set_rotation(Vector3(-0.22f + 0.008f * std::sin(0.6f * t), 0.01f * std::sin(0.43f * t), 0));
	}
	if (snow_cap) {
		snow_cap->set_visible(is_snowy());
	}
}

void PainterEasel::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	looks++;
	// The counter has already gone up, so the first look shows entry 1, the third entry 3 and the
	// fourth wraps round to entry 0.
	flash_hint(this, String::utf8(REMARKS[looks % REMARK_COUNT]), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
