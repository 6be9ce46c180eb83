/*
 * Turns source files into shader, sound and font resources. Each loader that reads a file gets its
 * bytes through standin::read_file_bytes, so files in loaded packs work like files on disk, and
 * returns null on failure. WAV files are checked and decoded here chunk by chunk; the other
 * formats pass their bytes on to the resource class. register_builtin_resource_formats ties the
 * loaders to file extensions, and ResourceLoader calls them from there.
 */
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include "core/io/resource_formats.hpp"
#include "core/output.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

// The resource formats the stand-in reads straight from the source files (the real engine reads the
// copies its importer made). Images are left for later.

namespace godot {

namespace {

// Copies a range and cuts it to what exists: from 4 with a count of 100 in a 10-byte buffer gives
// 6 bytes. The default count means everything to the end, and a start at or past the end gives an
// empty array.
PackedByteArray to_packed(const std::vector<uint8_t> &p_bytes, size_t p_from = 0, size_t p_count = size_t(-1)) {
	PackedByteArray packed;
	if (p_from >= p_bytes.size()) {
		return packed;
	}
	const size_t count = std::min(p_count, p_bytes.size() - p_from);
	packed.resize(int64_t(count));
	if (count > 0) {
		std::memcpy(packed.ptrw(), p_bytes.data() + p_from, count);
	}
	return packed;
}

// Little-endian and free of alignment needs, as chunks may start at any even offset. The bytes 44
// AC 00 00 give 44100. Each byte is widened first, since shifting a plain int by 24 could overflow
// into the sign bit.
uint32_t read_u32(const uint8_t *p_at) {
	return uint32_t(p_at[0]) | (uint32_t(p_at[1]) << 8) | (uint32_t(p_at[2]) << 16) | (uint32_t(p_at[3]) << 24);
}

uint16_t read_u16(const uint8_t *p_at) {
	return uint16_t(p_at[0] | (p_at[1] << 8));
}

Ref<Resource> load_shader(const String &, const std::string &p_absolute_path) {
	std::vector<uint8_t> bytes;
	if (!standin::read_file_bytes(p_absolute_path, bytes)) {
		return Ref<Resource>();
	}
	Ref<Shader> shader;
	shader.instantiate();
	// An empty file is a valid shader with empty code; it is handled apart because an empty vector
	// may have no data pointer.
	shader->set_code(bytes.empty() ? String() : String::utf8(reinterpret_cast<const char *>(bytes.data()), int64_t(bytes.size())));
	return shader;
}

// RIFF/WAVE with uncompressed PCM, 8 or 16 bits, one or two channels. Every chunk must lie inside the
// file; anything else is refused with the reason, never read past the end.
Ref<Resource> load_wav(const String &p_path, const std::string &p_absolute_path) {
	std::vector<uint8_t> bytes;
	if (!standin::read_file_bytes(p_absolute_path, bytes)) {
		return Ref<Resource>();
	}
	const uint8_t *file = bytes.data();
	const size_t size = bytes.size();
	// The size test comes first so that the comparisons stay within the buffer. The length stored
	// in bytes 4 to 7 is not looked at; the real file size sets the limits.
	if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) {
		ERR_PRINT(String("Not a WAV file (no RIFF/WAVE header): ") + p_path);
		return Ref<Resource>();
	}

	bool have_format = false;
	bool have_data = false;
	uint16_t channels = 0;
	uint16_t bits = 0;
	uint32_t rate = 0;
	size_t data_offset = 0;
	size_t data_size = 0;
	bool have_loop = false;
	uint32_t loop_type = 0;
	uint32_t loop_start = 0;
	uint32_t loop_end = 0;

	size_t pos = 12;
	// Relies on pos never exceeding size, otherwise the unsigned difference would wrap to a huge
	// number. The check at the end of the loop keeps this true.
	while (size - pos >= 8) {
		const uint8_t *chunk = file + pos;
		const size_t chunk_size = read_u32(chunk + 4);
		const size_t body = pos + 8;
		// Compared with the bytes left instead of adding to body, so a huge size cannot overflow.
		// With 32 bytes left, a chunk of 40 is refused.
		if (chunk_size > size - body) {
			ERR_PRINT(vformat("WAV chunk '%s' of %d bytes runs past the end of the file: %s", String(std::string(reinterpret_cast<const char *>(chunk), 4).c_str()), int64_t(chunk_size), p_path));
			return Ref<Resource>();
		}
		if (std::memcmp(chunk, "fmt ", 4) == 0) {
			// The last field read, the bit depth, sits at offset 14 and takes two bytes, hence at
			// least 16.
			if (chunk_size < 16) {
				ERR_PRINT(String("WAV format chunk too short: ") + p_path);
				return Ref<Resource>();
			}
			const uint16_t tag = read_u16(file + body);
			channels = read_u16(file + body + 2);
			rate = read_u32(file + body + 4);
			bits = read_u16(file + body + 14);
			if (tag != 1) {
				ERR_PRINT(vformat("WAV format %d is not supported (only uncompressed PCM): %s", int64_t(tag), p_path));
				return Ref<Resource>();
			}
			if (channels != 1 && channels != 2) {
				ERR_PRINT(vformat("WAV files with %d channels are not supported (only mono and stereo): %s", int64_t(channels), p_path));
				return Ref<Resource>();
			}
			if (bits != 8 && bits != 16) {
				ERR_PRINT(vformat("%d-bit WAV files are not supported (only 8 and 16 bits): %s", int64_t(bits), p_path));
				return Ref<Resource>();
			}
			// The stream takes the rate as a signed 32-bit number, so larger values would turn
			// negative.
			if (rate == 0 || rate > 0x7FFFFFFFu) {
				ERR_PRINT(vformat("WAV sample rate %d is not valid: %s", int64_t(rate), p_path));
				return Ref<Resource>();
			}
			have_format = true;
		} else if (std::memcmp(chunk, "data", 4) == 0) {
			// Once this has passed, channels and bits hold checked values.
			if (!have_format) {
				ERR_PRINT(String("WAV 'data' chunk comes before the 'fmt ' chunk: ") + p_path);
				return Ref<Resource>();
			}
			// If there are several data chunks, the last one is used.
			have_data = true;
			data_offset = body;
			data_size = chunk_size;
		} else if (std::memcmp(chunk, "smpl", 4) == 0) {
			// Nine header fields, then the first loop: its cue id, type, start and end (in frames).
			if (chunk_size >= 52 && read_u32(file + body + 28) >= 1) {
				// The header takes 36 bytes and the cue id 4, so the type is at 40, the start at
				// 44 and the end at 48, which explains the minimum of 52. Offset 28 holds the
				// number of loops.
				const uint32_t type = read_u32(file + body + 40);
				// The type later indexes a table of three modes; with any other type the sound
				// loads without a loop.
				if (type <= 2) {
					have_loop = true;
					loop_type = type;
					loop_start = read_u32(file + body + 44);
					loop_end = read_u32(file + body + 48);
				}
			}
		}
		// Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
		pos = body + chunk_size + (chunk_size & 1);
		// Happens when the last chunk has an odd size and no pad byte: pos is then size + 1.
		if (pos > size) {
			break;
		}
	}
	if (!have_format || !have_data) {
		ERR_PRINT(String("WAV file without a format or a data chunk: ") + p_path);
		return Ref<Resource>();
	}

