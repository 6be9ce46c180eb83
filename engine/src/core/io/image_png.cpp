#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"
#include "core/output.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Image files and PNG buffers through libpng. The two codec functions below run libpng under setjmp;
// everything living in their frames is plain data, so a longjmp out of libpng skips no destructor. Memory
// they allocate is held in plain pointers and released on every path.

namespace godot {

namespace {

// The stand-in refuses to decode more than this: 8192 x 8192 pixels, four bytes each. Checked before
// anything is allocated, together with the engine's own per-side and pixel limits.
const int64_t MAX_DECODED_PIXELS = int64_t(8192) * 8192;
const int64_t MAX_DECODED_BYTES = MAX_DECODED_PIXELS * 4;
// Ancillary chunks (text, profiles) larger than this are refused instead of buffered.
const png_alloc_size_t MAX_CHUNK_BYTES = 8 * 1024 * 1024;

struct CodecState {
	const uint8_t *input = nullptr;
	size_t input_size = 0;
	size_t input_position = 0;
	// The encoded file, written straight into the array the caller gets.
	PackedByteArray *output = nullptr;
	char message[192] = {};
};

void codec_error(png_structp p_png, png_const_charp p_message) {
	CodecState *state = static_cast<CodecState *>(png_get_error_ptr(p_png));
	if (state && p_message) {
		std::strncpy(state->message, p_message, sizeof(state->message) - 1);
	}
	png_longjmp(p_png, 1);
}

void codec_warning(png_structp, png_const_charp) {
}

// Reads only inside the buffer: a short read is a truncated file.
void read_from_buffer(png_structp p_png, png_bytep r_out, png_size_t p_length) {
	CodecState *state = static_cast<CodecState *>(png_get_io_ptr(p_png));
	if (p_length > state->input_size - state->input_position) {
		png_error(p_png, "The PNG data ends early.");
	}
	std::memcpy(r_out, state->input + state->input_position, p_length);
	state->input_position += p_length;
}

void write_to_buffer(png_structp p_png, png_bytep p_data, png_size_t p_length) {
	CodecState *state = static_cast<CodecState *>(png_get_io_ptr(p_png));
	const int64_t at = state->output->size();
	if (state->output->resize(at + int64_t(p_length)) != OK) {
		png_error(p_png, "Out of memory while encoding the PNG.");
	}
	std::memcpy(state->output->ptrw() + at, p_data, p_length);
}

void flush_buffer(png_structp) {
}

struct DecodedImage {
	uint8_t *pixels = nullptr;
	uint32_t width = 0;
	uint32_t height = 0;
	int channels = 0;
	Error error = OK;
};

// On success r_image.pixels holds width * height * channels bytes, to be freed with std::free.
void decode_png(CodecState *p_state, DecodedImage *r_image) {
	r_image->error = ERR_FILE_CORRUPT;
	if (p_state->input_size < 8 || png_sig_cmp(p_state->input, 0, 8) != 0) {
		std::strncpy(p_state->message, "Not a PNG file (bad signature).", sizeof(p_state->message) - 1);
		return;
	}
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, p_state, codec_error, codec_warning);
	if (!png) {
		r_image->error = ERR_OUT_OF_MEMORY;
		return;
	}
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		r_image->error = ERR_OUT_OF_MEMORY;
		return;
	}
	// Modified after setjmp and read after a longjmp, hence volatile.
	uint8_t *volatile pixels = nullptr;
	volatile Error limit_error = OK;
	if (setjmp(png_jmpbuf(png))) {
		std::free(pixels);
		png_destroy_read_struct(&png, &info, nullptr);
		r_image->error = limit_error != OK ? Error(limit_error) : ERR_FILE_CORRUPT;
		return;
	}
	png_set_read_fn(png, p_state, read_from_buffer);
	png_set_user_limits(png, uint32_t(Image::MAX_WIDTH), uint32_t(Image::MAX_HEIGHT));
	png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
	png_set_chunk_cache_max(png, 1000);
	// Bad checksums are errors in every chunk, and so are the problems libpng calls benign, such as
	// image data running on past the last row.
	png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
	png_set_benign_errors(png, 0);
	png_read_info(png, info);

