#include "props/chicken_coop.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int ChickenCoop::get_chicken_count() const {
	return CHICKEN_COUNT;
}

bool ChickenCoop::get_egg_ready() const {
	return egg_ready;
}

int ChickenCoop::get_egg_count() const {
	return egg_count;
}

int ChickenCoop::get_scared_count() const {
	return scared_count;
}

void ChickenCoop::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_chicken_count"), &ChickenCoop::get_chicken_count);
	ClassDB::bind_method(D_METHOD("get_egg_ready"), &ChickenCoop::get_egg_ready);
	ClassDB::bind_method(D_METHOD("get_egg_count"), &ChickenCoop::get_egg_count);
	ClassDB::bind_method(D_METHOD("get_scared_count"), &ChickenCoop::get_scared_count);
}

} // namespace godot