	const size_t frame_size = size_t(channels) * (bits / 8);
	// Rounds down to whole frames. For 16-bit stereo a frame has 4 bytes, so 1003 bytes give 250
	// frames and the last 3 bytes are dropped. The divisor cannot be 0 after the format checks.
	const size_t frames = data_size / frame_size;
	PackedByteArray data = to_packed(bytes, data_offset, frames * frame_size);
	if (bits == 8) {
		// WAV keeps 8-bit samples unsigned; the stream holds them signed.
		for (uint8_t &sample : data) {
			// Flipping the top bit subtracts 128: 128 (silence) becomes 0, 0 becomes -128 and 255
			// becomes 127.
			sample = uint8_t(sample ^ 0x80);
		}
	}

	Ref<AudioStreamWAV> stream;
	stream.instantiate();
	stream->set_format(bits == 8 ? AudioStreamWAV::FORMAT_8_BITS : AudioStreamWAV::FORMAT_16_BITS);
	stream->set_stereo(channels == 2);
	stream->set_mix_rate(int32_t(rate));
	stream->set_data(data);
	// A loop that is empty, reversed or longer than the data is ignored, and the sound still
	// loads.
	if (have_loop && loop_start < loop_end && loop_end <= frames) {
		// The order follows the loop type numbers: 0 forward, 1 back and forth, 2 backward.
		static const AudioStreamWAV::LoopMode MODES[3] = { AudioStreamWAV::LOOP_FORWARD, AudioStreamWAV::LOOP_PINGPONG, AudioStreamWAV::LOOP_BACKWARD };
		stream->set_loop_mode(MODES[loop_type]);
		stream->set_loop_begin(int32_t(loop_start));
		stream->set_loop_end(int32_t(loop_end));
	}
	return stream;
}

Ref<Resource> load_mp3(const String &, const std::string &p_absolute_path) {
	std::vector<uint8_t> bytes;
	if (!standin::read_file_bytes(p_absolute_path, bytes)) {
		return Ref<Resource>();
	}
	Ref<AudioStreamMP3> stream;
	stream.instantiate();
	stream->set_data(to_packed(bytes));
	// No data in the stream afterwards, as with an empty file, counts as a failed load.
	if (stream->get_data().is_empty()) {
		return Ref<Resource>();
	}
	return stream;
}

// The contents are not checked here, so any readable file yields a FontFile.
Ref<Resource> load_font(const String &, const std::string &p_absolute_path) {
	std::vector<uint8_t> bytes;
	if (!standin::read_file_bytes(p_absolute_path, bytes)) {
		return Ref<Resource>();
	}
	Ref<FontFile> font;
	font.instantiate();
	font->set_data(to_packed(bytes));
	return font;
}

Ref<Resource> load_image_texture(const String &, const std::string &) {
	STANDIN_NOT_IMPLEMENTED("loading image files as textures");
	return Ref<Resource>();
}

} // namespace

} // namespace godot

namespace standin {

// The class names must match what the loaders make: ResourceLoader compares a type hint with them
// before it runs the loader.
void register_builtin_resource_formats() {
	add_builtin_resource_format("gdshader", "Shader", &godot::load_shader);
	add_builtin_resource_format("wav", "AudioStreamWAV", &godot::load_wav);
	add_builtin_resource_format("mp3", "AudioStreamMP3", &godot::load_mp3);
	add_builtin_resource_format("ttf", "FontFile", &godot::load_font);
	add_builtin_resource_format("otf", "FontFile", &godot::load_font);
	add_builtin_resource_format("png", "ImageTexture", &godot::load_image_texture);
	add_builtin_resource_format("jpg", "ImageTexture", &godot::load_image_texture);
	add_builtin_resource_format("jpeg", "ImageTexture", &godot::load_image_texture);
}

} // namespace standin
