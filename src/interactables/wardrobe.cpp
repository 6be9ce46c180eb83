/*
 * Builds a wardrobe from a table of coloured boxes and cycles through the costumes on each press.
 * The costume index is the only state: interact advances it and hands it to the player, and the
 * prompt looks up its name. The node builds itself and joins the group when ready, except in the
 * editor.
 */
#include "interactables/wardrobe.h"

#include "entities/player/player.h"
#include "kit/collision.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The position in this table is the index passed to the player's set_costume, so the order of
// names must match the player's costumes.
const char *const Wardrobe::COSTUME_NAMES[Wardrobe::COSTUME_COUNT] = { "经典探险便服", "ZabroQuimbo火腿肠", "Zabro甜玉米火腿肠", "Vorla黑椒牛肉肠" };

void Wardrobe::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Wardrobe::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Wardrobe::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &Wardrobe::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Wardrobe::interact);
	ClassDB::bind_method(D_METHOD("get_costume"), &Wardrobe::get_costume);
}

void Wardrobe::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			add_to_group("interactables");
		} break;
		default:
			break;
	}
}

void Wardrobe::build() {
	const Ref<Shader> toon = load_toon_shader();
	struct Part {
		Vector3 size;
		Vector3 position;
		Color colour;
	};
	const Color dark(0.32f, 0.2f, 0.12f, 1.0f);
	const Color brass(0.85f, 0.7f, 0.35f, 1.0f);
	// The doors are layered by depth in front of the cabinet, whose face is at z = 0.275. The
	// brass sheet's face is at 0.2875 and the pale mirror's at 0.295; the sheet is 0.03 larger
	// each way, so a 0.015 brass rim shows around the mirror.
	const Part parts[] = {
		{ Vector3(1.1f, 2.0f, 0.55f), Vector3(0.0f, 1.0f, 0.0f), Color(0.48f, 0.32f, 0.2f, 1.0f) },
		{ Vector3(1.18f, 0.12f, 0.6f), Vector3(0.0f, 2.02f, 0.0f), dark },
		{ Vector3(1.16f, 0.1f, 0.58f), Vector3(0.0f, 0.05f, 0.0f), dark },
		{ Vector3(0.46f, 1.6f, 0.02f), Vector3(0.26f, 1.05f, 0.285f), Color(0.85f, 0.92f, 0.98f, 1.0f) },
		{ Vector3(0.49f, 1.63f, 0.015f), Vector3(0.26f, 1.05f, 0.28f), brass },
		{ Vector3(0.46f, 1.6f, 0.02f), Vector3(-0.26f, 1.05f, 0.28f), dark },
		{ Vector3(0.12f, 0.45f, 0.06f), Vector3(-0.32f, 1.25f, 0.31f), Color(0.86f, 0.22f, 0.22f, 1.0f) },
		{ Vector3(0.12f, 0.45f, 0.06f), Vector3(-0.18f, 1.25f, 0.31f), Color(0.96f, 0.82f, 0.25f, 1.0f) },
		{ Vector3(0.04f, 0.14f, 0.04f), Vector3(-0.06f, 1.05f, 0.3f), brass },
		{ Vector3(0.04f, 0.14f, 0.04f), Vector3(0.06f, 1.05f, 0.3f), brass },
	};
	StaticBody3D *body = add_static_body(this, "Body");
	for (const Part &part : parts) {
		add_toon_box(body, toon, part.size, part.position, part.colour);
	}
	// One box the size of the cabinet stands for the whole piece; the trim, doors and handles add
	// no collision of their own.
	add_box_collision(body, Vector3(1.1f, 2.0f, 0.55f), Vector3(0.0f, 1.0f, 0.0f));
}

String Wardrobe::get_prompt() const {
	// The remainder of a negative number is negative in C++, so it is shifted and reduced again to
	// stay a valid index: -1 gives 3, and 5 gives 1.
	const int index = ((costume % COSTUME_COUNT) + COSTUME_COUNT) % COSTUME_COUNT;
	return String::utf8("按 E 更衣 [当前: ") + String::utf8(COSTUME_NAMES[index]) + String::utf8("] (按 E 切换)");
}

Vector3 Wardrobe::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 1.0f, 0.28f);
}

float Wardrobe::get_interact_distance() const {
	return 2.0f;
}

void Wardrobe::interact(const Vector3 &) {
	// The index wraps from 3 back to 0, and it advances even when no player is found.
	costume = (costume + 1) % COSTUME_COUNT;
	if (Player *player = find_in_current_scene<Player>(this, "Player")) {
		player->set_costume(costume);
		player->play_ui_sound(1);
	}
}

int Wardrobe::get_costume() const {
	return costume;
}

} // namespace godot