	png_uint_32 width = 0;
	png_uint_32 height = 0;
	int bit_depth = 0;
	int color_type = 0;
	png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
	if (int64_t(width) * int64_t(height) > MAX_DECODED_PIXELS) {
		limit_error = ERR_INVALID_DATA;
		png_error(png, "The PNG image is too large to decode.");
	}

	if (bit_depth == 16) {
		png_set_scale_16(png);
	}
	if (color_type == PNG_COLOR_TYPE_PALETTE) {
		png_set_palette_to_rgb(png);
	}
	if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
		png_set_expand_gray_1_2_4_to_8(png);
	}
	if (png_get_valid(png, info, PNG_INFO_tRNS)) {
		png_set_tRNS_to_alpha(png);
	}
	const int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);

	const int channels = png_get_channels(png, info);
	const size_t row_bytes = png_get_rowbytes(png, info);
	if (channels < 1 || channels > 4 || png_get_bit_depth(png, info) != 8 || row_bytes != size_t(width) * size_t(channels)) {
		png_error(png, "Unsupported PNG pixel layout.");
	}
	const int64_t total = int64_t(row_bytes) * int64_t(height);
	if (total > MAX_DECODED_BYTES) {
		limit_error = ERR_INVALID_DATA;
		png_error(png, "The PNG image is too large to decode.");
	}
	pixels = static_cast<uint8_t *>(std::malloc(size_t(total)));
	if (!pixels) {
		limit_error = ERR_OUT_OF_MEMORY;
		png_error(png, "Out of memory while decoding the PNG.");
	}
	for (int pass = 0; pass < passes; pass++) {
		for (png_uint_32 y = 0; y < height; y++) {
			png_read_row(png, pixels + size_t(y) * row_bytes, nullptr);
		}
	}
	// Reads the chunks up to IEND, so that surplus image data and bad checksums after the rows count.
	png_read_end(png, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);

	r_image->pixels = pixels;
	r_image->width = width;
	r_image->height = height;
	r_image->channels = channels;
	r_image->error = OK;
}

