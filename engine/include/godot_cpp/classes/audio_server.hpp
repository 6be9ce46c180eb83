/*
 * Keeps a list of audio buses, each with its level, flags, send target and chain of effects, and
 * reports them back through accessors. Callers address a bus by index, and an effect by bus index
 * plus its place in the chain; get_bus_index leads from a name to an index. The object is reached
 * through get_singleton, and _standin_reset puts the shared bus list back to its starting state.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <vector>

namespace godot {

class AudioEffect;

// The mixer's buses as data: nothing is mixed, so volumes, mute flags and effect chains are what there is
// to observe.
class AudioServer : public Object {
	GDCLASS(AudioServer, Object)

public:
	enum SpeakerMode {
		SPEAKER_MODE_STEREO = 0,
		SPEAKER_SURROUND_31 = 1,
		SPEAKER_SURROUND_51 = 2,
		SPEAKER_SURROUND_71 = 3,
	};

private:
	// The enabled flag sits in the slot and not in the effect, so one AudioEffect resource can be
	// on in one chain and off in another.
	struct Effect {
		Ref<AudioEffect> effect;
		bool enabled = true;
	};
	struct Bus {
		String name;
		float volume_db = 0.0f;
		bool solo = false;
		bool mute = false;
		bool bypass = false;
		// Held as a name, while the methods take bus indices.
		StringName send;
		std::vector<Effect> effects;
	};
	// The order is significant: adding, removing or moving a bus can shift the others, so an index
	// kept by a caller may then mean a different bus.
	std::vector<Bus> _buses;
	float _playback_speed_scale = 1.0f;

	bool _name_taken(const String &p_name, int p_before) const;
	String _free_name(const String &p_base, int p_before) const;

protected:
	static void _bind_methods();

public:
	static AudioServer *get_singleton();

	AudioServer();
	// Out of line, so that the header only names what the generated one names.
	~AudioServer() override;

	void set_bus_count(int32_t p_amount);
	int32_t get_bus_count() const;
	void remove_bus(int32_t p_index);
	void add_bus(int32_t p_at_position = -1);
	void move_bus(int32_t p_index, int32_t p_to_index);
	void set_bus_name(int32_t p_bus_idx, const String &p_name);
	String get_bus_name(int32_t p_bus_idx) const;
	int32_t get_bus_index(const StringName &p_bus_name) const;
	int32_t get_bus_channels(int32_t p_bus_idx) const;
	void set_bus_volume_db(int32_t p_bus_idx, double p_volume_db);
	double get_bus_volume_db(int32_t p_bus_idx) const;
	void set_bus_send(int32_t p_bus_idx, const StringName &p_send);
	StringName get_bus_send(int32_t p_bus_idx) const;
	void set_bus_solo(int32_t p_bus_idx, bool p_enable);
	bool is_bus_solo(int32_t p_bus_idx) const;
	void set_bus_mute(int32_t p_bus_idx, bool p_enable);
	bool is_bus_mute(int32_t p_bus_idx) const;
	void set_bus_bypass_effects(int32_t p_bus_idx, bool p_enable);
	bool is_bus_bypassing_effects(int32_t p_bus_idx) const;
	void add_bus_effect(int32_t p_bus_idx, const Ref<AudioEffect> &p_effect, int32_t p_at_position = -1);
	void remove_bus_effect(int32_t p_bus_idx, int32_t p_effect_idx);
	int32_t get_bus_effect_count(int32_t p_bus_idx);
	Ref<AudioEffect> get_bus_effect(int32_t p_bus_idx, int32_t p_effect_idx);
	void swap_bus_effects(int32_t p_bus_idx, int32_t p_effect_idx, int32_t p_by_effect_idx);
	void set_bus_effect_enabled(int32_t p_bus_idx, int32_t p_effect_idx, bool p_enabled);
	bool is_bus_effect_enabled(int32_t p_bus_idx, int32_t p_effect_idx) const;
	double get_bus_peak_volume_left_db(int32_t p_bus_idx, int32_t p_channel) const;
	double get_bus_peak_volume_right_db(int32_t p_bus_idx, int32_t p_channel) const;
	void set_playback_speed_scale(double p_scale);
	double get_playback_speed_scale() const;
	void lock();
	void unlock();
	SpeakerMode get_speaker_mode() const;
	double get_mix_rate() const;
	double get_time_to_next_mix() const;
	double get_time_since_last_mix() const;
	double get_output_latency() const;

	STANDIN_INTERNAL()
	// Back to the engine's start: the one "Master" bus at 0 dB, unmuted, without effects.
	void _standin_reset();
};

} // namespace godot

// Has to follow the class and stand outside the namespace; it lets the enum travel through Variant
// in bound methods.
VARIANT_ENUM_CAST(godot::AudioServer::SpeakerMode);
