/*
 * Gives Player binding and input hooks that do nothing.
 */
#include "entities/player.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Player::_bind_methods() {}

void Player::_input(const Ref<InputEvent> &) {}

} // namespace godot
