/*
 * The positional counterpart of AudioStreamPlayer: a Node3D that holds a stream, the settings for
 * distance, direction and Doppler, and a playback clock. The spatial setters only store their
 * value, and nothing in them reacts to the node's position. Playback runs through play, seek and
 * stop, which share the _StandinPlaybackClock with the notification handler and the paused flag.
 */
#pragma once

#include <godot_cpp/classes/_standin_playback_clock.hpp>
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class AudioStream;

class AudioStreamPlayer3D : public Node3D {
	GDCLASS(AudioStreamPlayer3D, Node3D)

public:
	// The values count up from 0 in the order written and cross into Variant as integers, so
	// inserting an entry in the middle would change the meaning of numbers already stored
	// elsewhere.
	enum AttenuationModel {
		ATTENUATION_INVERSE_DISTANCE,
		ATTENUATION_INVERSE_SQUARE_DISTANCE,
		ATTENUATION_LOGARITHMIC,
		ATTENUATION_DISABLED,
	};
	enum DopplerTracking {
		DOPPLER_TRACKING_DISABLED,
		DOPPLER_TRACKING_IDLE_STEP,
		DOPPLER_TRACKING_PHYSICS_STEP,
	};

private:
	Ref<AudioStream> _stream;
	// The numeric settings are kept as float although the accessors take and return double, so a
	// value such as 0.1 comes back slightly changed and should be compared with a tolerance.
	float _volume_db = 0.0f;
	float _unit_size = 10.0f;
	float _max_db = 3.0f;
	float _pitch_scale = 1.0f;
	bool _autoplay = false;
	float _max_distance = 0.0f;
	StringName _bus = StringName("Master");
	int32_t _max_polyphony = 1;
	AttenuationModel _attenuation_model = ATTENUATION_INVERSE_DISTANCE;
	float _panning_strength = 1.0f;
	// The switch and the angle are independent: setting _emission_angle does not turn the feature
	// on, and turning it off keeps the angle for later.
	bool _emission_angle_enabled = false;
	// In degrees, not radians.
	float _emission_angle = 45.0f;
	float _attenuation_filter_cutoff_hz = 5000.0f;
	float _attenuation_filter_db = -24.0f;
	DopplerTracking _doppler_tracking = DOPPLER_TRACKING_DISABLED;
	// Only the stream_paused flag is written by set_stream_paused, so is_playing() goes on
	// reporting true for a paused player that was not stopped.
	_StandinPlaybackClock _clock;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Out of line, so that the header only names what the generated one names.
	AudioStreamPlayer3D();
	~AudioStreamPlayer3D() override;

	// The stream is shared by reference, so two players given the same AudioStream hold the same
	// resource, each with its own clock.
	void set_stream(const Ref<AudioStream> &p_stream);
	Ref<AudioStream> get_stream() const;
	void set_volume_db(double p_volume_db) { _volume_db = p_volume_db; }
	double get_volume_db() const { return _volume_db; }
	void set_unit_size(double p_unit_size) { _unit_size = p_unit_size; }
	double get_unit_size() const { return _unit_size; }
	void set_max_db(double p_max_db) { _max_db = p_max_db; }
	double get_max_db() const { return _max_db; }
	void set_pitch_scale(double p_pitch_scale);
	double get_pitch_scale() const { return _pitch_scale; }
	void set_autoplay(bool p_enable) { _autoplay = p_enable; }
	bool is_autoplay_enabled() const { return _autoplay; }
	void set_max_distance(double p_meters) { _max_distance = p_meters; }
	double get_max_distance() const { return _max_distance; }
	void set_bus(const StringName &p_bus) { _bus = p_bus; }
	StringName get_bus() const { return _bus; }
	void set_max_polyphony(int32_t p_max) { _max_polyphony = p_max; }
	int32_t get_max_polyphony() const { return _max_polyphony; }
	void set_attenuation_model(AttenuationModel p_model) { _attenuation_model = p_model; }
	AttenuationModel get_attenuation_model() const { return _attenuation_model; }
	void set_panning_strength(double p_strength) { _panning_strength = p_strength; }
	double get_panning_strength() const { return _panning_strength; }
	void set_emission_angle_enabled(bool p_enabled) { _emission_angle_enabled = p_enabled; }
	bool is_emission_angle_enabled() const { return _emission_angle_enabled; }
	void set_emission_angle(double p_degrees) { _emission_angle = p_degrees; }
	double get_emission_angle() const { return _emission_angle; }
	void set_attenuation_filter_cutoff_hz(double p_hz) { _attenuation_filter_cutoff_hz = p_hz; }
	double get_attenuation_filter_cutoff_hz() const { return _attenuation_filter_cutoff_hz; }
	void set_attenuation_filter_db(double p_db) { _attenuation_filter_db = p_db; }
	double get_attenuation_filter_db() const { return _attenuation_filter_db; }
	void set_doppler_tracking(DopplerTracking p_mode) { _doppler_tracking = p_mode; }
	DopplerTracking get_doppler_tracking() const { return _doppler_tracking; }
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

// Both enums are nested in the class, so these lines must come after its definition and use the
// full name from the global scope.
VARIANT_ENUM_CAST(godot::AudioStreamPlayer3D::AttenuationModel);
VARIANT_ENUM_CAST(godot::AudioStreamPlayer3D::DopplerTracking);
