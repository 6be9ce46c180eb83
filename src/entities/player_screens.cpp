#include "entities/player.h"

// The player's own screens (help, photo, album, map), sleep, the body and its costumes, fireworks and
// star wishes. The frame and physics step already call into them at their places; the screens fill
// these in.

namespace godot {

void Player::build_photo_overlays() {}

void Player::build_photo_camera_attributes() {}

void Player::build_album() {}

void Player::build_help() {}

void Player::build_map() {}

void Player::build_sleep_overlay() {}

void Player::rebuild_body() {}

void Player::build_wish_effect() {}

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

void Player::set_photo_mode(bool) {}

void Player::save_screenshot() {}

void Player::apply_photo_filter() {}

bool Player::try_star_wish() {
	return false;
}

void Player::launch_firework() {}

void Player::update_firework_flashes(float) {}

void Player::set_costume(int p_costume) {
	costume = ((p_costume % 4) + 4) % 4;
}

void Player::_on_map_gui_input(const Ref<InputEvent> &) {}

void Player::_on_map_bg_gui_input(const Ref<InputEvent> &) {}

void Player::_on_map_mouse_exited() {}

void Player::_on_firework_burst(Node *, Node *, Node *, Node *, Node *, float) {}

void Player::_on_firework_cleanup(Node *, Node *, Node *) {}

} // namespace godot
