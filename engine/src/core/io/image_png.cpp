#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <godot_cpp/classes/os.hpp>

#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"
#include "core/os/parallel_for.hpp"
#include "core/output.hpp"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Image files and PNG buffers. Decoding goes through libpng, under setjmp: everything living in the
// decoder's frame is plain data, so a longjmp out of libpng skips no destructor, and memory it allocates
// is held in plain pointers and released on every path. Encoding filters and deflates bands of rows on
// several threads with zlib and joins them into one stream.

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

// Rows are filtered and deflated in bands of about this many bytes, each on its own; a band's deflate
// starts from the window of filtered bytes before it, so joining the bands costs almost nothing in size.
const size_t PNG_BAND_BYTES = 256 * 1024;
const size_t DEFLATE_WINDOW = 32768;

// Filters one row (each filter tried, the one with the smallest sum of absolute differences kept, as
// libpng chooses): r_out gets the filter type and row_bytes filtered bytes. p_above is null on the top row.
void filter_row(const uint8_t *p_row, const uint8_t *p_above, size_t p_row_bytes, int p_channels, std::vector<uint8_t> &r_scratch, uint8_t *r_out) {
	r_scratch.resize(p_row_bytes * 5);
	const size_t bpp = size_t(p_channels);
	uint64_t best_sum = UINT64_MAX;
	int best = 0;
	for (int type = 0; type < 5; type++) {
		uint8_t *dst = &r_scratch[size_t(type) * p_row_bytes];
		uint64_t sum = 0;
		for (size_t i = 0; i < p_row_bytes; i++) {
			const int left = i >= bpp ? p_row[i - bpp] : 0;
			const int up = p_above ? p_above[i] : 0;
			const int up_left = (p_above && i >= bpp) ? p_above[i - bpp] : 0;
			int predicted = 0;
			switch (type) {
				case 1:
					predicted = left;
					break;
				case 2:
					predicted = up;
					break;
				case 3:
					predicted = (left + up) >> 1;
					break;
				case 4: {
					const int p = left + up - up_left;
					const int pa = std::abs(p - left);
					const int pb = std::abs(p - up);
					const int pc = std::abs(p - up_left);
					predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : up_left);
				} break;
				default:
					break;
			}
			const uint8_t value = uint8_t(p_row[i] - predicted);
			dst[i] = value;
			sum += value < 128 ? value : 256 - value;
		}
		if (sum < best_sum) {
			best_sum = sum;
			best = type;
		}
	}
	r_out[0] = uint8_t(best);
	std::memcpy(r_out + 1, &r_scratch[size_t(best) * p_row_bytes], p_row_bytes);
}

struct DeflatedBand {
	std::vector<uint8_t> bytes;
	uLong adler = 1;
	size_t input_size = 0;
	bool ok = false;
};

