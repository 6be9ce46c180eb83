// expect: a stand-in type
#include <godot_cpp/classes/audio_stream_player.hpp>

double position_of(const godot::_StandinPlaybackClock &p_clock) {
	return p_clock.position;
}
