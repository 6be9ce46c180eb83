#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

namespace godot {

class AudioStreamMP3 : public AudioStream {
	GDCLASS(AudioStreamMP3, AudioStream)

	PackedByteArray _data;
	bool _loop = false;
	double _loop_offset = 0.0;
	double _bpm = 0.0;
	int32_t _beat_count = 0;
	int32_t _bar_beats = 4;
	// Read from the MPEG frame headers when the data is set; nothing is decoded.
	double _length = 0.0;
	int32_t _sample_rate = 0;
	int32_t _channels = 0;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Data with no MPEG audio frame is refused (error, nothing stored), as by the engine's decoder.
	void set_data(const PackedByteArray &p_data);
	PackedByteArray get_data() const { return _data; }
	void set_loop(bool p_enable);
	bool has_loop() const { return _loop; }
	void set_loop_offset(double p_seconds);
	double get_loop_offset() const { return _loop_offset; }
	void set_bpm(double p_bpm);
	double get_bpm() const { return _bpm; }
	void set_beat_count(int32_t p_count);
	int32_t get_beat_count() const { return _beat_count; }
	void set_bar_beats(int32_t p_count);
	int32_t get_bar_beats() const { return _bar_beats; }

	double _get_length() const override { return _length; }
	bool _is_monophonic() const override { return false; }
	double _get_bpm() const override { return _bpm; }
	int32_t _get_beat_count() const override { return _beat_count; }
};

} // namespace godot
