#include "props/camp_cat.h"

#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

float CampCat::get_pet_time() const {
	return pet_time;
}

bool CampCat::get_hearts_emitting() const {
	return hearts && hearts->is_emitting();
}

bool CampCat::get_is_curled() const {
	return curl_mix > 0.5f;
}

float CampCat::get_curl_mix() const {
	return curl_mix;
}

bool CampCat::get_sitting_beside() const {
	return sitting_beside;
}

bool CampCat::get_purr_ready() const {
	return purr_stream.is_valid();
}

bool CampCat::get_purr_playing() const {
	return purr_playing;
}

bool CampCat::get_at_shelter() const {
	// Outside a tree the cat has no global position to compare.
	return is_inside_tree() && shelter_pos.distance_to(get_global_position()) < SHELTER_RADIUS;
}

void CampCat::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_pet_time"), &CampCat::get_pet_time);
	ClassDB::bind_method(D_METHOD("get_hearts_emitting"), &CampCat::get_hearts_emitting);
	ClassDB::bind_method(D_METHOD("get_is_curled"), &CampCat::get_is_curled);
	ClassDB::bind_method(D_METHOD("get_curl_mix"), &CampCat::get_curl_mix);
	ClassDB::bind_method(D_METHOD("get_sitting_beside"), &CampCat::get_sitting_beside);
	ClassDB::bind_method(D_METHOD("get_purr_ready"), &CampCat::get_purr_ready);
	ClassDB::bind_method(D_METHOD("get_purr_playing"), &CampCat::get_purr_playing);
	ClassDB::bind_method(D_METHOD("get_at_shelter"), &CampCat::get_at_shelter);
}

} // namespace godot
