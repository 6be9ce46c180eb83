#include "entities/player.h"

// The player's own screens (help, photo, album, map), sleep, the body and its costumes, fireworks and
// star wishes. The frame and physics step already call into them at their places; the screens fill
// these in.

namespace godot {

void Player::build_album() {}

void Player::build_help() {}

void Player::build_map() {}

void Player::build_sleep_overlay() {}

void Player::sleep_frame(double) {}

void Player::start_sleep(const Vector3 &, float) {}

void Player::stop_sleep() {}

void Player::teleport_to(const Vector3 &) {}

void Player::toggle_map() {}

void Player::toggle_album() {}

void Player::close_album() {}

void Player::album_prev_page() {}

void Player::album_next_page() {}

void Player::toggle_help() {}

void Player::close_help() {}

void Player::_on_map_gui_input(const Ref<InputEvent> &) {}

void Player::_on_map_bg_gui_input(const Ref<InputEvent> &) {}

void Player::_on_map_mouse_exited() {}

void Player::rebuild_body() {}

void Player::set_costume(int p_costume) {
	costume = ((p_costume % 4) + 4) % 4;
}

} // namespace godot
