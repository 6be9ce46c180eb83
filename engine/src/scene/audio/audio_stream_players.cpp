/*
 * Models playback for AudioStreamPlayer and AudioStreamPlayer3D as a clock that moves with frame
 * time. One macro generates the shared methods for both classes, and another registers them.
 * play() starts the clock and turns on internal processing; each internal process notification
 * then passes the clock to advance_clock, which wraps looping streams and reports when a one-shot
 * stream ends, so the node can emit "finished". Stopping, swapping the stream or leaving the tree
 * resets the clock without that signal. A node must be in the tree before play() is called.
 */
#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>

#include "core/engine_state.hpp"

namespace godot {

namespace {

// Decides whether reaching the end wraps or finishes. Only WAV and MP3 streams are asked about
// looping; any other stream type, and a null reference, counts as one-shot because both casts
// yield null.
bool stream_loops(const Ref<AudioStream> &p_stream) {
	if (const AudioStreamWAV *wav = Object::cast_to<AudioStreamWAV>(p_stream.ptr())) {
		// A loop mode alone isn't enough: the loop region must have a positive length. With begin
		// and end both 0, a WAV plays once even when a loop mode is selected.
		return wav->get_loop_mode() != AudioStreamWAV::LOOP_DISABLED && wav->get_loop_end() > wav->get_loop_begin();
	}
	if (const AudioStreamMP3 *mp3 = Object::cast_to<AudioStreamMP3>(p_stream.ptr())) {
		return mp3->has_loop();
	}
	return false;
}

// Advances a player's clock by one frame; true when a one-shot stream just ended.
bool advance_clock(_StandinPlaybackClock &r_clock, const Ref<AudioStream> &p_stream, double p_delta, float p_pitch) {
	// Internal processing also runs while nothing plays, so idle players leave here. A paused
	// player keeps its playing flag and position, which lets it continue from the same spot once
	// the pause is lifted.
	if (!r_clock.playing || r_clock.stream_paused || p_stream.is_null()) {
		return false;
	}
	// Pitch scales speed as well as tone, so stream time passes faster or slower than real time: a
	// 0.02 s frame at pitch 1.5 advances the position by 0.03 s.
	r_clock.position += p_delta * double(p_pitch);
	double length = p_stream->get_length();
	// A length of zero or less gives no end to compare with. The position has already advanced and
	// keeps growing, and such a stream plays until stopped, without a "finished" signal.
	if (length <= 0.0) {
		return false;
	}
	if (stream_loops(p_stream)) {
		// Subtracting the length keeps the overshoot, so timing doesn't drift at each wrap: at
		// length 2.0, position 2.1 becomes 0.1. The loop covers frames longer than the stream: at
		// length 0.5, position 1.2 goes to 0.7 and then 0.2. Wrapping uses the full length, not
		// the WAV loop points.
		while (r_clock.position >= length) {
			r_clock.position -= length;
		}
		return false;
	}
	// The clock is reset before the caller emits "finished", so a handler sees a stopped player
	// and may call play() again without its new state being overwritten. Because playing is now
	// false, the next frame returns early and the end is reported once.
	if (r_clock.position >= length) {
		r_clock.playing = false;
		r_clock.position = 0.0;
		return true;
	}
	return false;
}

} // namespace

// Generates the playback methods; the class must supply _stream, _clock, _pitch_scale and
// _autoplay. set_stream() stops first so an old position never carries over to a new stream. The
// negated pitch test rejects NaN along with zero and negatives. play() without a stream does
// nothing, and seek() is ignored unless playing. stop() leaves the pause flag alone, so a paused
// player that is played again waits at its start position. Entering the tree triggers autoplay
// outside the editor only; leaving it stops playback, so re-entry doesn't resume.
#define STANDIN_PLAYER_COMMON(m_class)                                                                          \
	void m_class::set_stream(const Ref<AudioStream> &p_stream) {                                                \
		stop();                                                                                                 \
		_stream = p_stream;                                                                                     \
	}                                                                                                           \
	void m_class::set_pitch_scale(double p_pitch_scale) {                                                       \
		ERR_FAIL_COND(!(p_pitch_scale > 0.0f));                                                                 \
		_pitch_scale = p_pitch_scale;                                                                           \
	}                                                                                                           \
	void m_class::play(double p_from_position) {                                                                \
		ERR_FAIL_COND_MSG(!is_inside_tree(), "Playback can only happen when a node is inside the scene tree."); \
		if (_stream.is_null()) {                                                                                \
			return;                                                                                             \
		}                                                                                                       \
		_clock.playing = true;                                                                                  \
		_clock.position = float(p_from_position);                                                               \
		set_process_internal(true);                                                                             \
	}                                                                                                           \
	void m_class::seek(double p_to_position) {                                                                  \
		if (_clock.playing) {                                                                                   \
			_clock.position = float(p_to_position);                                                             \
		}                                                                                                       \
	}                                                                                                           \
	void m_class::stop() {                                                                                      \
		_clock.playing = false;                                                                                 \
		_clock.position = 0.0;                                                                                  \
	}                                                                                                           \
	double m_class::get_playback_position() {                                                                   \
		return _clock.playing ? float(_clock.position) : 0.0f;                                                  \
	}                                                                                                           \
	void m_class::set_playing(bool p_enable) {                                                                  \
		if (p_enable) {                                                                                         \
			play();                                                                                             \
		} else {                                                                                                \
			stop();                                                                                             \
		}                                                                                                       \
	}                                                                                                           \
	void m_class::_notification(int p_what) {                                                                   \
		switch (p_what) {                                                                                       \
			case NOTIFICATION_ENTER_TREE: {                                                                     \
				if (_autoplay && !standin::editor_hint()) {                                                     \
					play();                                                                                     \
				}                                                                                               \
				set_process_internal(true);                                                                     \
			} break;                                                                                            \
			case NOTIFICATION_INTERNAL_PROCESS: {                                                               \
				if (advance_clock(_clock, _stream, get_process_delta_time(), _pitch_scale)) {                   \
					emit_signal("finished");                                                                    \
				}                                                                                               \
			} break;                                                                                            \
			case NOTIFICATION_EXIT_TREE: {                                                                      \
				stop();                                                                                         \
			} break;                                                                                            \
			default:                                                                                            \
				break;                                                                                          \
		}                                                                                                       \
	}

// Both expansions share the file-local advance_clock, so a change to timing there affects the two
// classes alike. The macro body ends without a semicolon because it expands to complete function
// definitions.
STANDIN_PLAYER_COMMON(AudioStreamPlayer)
STANDIN_PLAYER_COMMON(AudioStreamPlayer3D)

#define STANDIN_BIND_PLAYER_COMMON(m_class)                                                               \
	ClassDB::bind_method(D_METHOD("set_stream", "stream"), &m_class::set_stream);                         \
	ClassDB::bind_method(D_METHOD("get_stream"), &m_class::get_stream);                                   \
	ClassDB::bind_method(D_METHOD("set_volume_db", "volume_db"), &m_class::set_volume_db);                \
	ClassDB::bind_method(D_METHOD("get_volume_db"), &m_class::get_volume_db);                             \
	ClassDB::bind_method(D_METHOD("set_pitch_scale", "pitch_scale"), &m_class::set_pitch_scale);          \
	ClassDB::bind_method(D_METHOD("get_pitch_scale"), &m_class::get_pitch_scale);                         \
	ClassDB::bind_method(D_METHOD("set_autoplay", "enable"), &m_class::set_autoplay);                     \
	ClassDB::bind_method(D_METHOD("is_autoplay_enabled"), &m_class::is_autoplay_enabled);                 \
	ClassDB::bind_method(D_METHOD("set_bus", "bus"), &m_class::set_bus);                                  \
	ClassDB::bind_method(D_METHOD("get_bus"), &m_class::get_bus);                                         \
	ClassDB::bind_method(D_METHOD("set_max_polyphony", "max_polyphony"), &m_class::set_max_polyphony);    \
	ClassDB::bind_method(D_METHOD("get_max_polyphony"), &m_class::get_max_polyphony);                     \
	ClassDB::bind_method(D_METHOD("set_stream_paused", "pause"), &m_class::set_stream_paused);            \
	ClassDB::bind_method(D_METHOD("get_stream_paused"), &m_class::get_stream_paused);                     \
	ClassDB::bind_method(D_METHOD("play", "from_position"), &m_class::play, DEFVAL(0.0f));                \
	ClassDB::bind_method(D_METHOD("seek", "to_position"), &m_class::seek);                                \
	ClassDB::bind_method(D_METHOD("stop"), &m_class::stop);                                               \
	ClassDB::bind_method(D_METHOD("is_playing"), &m_class::is_playing);                                   \
	ClassDB::bind_method(D_METHOD("get_playback_position"), &m_class::get_playback_position);             \
	ClassDB::bind_method(D_METHOD("set_playing", "enable"), &m_class::set_playing);                       \
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "stream"), "set_stream", "get_stream");                    \
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "volume_db"), "set_volume_db", "get_volume_db");            \
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pitch_scale"), "set_pitch_scale", "get_pitch_scale");      \
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "playing"), "set_playing", "is_playing");                    \
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "autoplay"), "set_autoplay", "is_autoplay_enabled");         \
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "stream_paused"), "set_stream_paused", "get_stream_paused"); \
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_polyphony"), "set_max_polyphony", "get_max_polyphony");  \
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "bus"), "set_bus", "get_bus");                        \
	ADD_SIGNAL(MethodInfo("finished"));

