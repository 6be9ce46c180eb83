/*
 * Lists the PNG files of a folder and loads one as an image once its header has passed the checks.
 * load_photo has read_png_size report the stated dimensions, holds them against the size limits
 * and only then lets the engine decode the pixels. No state is kept between calls.
 */
#include "photo_files.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

namespace godot {

namespace {

const uint8_t PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// The signature, the first chunk's length and type ("IHDR"), then its width and height.
const int64_t HEADER_BYTES = 24;

// PNG stores integers with the most significant byte first. Each byte is widened to unsigned
// before the shift, so a high top byte cannot land in a sign bit; bytes 00 00 07 80 give 1920. The
// caller must have four bytes from p_at on.
uint32_t big_endian_u32(const PackedByteArray &p_bytes, int64_t p_at) {
	return (uint32_t(p_bytes[p_at]) << 24) | (uint32_t(p_bytes[p_at + 1]) << 16) | (uint32_t(p_bytes[p_at + 2]) << 8) | uint32_t(p_bytes[p_at + 3]);
}

} // namespace

std::vector<String> photo_paths_in(const String &p_folder) {
	std::vector<String> paths;
	if (!DirAccess::dir_exists_absolute(p_folder)) {
		return paths;
	}
	const PackedStringArray names = DirAccess::get_files_at(p_folder);
	for (int64_t i = 0; i < names.size(); i++) {
		if (names[i].to_lower().ends_with(".png")) {
			paths.push_back(p_folder + String("/") + names[i]);
		}
	}
	return paths;
}

bool read_png_size(const String &p_path, int32_t &r_width, int32_t &r_height) {
	r_width = 0;
	r_height = 0;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return false;
	}
	const PackedByteArray header = file->get_buffer(HEADER_BYTES);
	// A short file yields fewer bytes, so this has to precede the fixed indexes below.
	if (header.size() != HEADER_BYTES) {
		return false;
	}
	for (int i = 0; i < 8; i++) {
		if (header[i] != PNG_SIGNATURE[i]) {
			return false;
		}
	}
	if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') {
		return false;
	}
	const uint32_t width = big_endian_u32(header, 16);
	const uint32_t height = big_endian_u32(header, 20);
	// A value above INT32_MAX would turn negative in the casts and pass under load_photo's upper
	// limits.
	if (width == 0 || height == 0 || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX)) {
		return false;
	}
	r_width = int32_t(width);
	r_height = int32_t(height);
	return true;
}

Ref<Image> load_photo(const String &p_path) {
	int32_t width = 0;
	int32_t height = 0;
	if (!read_png_size(p_path, width, height)) {
		return Ref<Image>();
	}
	// The product is taken in 64 bits. A picture of 8192 by 8192 meets the side limit, but its
	// 67108864 pixels exceed the 37748736 allowed.
	if (width > PHOTO_MAX_SIDE || height > PHOTO_MAX_SIDE || int64_t(width) * height > PHOTO_MAX_PIXELS) {
		return Ref<Image>();
	}
	Ref<Image> image;
	image.instantiate();
	if (image->load(p_path) != OK || image->is_empty()) {
		return Ref<Image>();
	}
	return image;
}

} // namespace godot
