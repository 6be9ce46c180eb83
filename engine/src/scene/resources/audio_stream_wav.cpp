/*
 * Holds raw sample bytes with the settings needed to interpret them, works out their duration and
 * writes uncompressed ones to a WAV file. The setters store each value separately and do not
 * convert _data, so format, stereo and mix rate must describe the bytes already there. Both
 * _get_length and save_to_wav read that shared state at the time of the call, so the order of the
 * setters does not matter as long as all are set before then.
 */
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/paths.hpp"

#include <fstream>

namespace godot {

void AudioStreamWAV::set_data(const PackedByteArray &p_data) {
	_data = p_data;
}

void AudioStreamWAV::set_format(Format p_format) {
	_format = p_format;
}

void AudioStreamWAV::set_loop_mode(LoopMode p_loop_mode) {
	_loop_mode = p_loop_mode;
}

void AudioStreamWAV::set_loop_begin(int32_t p_loop_begin) {
	_loop_begin = p_loop_begin;
}

void AudioStreamWAV::set_loop_end(int32_t p_loop_end) {
	_loop_end = p_loop_end;
}

// Zero is refused because _get_length divides by the rate.
void AudioStreamWAV::set_mix_rate(int32_t p_mix_rate) {
	ERR_FAIL_COND(p_mix_rate == 0);
	_mix_rate = p_mix_rate;
}

void AudioStreamWAV::set_stereo(bool p_stereo) {
	_stereo = p_stereo;
}

// Turns bytes into samples over all channels, then into samples per channel, then into seconds.
// 176400 bytes of 16-bit stereo at 44100 Hz become 88200, then 44100, then 1.0.
double AudioStreamWAV::_get_length() const {
	int64_t samples = _data.size();
	switch (_format) {
		case FORMAT_8_BITS:
			break;
		case FORMAT_16_BITS:
			samples /= 2;
			break;
		case FORMAT_IMA_ADPCM:
			// IMA ADPCM packs a sample in four bits, so a byte holds two.
			samples *= 2;
			break;
		case FORMAT_QOA: {
			// The file header holds the frames per channel, the first frame header the channel count.
			samples = 0;
			// Byte 8, the channel count, is the last one read, hence nine bytes. Shorter data or
			// another signature leaves the length at 0.
			if (_data.size() >= 9) {
				const uint8_t *d = _data.ptr();
				if (d[0] == 'q' && d[1] == 'o' && d[2] == 'a' && d[3] == 'f') {
					// The count is stored with its highest byte first.
					const uint32_t frames = (uint32_t(d[4]) << 24) | (uint32_t(d[5]) << 16) | (uint32_t(d[6]) << 8) | uint32_t(d[7]);
					// Multiplied by the channels so that the halving for stereo below fits this
					// format too: 44100 frames in 2 channels become 88200, then 44100 again.
					samples = int64_t(frames) * d[8];
				}
			}
		} break;
	}
	if (_stereo) {
		samples /= 2;
	}
	return double(samples) / _mix_rate;
}

Error AudioStreamWAV::save_to_wav(const String &p_path) {
	// Refused before the file is opened, so an existing file is not emptied for nothing.
	if (_format == FORMAT_IMA_ADPCM || _format == FORMAT_QOA) {
		WARN_PRINT("Saving IMA_ADPCM and QOA samples is not supported yet");
		return ERR_UNAVAILABLE;
	}
	String path = p_path;
	// The comparison is case-sensitive: "a.WAV" is saved as "a.WAV.wav".
	if (!path.ends_with(".wav")) {
		path += ".wav";
	}
	std::ofstream file(standin::globalize_path(path), std::ios::binary | std::ios::trunc);
	ERR_FAIL_COND_V(!file, ERR_FILE_CANT_WRITE);

	const uint32_t channels = _stereo ? 2 : 1;
	const uint32_t bytes_per_sample = _format == FORMAT_8_BITS ? 1 : 2;
	const uint32_t data_size = uint32_t(_data.size());
	// Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
	auto put32 = [&](uint32_t p_value) {
		const char bytes[4] = { char(p_value & 0xFF), char((p_value >> 8) & 0xFF), char((p_value >> 16) & 0xFF), char((p_value >> 24) & 0xFF) };
		file.write(bytes, 4);
	};
	auto put16 = [&](uint32_t p_value) {
		const char bytes[2] = { char(p_value & 0xFF), char((p_value >> 8) & 0xFF) };
		file.write(bytes, 2);
	};
	file.write("RIFF", 4);
	// The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
	// 8 for the data chunk header make 36.
	put32(data_size + 36);
	file.write("WAVEfmt ", 8);
	// Size of the format chunk's body; the 1 that follows marks plain PCM.
	put32(16);
	put16(1);
	put16(channels);
	put32(uint32_t(_mix_rate));
	// Bytes per second: 16-bit stereo at 44100 Hz gives 44100 * 2 * 2 = 176400.
	put32(uint32_t(_mix_rate) * channels * bytes_per_sample);
	// Bytes for one sample in every channel.
	put16(channels * bytes_per_sample);
	put16(bytes_per_sample * 8);
	file.write("data", 4);
	put32(data_size);
	if (_format == FORMAT_8_BITS) {
		// WAV stores 8-bit samples unsigned.
		const PackedByteArray &data = _data;
		for (uint8_t sample : data) {
			// Shifts the signed range up by 128: -128 becomes 0, 0 becomes 128 and 127 becomes
			// 255.
			file.put(char(uint8_t(sample + 128)));
		}
	} else if (data_size > 0) {
		// 16-bit samples go out as the stored bytes, with no change of byte order.
		file.write(reinterpret_cast<const char *>(_data.ptr()), std::streamsize(data_size));
	}
	// Flushing first brings out errors that were still hidden in the buffer, such as a full disk,
	// so that the check sees them.
	file.flush();
	ERR_FAIL_COND_V(!file, ERR_FILE_CANT_WRITE);
	return OK;
}

// The cast needs an AudioStreamWAV source. The bytes are copied with the settings that describe
// them, so the duplicate reports the same length.
void AudioStreamWAV::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	AudioStream::_standin_copy_from(p_source, p_subresources);
	const AudioStreamWAV &source = static_cast<const AudioStreamWAV &>(p_source);
	_format = source._format;
	_loop_mode = source._loop_mode;
	_stereo = source._stereo;
	_loop_begin = source._loop_begin;
	_loop_end = source._loop_end;
	_mix_rate = source._mix_rate;
	_data = source._data;
}