void AudioStreamPlayer::_bind_methods() {
	// Registers the shared methods, properties and the "finished" signal for this class. DEFVAL
	// gives scripts a start position of 0 when they call play() without an argument. The "playing"
	// property goes through set_playing, so assigning true starts from the beginning and assigning
	// false stops.
	STANDIN_BIND_PLAYER_COMMON(AudioStreamPlayer)
	ClassDB::bind_method(D_METHOD("set_mix_target", "mix_target"), &AudioStreamPlayer::set_mix_target);
	ClassDB::bind_method(D_METHOD("get_mix_target"), &AudioStreamPlayer::get_mix_target);
	// The mix target belongs to the non-positional player alone, which is why it is bound here and
	// not in the shared macro.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mix_target"), "set_mix_target", "get_mix_target");
}

// Adds the positional settings to the shared interface. None of them is read by advance_clock, so
// distance, attenuation and panning have no influence on the playback position or on when
// "finished" fires.
void AudioStreamPlayer3D::_bind_methods() {
	STANDIN_BIND_PLAYER_COMMON(AudioStreamPlayer3D)
	ClassDB::bind_method(D_METHOD("set_unit_size", "unit_size"), &AudioStreamPlayer3D::set_unit_size);
	ClassDB::bind_method(D_METHOD("get_unit_size"), &AudioStreamPlayer3D::get_unit_size);
	ClassDB::bind_method(D_METHOD("set_max_db", "max_db"), &AudioStreamPlayer3D::set_max_db);
	ClassDB::bind_method(D_METHOD("get_max_db"), &AudioStreamPlayer3D::get_max_db);
	ClassDB::bind_method(D_METHOD("set_max_distance", "meters"), &AudioStreamPlayer3D::set_max_distance);
	ClassDB::bind_method(D_METHOD("get_max_distance"), &AudioStreamPlayer3D::get_max_distance);
	ClassDB::bind_method(D_METHOD("set_attenuation_model", "model"), &AudioStreamPlayer3D::set_attenuation_model);
	ClassDB::bind_method(D_METHOD("get_attenuation_model"), &AudioStreamPlayer3D::get_attenuation_model);
	ClassDB::bind_method(D_METHOD("set_panning_strength", "panning_strength"), &AudioStreamPlayer3D::set_panning_strength);
	ClassDB::bind_method(D_METHOD("get_panning_strength"), &AudioStreamPlayer3D::get_panning_strength);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "unit_size"), "set_unit_size", "get_unit_size");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "max_db"), "set_max_db", "get_max_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "max_distance"), "set_max_distance", "get_max_distance");
	// The attenuation model is exposed as an integer property, although its accessors are bound
	// with the types declared in the class.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "attenuation_model"), "set_attenuation_model", "get_attenuation_model");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "panning_strength"), "set_panning_strength", "get_panning_strength");
}

AudioStreamPlayer::AudioStreamPlayer() = default;

AudioStreamPlayer::~AudioStreamPlayer() = default;

// Hands out the shared reference, not a copy. advance_clock reads length and loop settings anew on
// each playing frame, so changing them on the returned stream takes effect during playback.
Ref<AudioStream> AudioStreamPlayer::get_stream() const {
	return _stream;
}

AudioStreamPlayer3D::AudioStreamPlayer3D() = default;

AudioStreamPlayer3D::~AudioStreamPlayer3D() = default;

// Written out for each class because the common macro defines set_stream() but not its getter.
Ref<AudioStream> AudioStreamPlayer3D::get_stream() const {
	return _stream;
}

} // namespace godot
