/*
 * Holds raw sample bytes together with the settings needed to read them: format, channel layout,
 * mix rate and loop range. The bytes carry no description of themselves, so the same data gives
 * another length when the format, stereo flag or rate changes. AudioStream::get_length() reaches
 * that result through the _get_length override.
 */
#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class AudioStreamWAV : public AudioStream {
	GDCLASS(AudioStreamWAV, AudioStream)

public:
	enum Format {
		FORMAT_8_BITS,
		FORMAT_16_BITS,
		FORMAT_IMA_ADPCM,
		FORMAT_QOA,
	};
	enum LoopMode {
		LOOP_DISABLED,
		LOOP_FORWARD,
		LOOP_PINGPONG,
		LOOP_BACKWARD,
	};

private:
	Format _format = FORMAT_8_BITS;
	LoopMode _loop_mode = LOOP_DISABLED;
	bool _stereo = false;
	int32_t _loop_begin = 0;
	int32_t _loop_end = 0;
	// In frames per second. For example, 176400 bytes of 16-bit stereo data are 44100 frames of 4
	// bytes, which last 1 second at this default.
	int32_t _mix_rate = 44100;
	// 8 bits: signed samples; 16 bits: signed little-endian samples; stereo interleaved L R.
	PackedByteArray _data;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_data(const PackedByteArray &p_data);
	PackedByteArray get_data() const { return _data; }
	void set_format(Format p_format);
	Format get_format() const { return _format; }
	void set_loop_mode(LoopMode p_loop_mode);
	LoopMode get_loop_mode() const { return _loop_mode; }
	void set_loop_begin(int32_t p_loop_begin);
	int32_t get_loop_begin() const { return _loop_begin; }
	void set_loop_end(int32_t p_loop_end);
	int32_t get_loop_end() const { return _loop_end; }
	void set_mix_rate(int32_t p_mix_rate);
	int32_t get_mix_rate() const { return _mix_rate; }
	void set_stereo(bool p_stereo);
	bool is_stereo() const { return _stereo; }
	Error save_to_wav(const String &p_path);

	// Frames / mix rate.
	double _get_length() const override;
	// Unrelated to _stereo, which describes the channels in the data.
	bool _is_monophonic() const override { return false; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::AudioStreamWAV::Format);
VARIANT_ENUM_CAST(godot::AudioStreamWAV::LoopMode);
