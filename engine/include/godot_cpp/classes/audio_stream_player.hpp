/*
 * A node that plays one audio stream without a place in space. Its settings are plain values,
 * while play, seek, stop and the node's notifications work on a shared kind of record,
 * _StandinPlaybackClock, that holds the playing state and the position. No sound comes out of it,
 * so the position and the flags are what a caller can follow.
 */
#pragma once

#include <godot_cpp/classes/_standin_playback_clock.hpp>
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/node.hpp>

namespace godot {

class AudioStream;

class AudioStreamPlayer : public Node {
	GDCLASS(AudioStreamPlayer, Node)

public:
	enum MixTarget {
		MIX_TARGET_STEREO,
		MIX_TARGET_SURROUND,
		MIX_TARGET_CENTER,
	};

private:
	Ref<AudioStream> _stream;
	float _volume_db = 0.0f;
	float _pitch_scale = 1.0f;
	bool _autoplay = false;
	// A bus name rather than an index; set_bus stores it without looking it up in AudioServer.
	StringName _bus = StringName("Master");
	int32_t _max_polyphony = 1;
	MixTarget _mix_target = MIX_TARGET_STEREO;
	// Pausing and playing are separate flags: set_stream_paused leaves playing alone, so
	// is_playing() stays true for a player that is paused while playing.
	_StandinPlaybackClock _clock;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Out of line, so that the header only names what the generated one names.
	AudioStreamPlayer();
	~AudioStreamPlayer() override;

	void set_stream(const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream() const;
	void set_volume_db(double p_volume_db) { _volume_db = p_volume_db; }
	double get_volume_db() const { return _volume_db; }
	void set_pitch_scale(double p_pitch_scale);
	double get_pitch_scale() const { return _pitch_scale; }
	void set_autoplay(bool p_enable) { _autoplay = p_enable; }
	bool is_autoplay_enabled() const { return _autoplay; }
	void set_bus(const StringName &p_bus) { _bus = p_bus; }
	StringName get_bus() const { return _bus; }
	void set_max_polyphony(int32_t p_max) { _max_polyphony = p_max; }
	int32_t get_max_polyphony() const { return _max_polyphony; }
	void set_mix_target(MixTarget p_target) { _mix_target = p_target; }
	MixTarget get_mix_target() const { return _mix_target; }
	void set_stream_paused(bool p_pause) { _clock.stream_paused = p_pause; }
	bool get_stream_paused() const { return _clock.stream_paused; }
	void play(double p_from_position = 0.0f);
	void seek(double p_to_position);
	void stop();
	bool is_playing() const { return _clock.playing; }
	double get_playback_position();

	STANDIN_INTERNAL()
	void set_playing(bool p_enable);
};

} // namespace godot

VARIANT_ENUM_CAST(godot::AudioStreamPlayer::MixTarget);