void AudioStreamWAV::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_data", "data"), &AudioStreamWAV::set_data);
	ClassDB::bind_method(D_METHOD("get_data"), &AudioStreamWAV::get_data);
	ClassDB::bind_method(D_METHOD("set_format", "format"), &AudioStreamWAV::set_format);
	ClassDB::bind_method(D_METHOD("get_format"), &AudioStreamWAV::get_format);
	ClassDB::bind_method(D_METHOD("set_loop_mode", "loop_mode"), &AudioStreamWAV::set_loop_mode);
	ClassDB::bind_method(D_METHOD("get_loop_mode"), &AudioStreamWAV::get_loop_mode);
	ClassDB::bind_method(D_METHOD("set_loop_begin", "loop_begin"), &AudioStreamWAV::set_loop_begin);
	ClassDB::bind_method(D_METHOD("get_loop_begin"), &AudioStreamWAV::get_loop_begin);
	ClassDB::bind_method(D_METHOD("set_loop_end", "loop_end"), &AudioStreamWAV::set_loop_end);
	ClassDB::bind_method(D_METHOD("get_loop_end"), &AudioStreamWAV::get_loop_end);
	ClassDB::bind_method(D_METHOD("set_mix_rate", "mix_rate"), &AudioStreamWAV::set_mix_rate);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioStreamWAV::get_mix_rate);
	ClassDB::bind_method(D_METHOD("set_stereo", "stereo"), &AudioStreamWAV::set_stereo);
	ClassDB::bind_method(D_METHOD("is_stereo"), &AudioStreamWAV::is_stereo);
	ClassDB::bind_method(D_METHOD("save_to_wav", "path"), &AudioStreamWAV::save_to_wav);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_data", "get_data");
	// The hint numbers its names from 0, so their order must follow the Format constants; the same
	// goes for the loop mode hint below.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA ADPCM,Quite OK Audio"), "set_format", "get_format");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_mode", PROPERTY_HINT_ENUM, "Disabled,Forward,Ping-Pong,Backward"), "set_loop_mode", "get_loop_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_begin"), "set_loop_begin", "get_loop_begin");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_end"), "set_loop_end", "get_loop_end");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mix_rate"), "set_mix_rate", "get_mix_rate");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "stereo"), "set_stereo", "is_stereo");

	BIND_ENUM_CONSTANT(FORMAT_8_BITS);
	BIND_ENUM_CONSTANT(FORMAT_16_BITS);
	BIND_ENUM_CONSTANT(FORMAT_IMA_ADPCM);
	BIND_ENUM_CONSTANT(FORMAT_QOA);

	BIND_ENUM_CONSTANT(LOOP_DISABLED);
	BIND_ENUM_CONSTANT(LOOP_FORWARD);
	BIND_ENUM_CONSTANT(LOOP_PINGPONG);
	BIND_ENUM_CONSTANT(LOOP_BACKWARD);
}

} // namespace godot