// On success p_state->output holds the file.
bool encode_png(CodecState *p_state, const uint8_t *p_pixels, uint32_t p_width, uint32_t p_height, int p_channels) {
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, p_state, codec_error, codec_warning);
	if (!png) {
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		return false;
	}
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	static const int COLOR_TYPES[4] = { PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA };
	png_set_write_fn(png, p_state, write_to_buffer, flush_buffer);
	png_set_IHDR(png, info, p_width, p_height, 8, COLOR_TYPES[p_channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	const size_t row_bytes = size_t(p_width) * size_t(p_channels);
	for (uint32_t y = 0; y < p_height; y++) {
		png_write_row(png, p_pixels + size_t(y) * row_bytes);
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

int png_channels(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
			return 1;
		case Image::FORMAT_LA8:
			return 2;
		case Image::FORMAT_RGB8:
			return 3;
		case Image::FORMAT_RGBA8:
			return 4;
		default:
			return 0;
	}
}

bool format_has_alpha(Image::Format p_format) {
	return p_format == Image::FORMAT_RGBA4444 || p_format == Image::FORMAT_RGBAF || p_format == Image::FORMAT_RGBAH;
}

std::string lower_extension(const String &p_path) {
	std::string path = p_path.utf8().get_data();
	const size_t slash = path.find_last_of('/');
	const size_t dot = path.find_last_of('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
		return std::string();
	}
	std::string extension = path.substr(dot + 1);
	for (char &c : extension) {
		if (c >= 'A' && c <= 'Z') {
			c = char(c - 'A' + 'a');
		}
	}
	return extension;
}

} // namespace

Error Image::load_png_from_buffer(const PackedByteArray &p_buffer) {
	// A failed load leaves an empty image, never a part of one or the previous contents.
	_data = PackedByteArray();
	_width = 0;
	_height = 0;
	_mipmaps = false;
	_format = FORMAT_L8;

	CodecState state;
	state.input = p_buffer.ptr();
	state.input_size = size_t(p_buffer.size());
	DecodedImage decoded;
	decode_png(&state, &decoded);
	if (decoded.error != OK) {
		ERR_PRINT(String("Cannot decode the PNG data: ") + String(state.message[0] ? state.message : "unknown error"));
		return decoded.error;
	}
	static const Format FORMATS[4] = { FORMAT_L8, FORMAT_LA8, FORMAT_RGB8, FORMAT_RGBA8 };
	PackedByteArray data;
	const int64_t size = int64_t(decoded.width) * decoded.height * decoded.channels;
	data.resize(size);
	std::memcpy(data.ptrw(), decoded.pixels, size_t(size));
	std::free(decoded.pixels);
	_set_data_checked(int32_t(decoded.width), int32_t(decoded.height), false, FORMATS[decoded.channels - 1], data);
	return OK;
}

PackedByteArray Image::save_png_to_buffer() const {
	ERR_FAIL_COND_V_MSG(_data.is_empty(), PackedByteArray(), "Cannot save an empty image as PNG.");
	ERR_FAIL_COND_V_MSG(is_compressed(), PackedByteArray(), "Cannot save a compressed image as PNG.");
	// Only the base level is written, which leads the data; formats PNG has no layout for go through a
	// converted copy in RGB8 or RGBA8, the others are encoded from the image's own bytes.
	const uint8_t *pixels = _data.ptr();
	int channels = png_channels(_format);
	Ref<Image> converted;
	if (channels == 0) {
		converted.instantiate();
		converted->_set_data_checked(_width, _height, _mipmaps, _format, _data);
		converted->clear_mipmaps();
		converted->convert(format_has_alpha(_format) ? FORMAT_RGBA8 : FORMAT_RGB8);
		channels = png_channels(converted->_format);
		pixels = converted->_data.ptr();
	}
	ERR_FAIL_COND_V(channels == 0 || pixels == nullptr, PackedByteArray());

	PackedByteArray result;
	CodecState state;
	state.output = &result;
	const bool ok = encode_png(&state, pixels, uint32_t(_width), uint32_t(_height), channels);
	ERR_FAIL_COND_V_MSG(!ok, PackedByteArray(), String("Cannot encode the PNG: ") + String(state.message));
	return result;
}

Error Image::save_png(const String &p_path) const {
	const PackedByteArray buffer = save_png_to_buffer();
	if (buffer.is_empty()) {
		return ERR_INVALID_DATA;
	}
	const std::string path = standin::globalize_path(p_path);
	FILE *file = std::fopen(path.c_str(), "wb");
	ERR_FAIL_NULL_V_MSG(file, ERR_CANT_OPEN, "Can't save PNG at path: '" + p_path + "'.");
	const size_t written = std::fwrite(buffer.ptr(), 1, size_t(buffer.size()), file);
	const bool closed = std::fclose(file) == 0;
	ERR_FAIL_COND_V_MSG(written != size_t(buffer.size()) || !closed, ERR_FILE_CANT_WRITE, "Can't write PNG at path: '" + p_path + "'.");
	return OK;
}

Error Image::load(const String &p_path) {
	_data = PackedByteArray();
	_width = 0;
	_height = 0;
	_mipmaps = false;
	_format = FORMAT_L8;
	const std::string extension = lower_extension(p_path);
	std::vector<uint8_t> bytes;
	if (!standin::read_file_bytes(standin::globalize_path(p_path), bytes)) {
		ERR_PRINT("Error opening file '" + p_path + "'.");
		return ERR_FILE_NOT_FOUND;
	}
	if (extension != "png") {
		ERR_PRINT("Error loading image: '" + p_path + "': no loader for this kind of image file.");
		return ERR_FILE_UNRECOGNIZED;
	}
	PackedByteArray buffer;
	buffer.resize(int64_t(bytes.size()));
	if (!bytes.empty()) {
		std::memcpy(buffer.ptrw(), bytes.data(), bytes.size());
	}
	return load_png_from_buffer(buffer);
}

Ref<Image> Image::load_from_file(const String &p_path) {
	Ref<Image> image;
	image.instantiate();
	const Error error = image->load(p_path);
	ERR_FAIL_COND_V_MSG(error != OK, Ref<Image>(), "Failed to load image from file '" + p_path + "'.");
	return image;
}

} // namespace godot
