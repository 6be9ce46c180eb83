/*
 * Accepts MP3 bytes and finds their sample rate, channel count and length by walking the frame
 * headers, without decoding any audio. set_data runs scan_mpeg_frames, which uses
 * parse_frame_header to recognise and measure each frame and is_info_frame to leave out a leading
 * tag frame. The results are kept beside the data and change together with it. Looping and tempo
 * settings are independent values with their own setters.
 */
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cstring>

namespace godot {

namespace {

// What one frame header says. parse_frame_header may leave it partly filled when it returns false,
// so use it after success alone.
struct FrameHeader {
	// Bytes from this header to the next, the header included.
	int64_t length = 0;
	// Samples per channel, so stereo does not double it.
	int32_t samples = 0;
	int32_t sample_rate = 0;
	int32_t channels = 0;
	// Size of the layer III side information; 0 marks the other layers, which is_info_frame relies
	// on.
	int32_t side_info = 0;
	bool crc = false;
};

// An MPEG audio frame header at p_at (with four bytes available); false for anything that is not one,
// including the reserved and "free" bit rates.
bool parse_frame_header(const uint8_t *p_at, FrameHeader &r_header) {
	// A frame starts with eleven set bits: the whole first byte and the top three bits of the
	// second.
	if (p_at[0] != 0xFF || (p_at[1] & 0xE0) != 0xE0) {
		return false;
	}
	const int version_bits = (p_at[1] >> 3) & 3; // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1.
	const int layer_bits = (p_at[1] >> 1) & 3; // 1: layer III, 2: layer II, 3: layer I.
	const int bitrate_index = (p_at[2] >> 4) & 0xF;
	const int rate_index = (p_at[2] >> 2) & 3;
	// These values must go before the table lookups: bit rate index 15 and sample rate index 3
	// would read past the end of a row.
	if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) {
		return false;
	}
	// In kbit/s, by version (MPEG 1, then the others), layer and index. Column 0 is a filler, as
	// index 0 was refused above.
	static const int BITRATES[2][3][15] = {
		{
				{ 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
				{ 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
				{ 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
		},
		{
				{ 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
				{ 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
				{ 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
		},
	};
	// In Hz; the rows are MPEG 1, MPEG 2 and MPEG 2.5.
	static const int RATES[3][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };
	const bool mpeg1 = version_bits == 3;
	const int layer = 4 - layer_bits; // 1, 2 or 3.
	const int bitrate = BITRATES[mpeg1 ? 0 : 1][layer - 1][bitrate_index] * 1000;
	const int sample_rate = RATES[version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2)][rate_index];
	const int padding = (p_at[2] >> 1) & 1;
	const bool mono = ((p_at[3] >> 6) & 3) == 3;

	if (layer == 1) {
		r_header.samples = 384;
		r_header.length = (int64_t(12) * bitrate / sample_rate + padding) * 4;
	} else if (layer == 2 || mpeg1) {
		r_header.samples = 1152;
		// At 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100 = 417 after rounding down, or
		// 418 with the padding byte.
		r_header.length = int64_t(144) * bitrate / sample_rate + padding;
	} else {
		r_header.samples = 576;
		r_header.length = int64_t(72) * bitrate / sample_rate + padding;
	}
	r_header.sample_rate = sample_rate;
	r_header.channels = mono ? 1 : 2;
	// The bit is inverted: 0 means a two-byte checksum follows the header.
	r_header.crc = (p_at[1] & 1) == 0;
	r_header.side_info = layer != 3 ? 0 : (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
	// A length of at least the header size guarantees that the walk moves forward.
	return r_header.length >= 4;
}

// A layer III frame that holds the encoder's Xing or Info tag carries no audio of its own.
bool is_info_frame(const uint8_t *p_frame, const FrameHeader &p_header) {
	if (p_header.side_info == 0) {
		return false;
	}
	// The tag sits after the header, checksum and side information: for MPEG 1 stereo without a
	// checksum, at 4 + 32 = 36.
	const int64_t at = 4 + (p_header.crc ? 2 : 0) + p_header.side_info;
	if (at + 4 > p_header.length) {
		return false;
	}
	return std::memcmp(p_frame + at, "Xing", 4) == 0 || std::memcmp(p_frame + at, "Info", 4) == 0;
}

// Totals for a buffer; frames stays 0 when no audio frame was found.
struct StreamInfo {
	int64_t samples = 0;
	int32_t sample_rate = 0;
	int32_t channels = 0;
	int64_t frames = 0;
};

// Walks the frames of the whole buffer; bytes that are no frame (tags, junk) are skipped, and a frame
// that does not fit in the buffer ends the walk. Every read stays inside the buffer.
StreamInfo scan_mpeg_frames(const uint8_t *p_data, int64_t p_size) {
	StreamInfo info;
	int64_t pos = 0;
	// An ID3v2 tag at the start: ten header bytes, a size in 7-bit groups, and an optional footer.
	if (p_size >= 10 && std::memcmp(p_data, "ID3", 3) == 0) {
		// Each size byte carries seven bits, so 0, 0, 2, 1 means 2 * 128 + 1 = 257, and the walk
		// starts at 267 without a footer.
		const int64_t tag_size = (int64_t(p_data[6] & 0x7F) << 21) | (int64_t(p_data[7] & 0x7F) << 14) | (int64_t(p_data[8] & 0x7F) << 7) | int64_t(p_data[9] & 0x7F);
		pos = 10 + tag_size + ((p_data[5] & 0x10) ? 10 : 0);
	}
	bool first = true;
	while (pos + 4 <= p_size) {
		FrameHeader header;
		if (!parse_frame_header(p_data + pos, header)) {
			// Moves a single byte, so the next header is found at whatever offset it starts.
			pos++;
			continue;
		}
		if (header.length > p_size - pos) {
			break;
		}
		// Repeats until a frame is counted, so the values come from the first real audio frame and
		// not from a tag frame.
		if (info.frames == 0) {
			info.sample_rate = header.sample_rate;
			info.channels = header.channels;
		}
		const bool skip = first && is_info_frame(p_data + pos, header);
		first = false;
		// Frames at another rate are left out of the sum, because the length is found by dividing
		// by one rate.
		if (!skip && header.sample_rate == info.sample_rate) {
			info.samples += header.samples;
			info.frames++;
		}
		pos += header.length;
	}
	return info;
}

} // namespace

// Scans before storing, so bad data leaves the old stream intact. 100 frames of 1152 samples at
// 44100 Hz give 115200 / 44100, about 2.61 seconds.
void AudioStreamMP3::set_data(const PackedByteArray &p_data) {
	const StreamInfo info = scan_mpeg_frames(p_data.ptr(), p_data.size());
	ERR_FAIL_COND_MSG(info.frames == 0 || info.sample_rate == 0, "Failed to decode mp3 file. Make sure it is a valid mp3 audio file.");
	_data = p_data;
	_sample_rate = info.sample_rate;
	_channels = info.channels;
	_length = double(info.samples) / double(info.sample_rate);
}

void AudioStreamMP3::set_loop(bool p_enable) {
	_loop = p_enable;
}

void AudioStreamMP3::set_loop_offset(double p_seconds) {
	_loop_offset = p_seconds;
}

void AudioStreamMP3::set_bpm(double p_bpm) {
	ERR_FAIL_COND(p_bpm < 0);
	_bpm = p_bpm;
	emit_changed();
}

void AudioStreamMP3::set_beat_count(int32_t p_count) {
	ERR_FAIL_COND(p_count < 0);
	_beat_count = p_count;
	emit_changed();
}

// A bar needs at least two beats, the same minimum as the property's range hint.
void AudioStreamMP3::set_bar_beats(int32_t p_count) {
	ERR_FAIL_COND(p_count < 2);
	_bar_beats = p_count;
	emit_changed();
}

// The measured values are copied with the data, so a duplicate needs no new scan.
void AudioStreamMP3::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	AudioStream::_standin_copy_from(p_source, p_subresources);
	const AudioStreamMP3 &source = static_cast<const AudioStreamMP3 &>(p_source);
	_data = source._data;
	_loop = source._loop;
	_loop_offset = source._loop_offset;
	_bpm = source._bpm;
	_beat_count = source._beat_count;
	_bar_beats = source._bar_beats;
	_length = source._length;
	_sample_rate = source._sample_rate;
	_channels = source._channels;
}

void AudioStreamMP3::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_data", "data"), &AudioStreamMP3::set_data);
	ClassDB::bind_method(D_METHOD("get_data"), &AudioStreamMP3::get_data);
	ClassDB::bind_method(D_METHOD("set_loop", "enable"), &AudioStreamMP3::set_loop);
	ClassDB::bind_method(D_METHOD("has_loop"), &AudioStreamMP3::has_loop);
	ClassDB::bind_method(D_METHOD("set_loop_offset", "seconds"), &AudioStreamMP3::set_loop_offset);
	ClassDB::bind_method(D_METHOD("get_loop_offset"), &AudioStreamMP3::get_loop_offset);
	ClassDB::bind_method(D_METHOD("set_bpm", "bpm"), &AudioStreamMP3::set_bpm);
	ClassDB::bind_method(D_METHOD("get_bpm"), &AudioStreamMP3::get_bpm);
	ClassDB::bind_method(D_METHOD("set_beat_count", "count"), &AudioStreamMP3::set_beat_count);
	ClassDB::bind_method(D_METHOD("get_beat_count"), &AudioStreamMP3::get_beat_count);
	ClassDB::bind_method(D_METHOD("set_bar_beats", "count"), &AudioStreamMP3::set_bar_beats);
	ClassDB::bind_method(D_METHOD("get_bar_beats"), &AudioStreamMP3::get_bar_beats);

	// Storage usage saves the bytes with the resource but keeps them out of the inspector.
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_data", "get_data");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "bpm", PROPERTY_HINT_RANGE, "0,400,0.01,or_greater"), "set_bpm", "get_bpm");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "beat_count", PROPERTY_HINT_RANGE, "0,512,1,or_greater"), "set_beat_count", "get_beat_count");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "bar_beats", PROPERTY_HINT_RANGE, "2,32,1,or_greater"), "set_bar_beats", "get_bar_beats");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "loop"), "set_loop", "has_loop");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "loop_offset"), "set_loop_offset", "get_loop_offset");
}

} // namespace godot