// Rows [p_first, p_end) filtered and deflated; the last band ends the stream.
void deflate_band(const uint8_t *p_pixels, size_t p_row_bytes, int p_channels, uint32_t p_first, uint32_t p_end, bool p_last, DeflatedBand &r_band) {
	const size_t line = p_row_bytes + 1;
	// The rows before the band that fill the window are filtered again, as the dictionary.
	const uint32_t before = uint32_t(std::min<size_t>(p_first, (DEFLATE_WINDOW + line - 1) / line));
	std::vector<uint8_t> filtered(size_t(p_end - p_first + before) * line);
	std::vector<uint8_t> scratch;
	for (uint32_t y = p_first - before; y < p_end; y++) {
		const uint8_t *row = p_pixels + size_t(y) * p_row_bytes;
		filter_row(row, y > 0 ? row - p_row_bytes : nullptr, p_row_bytes, p_channels, scratch, &filtered[size_t(y - (p_first - before)) * line]);
	}
	const size_t dictionary_size = std::min<size_t>(size_t(before) * line, DEFLATE_WINDOW);
	const uint8_t *input = filtered.data() + size_t(before) * line;
	r_band.input_size = size_t(p_end - p_first) * line;
	r_band.adler = adler32(1, input, uInt(r_band.input_size));

	z_stream stream{};
	if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
		return;
	}
	bool ok = dictionary_size == 0 || deflateSetDictionary(&stream, input - dictionary_size, uInt(dictionary_size)) == Z_OK;
	// Room for the worst case plus the empty stored block a sync flush ends with.
	r_band.bytes.resize(deflateBound(&stream, uLong(r_band.input_size)) + 16);
	stream.next_in = const_cast<Bytef *>(input);
	stream.avail_in = uInt(r_band.input_size);
	stream.next_out = r_band.bytes.data();
	stream.avail_out = uInt(r_band.bytes.size());
	const int result = ok ? deflate(&stream, p_last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
	ok = ok && (p_last ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 && stream.avail_out > 0;
	r_band.bytes.resize(stream.total_out);
	deflateEnd(&stream);
	r_band.ok = ok;
}

void put_be32(uint8_t *r_at, uint32_t p_value) {
	r_at[0] = uint8_t(p_value >> 24);
	r_at[1] = uint8_t(p_value >> 16);
	r_at[2] = uint8_t(p_value >> 8);
	r_at[3] = uint8_t(p_value);
}

// The whole file: signature, IHDR, one IDAT and IEND. Empty on failure.
PackedByteArray encode_png(const uint8_t *p_pixels, uint32_t p_width, uint32_t p_height, int p_channels) {
	static const uint8_t COLOR_TYPES[4] = { 0, 4, 2, 6 };
	const size_t row_bytes = size_t(p_width) * size_t(p_channels);
	const uint32_t rows_per_band = uint32_t(std::max<size_t>(1, PNG_BAND_BYTES / (row_bytes + 1)));
	const int bands = int((p_height + rows_per_band - 1) / rows_per_band);
	std::vector<DeflatedBand> deflated(static_cast<size_t>(bands));
	const int threads = OS::get_singleton() ? int(OS::get_singleton()->get_processor_count()) : 1;
	standin::parallel_for(bands, std::max(threads, 1), [&](int p_band) {
		const uint32_t first = uint32_t(p_band) * rows_per_band;
		const uint32_t end = std::min(p_height, first + rows_per_band);
		deflate_band(p_pixels, row_bytes, p_channels, first, end, p_band + 1 == bands, deflated[size_t(p_band)]);
	});
	// zlib's header for a 32 KiB window at the default level, then the bands, then the Adler-32 of all.
	size_t stream_size = 2 + 4;
	uLong adler = 1;
	for (const DeflatedBand &band : deflated) {
		if (!band.ok) {
			return PackedByteArray();
		}
		stream_size += band.bytes.size();
		adler = adler32_combine(adler, band.adler, z_off_t(band.input_size));
	}
	ERR_FAIL_COND_V(stream_size > 0x7FFFFFFFu, PackedByteArray());

	static const uint8_t SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
	const size_t total = 8 + (12 + 13) + (12 + stream_size) + 12;
	PackedByteArray file;
	if (file.resize(int64_t(total)) != OK) {
		return PackedByteArray();
	}
	uint8_t *out = file.ptrw();
	std::memcpy(out, SIGNATURE, 8);
	uint8_t *at = out + 8;
	auto chunk = [&](const char *p_type, size_t p_length, const auto &p_fill) {
		put_be32(at, uint32_t(p_length));
		std::memcpy(at + 4, p_type, 4);
		p_fill(at + 8);
		put_be32(at + 8 + p_length, uint32_t(crc32(0, at + 4, uInt(p_length + 4))));
		at += 12 + p_length;
	};
	chunk("IHDR", 13, [&](uint8_t *r_data) {
		put_be32(r_data, p_width);
		put_be32(r_data + 4, p_height);
		r_data[8] = 8;
		r_data[9] = COLOR_TYPES[p_channels - 1];
		r_data[10] = 0;
		r_data[11] = 0;
		r_data[12] = 0;
	});
	chunk("IDAT", stream_size, [&](uint8_t *r_data) {
		r_data[0] = 0x78;
		r_data[1] = 0x9C;
		uint8_t *to = r_data + 2;
		for (const DeflatedBand &band : deflated) {
			std::memcpy(to, band.bytes.data(), band.bytes.size());
			to += band.bytes.size();
		}
		put_be32(to, uint32_t(adler));
	});
	chunk("IEND", 0, [](uint8_t *) {});
	return file;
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

	PackedByteArray result = encode_png(pixels, uint32_t(_width), uint32_t(_height), channels);
	ERR_FAIL_COND_V_MSG(result.is_empty(), PackedByteArray(), "Cannot encode the PNG.");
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
