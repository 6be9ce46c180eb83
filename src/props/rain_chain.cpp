#include "props/rain_chain.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RainChain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_cup_count"), &RainChain::get_cup_count);
	ClassDB::bind_method(D_METHOD("get_bead_visible"), &RainChain::get_bead_visible);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &RainChain::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_frost_level"), &RainChain::get_frost_level);
	ClassDB::bind_method(D_METHOD("get_sway_amp"), &RainChain::get_sway_amp);
	ClassDB::bind_method(D_METHOD("get_active_ripples"), &RainChain::get_active_ripples);
	ClassDB::bind_method(D_METHOD("get_trickle_playing"), &RainChain::get_trickle_playing);
}

bool RainChain::get_trickle_playing() const {
	return trickle_player != nullptr && trickle_player->is_playing();
}

} // namespace godot
