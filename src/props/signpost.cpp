/*
 * Builds a wooden post with four boards and a text label when the node becomes ready outside the
 * editor, then answers interact() by counting the read and flashing a hint with the directions.
 * The boards and their tips hang under one child node, arrows, while the post and the text are
 * direct children of the signpost. After the build, the code here changes nothing but the count in
 * reads.
 */
#include "props/signpost.h"

#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

namespace godot {

namespace {

const Color SIGNPOST_BOARD_WOOD(0.66f, 0.50f, 0.30f);
const Vector3 BOARD_SIZE(0.52f, 0.14f, 0.04f);
const Vector3 TIP_SIZE(0.12f, 0.14f, 0.04f);
// A tip is a small box stood on its corner at the right end of its board, sharing the board's yaw.
constexpr float TIP_ROLL = 0.785f;
// Radians, one entry per board from the top down. A board and its tip take the same entry, so the
// two stay parallel when a value changes.
constexpr float BOARD_YAWS[4] = { 0.3f, -0.4f, 0.1f, 0.24f };

} // namespace

void Signpost::_bind_methods() {
	bind_interactable_operations<Signpost>();
	ClassDB::bind_method(D_METHOD("get_reads"), &Signpost::get_reads);
}

String Signpost::get_prompt() const {
	return String::utf8("按 E 看看路牌");
}

Vector3 Signpost::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.2f, 0);
}

void Signpost::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
		} break;
		default:
			break;
	}
}

void Signpost::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	// Positions are local to the node: the 1.6 m post is centred at 0.8, which puts its foot at
	// the node's origin.
	add_toon_box(this, shader, Vector3(0.1f, 1.6f, 0.1f), Vector3(0, 0.8f, 0), Color(0.50f, 0.35f, 0.21f));
	arrows = memnew(Node3D);
	arrows->set_name("Arrows");
	add_child(arrows);
	add_toon_box(arrows, shader, BOARD_SIZE, Vector3(0.2f, 1.28f, 0.02f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[0], 0));
	add_toon_box(arrows, shader, BOARD_SIZE, Vector3(0.18f, 1.08f, 0.01f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[1], 0));
	add_toon_box(arrows, shader, BOARD_SIZE, Vector3(0.16f, 0.88f, 0.02f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[2], 0));
	add_toon_box(arrows, shader, BOARD_SIZE, Vector3(0.14f, 0.68f, 0.01f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[3], 0));
	for (int k = 0; k < 3; k++) {
		// The height follows the boards' 0.2 m spacing: k = 2 gives 1.28 - 0.4 = 0.88, the third
		// board.
		add_toon_box(arrows, shader, TIP_SIZE, Vector3(0.48f, 1.28f - 0.2f * static_cast<float>(k), 0.02f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[k], TIP_ROLL));
	}
	add_toon_box(arrows, shader, TIP_SIZE, Vector3(0.48f, 0.68f, 0.02f), SIGNPOST_BOARD_WOOD, Vector3(0, BOARD_YAWS[3], TIP_ROLL));

	Label3D *sign_text = memnew(Label3D);
	sign_text->set_name("SignText");
	sign_text->set_text(String::utf8("木屋\n湖边\n树林\n船坞"));
	sign_text->set_billboard_mode(BaseMaterial3D::BILLBOARD_DISABLED);
	sign_text->set_pixel_size(0.0035f);
	sign_text->set_font_size(36);
	sign_text->set_modulate(Color(0.24f, 0.18f, 0.12f, 1.0f));
	sign_text->set_position(Vector3(0.18f, 0.98f, 0.05f));
	const Ref<Font> font = load_game_font();
	// Without a valid font the label keeps the engine's default one.
	if (font.is_valid()) {
		sign_text->set_font(font);
	}
	add_child(sign_text);
}

void Signpost::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	reads++;
	flash_hint(this, String::utf8("木屋在西北 · 湖边往南 · 树林往东\n旧船坞：沿湖岸一直往西，到河口就是"), 4.0f, Lookup::FROM_ROOT);
}

} // namespace godot
