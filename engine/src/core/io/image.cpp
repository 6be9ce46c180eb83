/*
 * Stores an image as one flat byte array, the full-size level first and any mipmaps packed behind
 * it, and implements the pixel operations on it. Width, height, format and the mipmap flag must
 * describe that array exactly, so they are changed together with it. The helpers derive sizes and
 * offsets from the format, convert single pixels to and from Color, and scale or halve whole
 * levels. Resizing, cropping and flipping work on the full-size level and then rebuild the mipmaps
 * if there were any. Compressed formats have a pixel size of 0 here, so methods that rework pixels
 * refuse them first.
 */
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "core/output.hpp"

#include <algorithm>
#include <cstring>

namespace godot {

namespace {

// Indexed by the Format value, so the entries have to stay in enum order. The size error in
// _set_data_checked prints them.
const char *const FORMAT_NAMES[Image::FORMAT_MAX] = {
	"Lum8", "LumAlpha8", "Red8", "RedGreen", "RGB8", "RGBA8", "RGBA4444", "RGBA5551", "RFloat", "RGFloat",
	"RGBFloat", "RGBAFloat", "RHalf", "RGHalf", "RGBHalf", "RGBAHalf", "RGBE9995", "DXT1 RGB8", "DXT3 RGBA8",
	"DXT5 RGBA8", "RGTC Red8", "RGTC RedGreen8", "BPTC_RGBA", "BPTC_RGBF", "BPTC_RGBFU", "ETC", "ETC2_R11",
	"ETC2_R11S", "ETC2_RG11", "ETC2_RG11S", "ETC2_RGB8", "ETC2_RGBA8", "ETC2_RGB8A1", "ETC2_RA_AS_RG",
	"FORMAT_DXT5_RA_AS_RG", "ASTC_4x4", "ASTC_4x4_HDR", "ASTC_8x8", "ASTC_8x8_HDR"
};

// Rests on the enum order: every format after FORMAT_RGBE9995 counts as compressed.
bool is_compressed_format(Image::Format p_format) {
	return p_format > Image::FORMAT_RGBE9995;
}

// Bytes per pixel of the uncompressed formats; compressed ones are left to the real engine.
int pixel_size(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return 1;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGBA4444:
		case Image::FORMAT_RGB565:
		case Image::FORMAT_RH:
			return 2;
		case Image::FORMAT_RGB8:
			return 3;
		case Image::FORMAT_RGBA8:
		case Image::FORMAT_RF:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBE9995:
			return 4;
		case Image::FORMAT_RGBH:
			return 6;
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBAH:
			return 8;
		case Image::FORMAT_RGBF:
			return 12;
		case Image::FORMAT_RGBAF:
			return 16;
		// Compressed formats land here. A 0 would divide by zero in convert, which is why convert
		// refuses them before it asks for a size.
		default:
			return 0;
	}
}

// Channels of the float and half formats.
int float_channels(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_RF:
		case Image::FORMAT_RH:
			return 1;
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGH:
			return 2;
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBH:
			return 3;
		case Image::FORMAT_RGBAF:
		case Image::FORMAT_RGBAH:
			return 4;
		default:
			return 0;
	}
}

bool is_float_format(Image::Format p_format) {
	return p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF;
}

bool is_half_format(Image::Format p_format) {
	return p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH;
}

// Covers the formats with one byte per channel. RGBA4444 and RGB565 fall outside, as their
// channels share bytes and cannot be averaged bytewise.
bool is_byte_format(Image::Format p_format) {
	return p_format >= Image::FORMAT_L8 && p_format <= Image::FORMAT_RGBA8;
}

// Counts the levels below the image itself, halving both sides until they are 1. A side that
// reaches 1 stays there while the other goes on: 8x2 gives 4x1, 2x1 and 1x1, so 3, and a 1x1 image
// gives 0.
int32_t required_mipmaps(int32_t p_width, int32_t p_height) {
	int32_t w = p_width;
	int32_t h = p_height;
	int32_t count = 0;
	while (w > 1 || h > 1) {
		w = std::max(1, w >> 1);
		h = std::max(1, h >> 1);
		count++;
	}
	return count;
}

// Offset and size of one level; level 0 is the image itself.
void mipmap_offset_and_size(int32_t p_width, int32_t p_height, Image::Format p_format, int32_t p_level, int64_t &r_offset, int32_t &r_width, int32_t &r_height) {
	int64_t offset = 0;
	int32_t w = p_width;
	int32_t h = p_height;
	for (int32_t i = 0; i < p_level; i++) {
		// Each pass steps over one whole level, in 64 bits because the sum can outgrow 32. A 4x4
		// RGBA8 image has level 1 at 64 and level 2 at 64 + 16 = 80.
		offset += int64_t(w) * h * pixel_size(p_format);
		w = std::max(1, w >> 1);
		h = std::max(1, h >> 1);
	}
	r_offset = offset;
	r_width = w;
	r_height = h;
}

// The total is the offset at which the level after the last one would start. A 4x4 RGBA8 image
// with mipmaps asks for level 3 and gets 64 + 16 + 4 = 84 bytes; without them it asks for level 1
// and gets 64.
int64_t image_data_size(int32_t p_width, int32_t p_height, Image::Format p_format, bool p_mipmaps) {
	int64_t offset = 0;
	int32_t w = 0;
	int32_t h = 0;
	const int32_t levels = p_mipmaps ? required_mipmaps(p_width, p_height) + 1 : 1;
	mipmap_offset_and_size(p_width, p_height, p_format, levels, offset, w, h);
	return offset;
}

// The engine's conversion: truncation toward zero after clamping, NaN as 0.
uint8_t quantize(float p_value, double p_max) {
	const double v = double(p_value) * p_max;
	// Written as a negated comparison because NaN fails every comparison and so ends here along
	// with zero and negative values.
	if (!(v > 0.0)) {
		return 0;
	}
	// The clamp comes before the cast, as a double outside the range of uint8_t has no defined
	// conversion. For 0.5 and a maximum of 255, 127.5 is cut to 127.
	return v >= p_max ? uint8_t(p_max) : uint8_t(v);
}

// Works on the bits of the float: the exponent is moved from a bias of 127 to one of 15 and the
// mantissa loses its low 13 bits without rounding. 1.0 is 0x3F800000, and its exponent less
// 0x38000000, shifted right by 13, gives 0x3C00.
uint16_t half_from_float(float p_value) {
	uint32_t x;
	std::memcpy(&x, &p_value, sizeof(x));
	const uint32_t sign = x >> 31;
	uint32_t mantissa = x & ((1u << 23) - 1);
	const uint32_t exponent = x & (0xFFu << 23);
	// The exponent field is still in place at bits 23 to 30, and 0x47800000 stands for 65536, one
	// step above the largest half exponent.
	if (exponent >= 0x47800000u) {
		// NaN stays NaN; anything too large for a half becomes infinity.
		mantissa = (mantissa && exponent == (0xFFu << 23)) ? (1u << 23) - 1 : 0;
		return uint16_t((sign << 15) | (0x1Fu << 10) | (mantissa >> 13));
	}
	// 0x38000000 is the exponent of 2^-15, so 2^-14 is the smallest magnitude kept. The sign goes
	// too, so negative zero becomes plain zero.
	if (exponent <= 0x38000000u) {
		// The engine flushes half denormals to zero.
		return 0;
	}
	return uint16_t((sign << 15) | ((exponent - 0x38000000u) >> 13) | (mantissa >> 13));
}

float half_to_float(uint16_t p_half) {
	uint32_t h_exp = p_half & 0x7c00u;
	const uint32_t f_sgn = (uint32_t(p_half) & 0x8000u) << 16;
	uint32_t bits;
	if (h_exp == 0) {
		uint32_t h_sig = p_half & 0x03ffu;
		if (h_sig == 0) {
			bits = f_sgn;
		} else {
			// Half denormals become normal floats: the fraction is shifted up until its leading
			// one reaches bit 10, and each extra shift lowers the exponent. For 0x0001 there are 9
			// extra shifts, so the exponent is 127 - 15 - 9 = 103, which is 2^-24.
			h_sig <<= 1;
			while ((h_sig & 0x0400u) == 0) {
				h_sig <<= 1;
				h_exp++;
			}
			bits = f_sgn + ((127u - 15u - h_exp) << 23) + ((h_sig & 0x03ffu) << 13);
		}
	} else if (h_exp == 0x7c00u) {
		// Infinity has a zero fraction and NaN a nonzero one; moving the fraction bits along keeps
		// the two apart.
		bits = f_sgn + 0x7f800000u + ((uint32_t(p_half) & 0x03ffu) << 13);
	} else {
		// Adding 0x1c000 before the shift adds 112 to the exponent, the gap between the two
		// biases: 0x3C00 becomes 0x3F800000, which is 1.0.
		bits = f_sgn + ((uint32_t(p_half & 0x7fffu) + 0x1c000u) << 13);
	}
	float f;
	std::memcpy(&f, &bits, sizeof(f));
	return f;
}

// Pixel data is a plain byte array with no alignment promised for wider types, so values go
// through memcpy rather than a cast pointer. Multi-byte values are in the byte order of the
// machine.
template <class T>
T load_unaligned(const uint8_t *p_at) {
	T value;
	std::memcpy(&value, p_at, sizeof(T));
	return value;
}

template <class T>
void store_unaligned(uint8_t *r_at, T p_value) {
	std::memcpy(r_at, &p_value, sizeof(T));
}

// How the byte formats lay out their channels, for conversions among them.
struct ByteLayout {
	// Colour bytes only; an alpha byte comes on top. RGBA8 has 3 here and a stride of 4.
	int bytes;
	bool alpha;
	bool gray;
};

ByteLayout byte_layout(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
			return { 1, false, true };
		case Image::FORMAT_LA8:
			return { 1, true, true };
		case Image::FORMAT_R8:
			return { 1, false, false };
		case Image::FORMAT_RG8:
			return { 2, false, false };
		case Image::FORMAT_RGB8:
			return { 3, false, false };
		default:
			return { 3, true, false };
	}
}

// Unpacks each pixel to four bytes and packs it again, so every pair of byte formats works without
// a case of its own. Source and target must be separate buffers, since their strides may differ.
void convert_bytes(const uint8_t *p_src, uint8_t *r_dst, int64_t p_pixels, ByteLayout p_read, ByteLayout p_write) {
	const int read_stride = p_read.bytes + (p_read.alpha ? 1 : 0);
	const int write_stride = p_write.bytes + (p_write.alpha ? 1 : 0);
	for (int64_t i = 0; i < p_pixels; i++) {
		const uint8_t *r = p_src + read_stride * i;
		uint8_t *w = r_dst + write_stride * i;
		// Channels the source lacks keep these values: colour 0 and alpha opaque. An R8 value of
		// 200 turned into L8 is therefore averaged with two zeros, to 66.
		uint8_t rgba[4] = { 0, 0, 0, 255 };
		if (p_read.gray) {
			rgba[0] = rgba[1] = rgba[2] = r[0];
		} else {
			for (int j = 0; j < p_read.bytes; j++) {
				rgba[j] = r[j];
			}
		}
		if (p_read.alpha) {
			rgba[3] = r[p_read.bytes];
		}
		if (p_write.gray) {
			// A plain average, as the engine takes it.
			w[0] = uint8_t((uint16_t(rgba[0]) + uint16_t(rgba[1]) + uint16_t(rgba[2])) / 3);
		} else {
			for (int j = 0; j < p_write.bytes; j++) {
				w[j] = rgba[j];
			}
		}
		if (p_write.alpha) {
			w[p_write.bytes] = rgba[3];
		}
	}
}

void scale_nearest(const uint8_t *p_src, uint8_t *r_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height, int p_pixel_size) {
	for (uint32_t i = 0; i < p_dst_height; i++) {
		// Rounding down keeps the row below p_src_height, since i is below p_dst_height. Going
		// from 2 rows to 4 reads rows 0, 0, 1, 1; from 4 to 2 it reads 0 and 2. The product is
		// 64-bit so that large sides do not wrap.
		const uint32_t src_y = uint32_t(uint64_t(i) * p_src_height / p_dst_height);
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const uint32_t src_x = uint32_t(uint64_t(j) * p_src_width / p_dst_width);
			std::memcpy(r_dst + (uint64_t(i) * p_dst_width + j) * p_pixel_size, p_src + (uint64_t(src_y) * p_src_width + src_x) * p_pixel_size, size_t(p_pixel_size));
		}
	}
}

// The engine's bilinear filter: 8-bit fixed point weights from the pixel centres; byte channels are
// blended in unsigned fixed point, float and half channels in float with the same weights.
enum ComponentKind {
	COMPONENT_BYTE,
	COMPONENT_HALF,
	COMPONENT_FLOAT,
};

// Each target pixel centre is projected onto the source, and the four pixels around it are mixed,
// first along x in both rows and then along y. Near an edge two neighbours become the same pixel,
// so the border is repeated.
void scale_bilinear(const uint8_t *p_src, uint8_t *r_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height, int p_channels, ComponentKind p_kind) {
	const uint32_t FRAC_BITS = 8;
	const uint32_t FRAC_LEN = 1u << FRAC_BITS;
	const uint32_t FRAC_HALF = FRAC_LEN >> 1;
	const uint32_t FRAC_MASK = FRAC_LEN - 1;
	const uint32_t cc = uint32_t(p_channels);

	for (uint32_t i = 0; i < p_dst_height; i++) {
		// Position of the row centre in 1/256 source rows. For 2 rows scaled to 4, row 1 gives 1.5
		// * 2 * 256 / 4 = 192; the rows to mix are then (192 - 128) >> 8 = 0 and (192 + 128) >> 8
		// = 1.
		const uint32_t src_yofs_up_fp = uint32_t((i + 0.5) * p_src_height * FRAC_LEN / p_dst_height);
		// The guard keeps the unsigned subtraction from wrapping in the first half pixel.
		const uint32_t src_yofs_up = src_yofs_up_fp >= FRAC_HALF ? (src_yofs_up_fp - FRAC_HALF) >> FRAC_BITS : 0;
		uint32_t src_yofs_down = (src_yofs_up_fp + FRAC_HALF) >> FRAC_BITS;
		// In the last half pixel the lower row would lie past the image: row 3 of the same example
		// gives 448 and then (448 + 128) >> 8 = 2, which is pulled back to 1.
		if (src_yofs_down >= p_src_height) {
			src_yofs_down = p_src_height - 1;
		}
		uint32_t src_yofs_frac = src_yofs_up_fp & FRAC_MASK;
		// The fraction is measured from the pixel edge but the weight from the pixel centre, so it
		// moves by half a pixel modulo 256. 192 becomes 64, which gives the lower row a quarter.
		src_yofs_frac = src_yofs_frac >= FRAC_HALF ? src_yofs_frac - FRAC_HALF : src_yofs_frac + FRAC_HALF;
		const uint64_t y_ofs_up = uint64_t(src_yofs_up) * p_src_width * cc;
		const uint64_t y_ofs_down = uint64_t(src_yofs_down) * p_src_width * cc;

		for (uint32_t j = 0; j < p_dst_width; j++) {
			const uint32_t src_xofs_left_fp = uint32_t((j + 0.5) * p_src_width * FRAC_LEN / p_dst_width);
			uint32_t src_xofs_left = src_xofs_left_fp >= FRAC_HALF ? (src_xofs_left_fp - FRAC_HALF) >> FRAC_BITS : 0;
			uint32_t src_xofs_right = (src_xofs_left_fp + FRAC_HALF) >> FRAC_BITS;
			if (src_xofs_right >= p_src_width) {
				src_xofs_right = p_src_width - 1;
			}
			uint32_t src_xofs_frac = src_xofs_left_fp & FRAC_MASK;
			src_xofs_frac = src_xofs_frac >= FRAC_HALF ? src_xofs_frac - FRAC_HALF : src_xofs_frac + FRAC_HALF;
			// From here on the offsets count channels, not pixels, to match the row offsets.
			src_xofs_left *= cc;
			src_xofs_right *= cc;

			for (uint32_t l = 0; l < cc; l++) {
				// The first digit picks left or right, the second the upper or lower row.
				const uint64_t i00 = y_ofs_up + src_xofs_left + l;
				const uint64_t i10 = y_ofs_up + src_xofs_right + l;
				const uint64_t i01 = y_ofs_down + src_xofs_left + l;
				const uint64_t i11 = y_ofs_down + src_xofs_right + l;
				const uint64_t out = (uint64_t(i) * p_dst_width + j) * cc + l;
				if (p_kind == COMPONENT_BYTE) {
					// Unsigned on purpose: differences wrap around and the final byte comes out right.
					const uint32_t p00 = uint32_t(p_src[i00]) << FRAC_BITS;
					const uint32_t p10 = uint32_t(p_src[i10]) << FRAC_BITS;
					const uint32_t p01 = uint32_t(p_src[i01]) << FRAC_BITS;
					const uint32_t p11 = uint32_t(p_src[i11]) << FRAC_BITS;
					// Going from 100 to 200 with a weight of 64 gives 25600 + 6400 = 32000, which
					// is 125 after the last shift. Going from 200 to 100 wraps, leaving 65536 +
					// 175 after that shift when both rows agree, and the cast to a byte keeps 175.
					const uint32_t interp_up = p00 + (((p10 - p00) * src_xofs_frac) >> FRAC_BITS);
					const uint32_t interp_down = p01 + (((p11 - p01) * src_xofs_frac) >> FRAC_BITS);
					uint32_t interp = interp_up + (((interp_down - interp_up) * src_yofs_frac) >> FRAC_BITS);
					interp >>= FRAC_BITS;
					r_dst[out] = uint8_t(interp);
				} else {
					const float xofs_frac = float(src_xofs_frac) / (1 << FRAC_BITS);
					const float yofs_frac = float(src_yofs_frac) / (1 << FRAC_BITS);
					const bool half = p_kind == COMPONENT_HALF;
					const size_t step = half ? 2 : 4;
					auto read = [&](uint64_t p_index) {
						return half ? half_to_float(load_unaligned<uint16_t>(p_src + p_index * step)) : load_unaligned<float>(p_src + p_index * step);
					};
					const float p00 = read(i00);
					const float p10 = read(i10);
					const float p01 = read(i01);
					const float p11 = read(i11);
					const float interp_up = p00 + (p10 - p00) * xofs_frac;
					const float interp_down = p01 + (p11 - p01) * xofs_frac;
					const float interp = interp_up + ((interp_down - interp_up) * yofs_frac);
					if (half) {
						store_unaligned<uint16_t>(r_dst + out * step, half_from_float(interp));
					} else {
						store_unaligned<float>(r_dst + out * step, interp);
					}
				}
			}
		}
	}
}

// A zero vector stays zero, as Vector3 does not divide by a zero length.
void renormalize_rgb(float &r_x, float &r_y, float &r_z) {
	Vector3 n(r_x, r_y, r_z);
	n.normalize();
	r_x = n.x;
	r_y = n.y;
	r_z = n.z;
}

// One mipmap level from the one above: 2 x 2 box filter, a side of 1 repeating its pixel.
void generate_level(const uint8_t *p_src, uint8_t *r_dst, uint32_t p_width, uint32_t p_height, Image::Format p_format, bool p_renormalize) {
	// Halving rounds down, so an odd side above 1 loses its last line: 5 columns give 2, built
	// from columns 0 to 3.
	const uint32_t dst_w = std::max(p_width >> 1, 1u);
	const uint32_t dst_h = std::max(p_height >> 1, 1u);
	const int ps = pixel_size(p_format);
	const int cc = is_byte_format(p_format) ? ps : float_channels(p_format);
	// A vector needs three channels, so one- and two-channel formats ignore the request.
	const bool renormalize = p_renormalize && cc >= 3;
	// On a side of 1 there is no neighbour, and an offset of 0 reads the same pixel again instead
	// of one from the next row or past the level.
	const uint32_t right = p_width == 1 ? 0 : 1;
	const uint32_t down = p_height == 1 ? 0 : 1;

	for (uint32_t y = 0; y < dst_h; y++) {
		for (uint32_t x = 0; x < dst_w; x++) {
			const uint64_t a = (uint64_t(y * 2) * p_width + x * 2);
			const uint64_t b = a + right;
			const uint64_t c = a + uint64_t(down) * p_width;
			const uint64_t d = c + right;
			uint8_t *out = r_dst + (uint64_t(y) * dst_w + x) * ps;
			if (is_byte_format(p_format)) {
				for (int k = 0; k < cc; k++) {
					// Adding 2 before the division by 4 rounds to nearest: 10, 11, 11 and 11 sum
					// to 43, and 45 >> 2 is 11 where plain truncation gives 10.
					out[k] = uint8_t((uint32_t(p_src[a * ps + k]) + p_src[b * ps + k] + p_src[c * ps + k] + p_src[d * ps + k] + 2) >> 2);
				}
				if (renormalize) {
					// Bytes 0 to 255 are read as -1 to 1, normalised and mapped back. A component
					// of 0 lands on 127, and a fourth channel is left as averaged.
					float n[3] = { out[0] / 255.0f * 2.0f - 1.0f, out[1] / 255.0f * 2.0f - 1.0f, out[2] / 255.0f * 2.0f - 1.0f };
					renormalize_rgb(n[0], n[1], n[2]);
					for (int k = 0; k < 3; k++) {
						out[k] = uint8_t(std::clamp(int((n[k] + 1.0f) * 0.5f * 255.0f), 0, 255));
					}
				}
			} else {
				// Anything but a byte format is taken as half or float here, so generate_mipmaps
				// has to turn the packed formats away beforehand.
				const bool half = is_half_format(p_format);
				const size_t step = half ? 2 : 4;
				float values[4] = { 0, 0, 0, 0 };
				for (int k = 0; k < cc; k++) {
					float sum = 0.0f;
					for (uint64_t p : { a, b, c, d }) {
						const uint8_t *at = p_src + (p * cc + k) * step;
						sum += half ? half_to_float(load_unaligned<uint16_t>(at)) : load_unaligned<float>(at);
					}
					values[k] = sum * 0.25f;
				}
				if (renormalize) {
					// Float and half channels are taken as vector components as they stand,
					// without the remapping done for bytes.
					renormalize_rgb(values[0], values[1], values[2]);
				}
				for (int k = 0; k < cc; k++) {
					uint8_t *at = out + k * step;
					if (half) {
						store_unaligned<uint16_t>(at, half_from_float(values[k]));
					} else {
						store_unaligned<float>(at, values[k]);
					}
				}
			}
		}
	}
}

// Encodes one colour at a pixel index that counts straight through the array, so an index past the
// first level reaches into the mipmaps. convert relies on this to handle all levels in one loop.
void store_pixel(Image::Format p_format, uint8_t *r_data, int64_t p_pixel, const Color &p_color) {
	uint8_t *at = r_data + p_pixel * pixel_size(p_format);
	switch (p_format) {
		case Image::FORMAT_L8:
			// get_v is the largest of red, green and blue, whereas convert_bytes takes the
			// average. Pure red stored here gives 255, while converting an RGB8 pixel of the same
			// colour gives 85.
			at[0] = quantize(p_color.get_v(), 255.0);
			break;
		case Image::FORMAT_LA8:
			at[0] = quantize(p_color.get_v(), 255.0);
			at[1] = quantize(p_color.a, 255.0);
			break;
		case Image::FORMAT_R8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8: {
			const int channels = pixel_size(p_format);
			for (int i = 0; i < channels; i++) {
				at[i] = quantize(p_color.components[i], 255.0);
			}
		} break;
		case Image::FORMAT_RGBA4444: {
			// Red sits in the top four bits and alpha in the lowest: opaque red is 0xF00F.
			const uint16_t value = uint16_t((quantize(p_color.r, 15.0) << 12) | (quantize(p_color.g, 15.0) << 8) | (quantize(p_color.b, 15.0) << 4) | quantize(p_color.a, 15.0));
			store_unaligned<uint16_t>(at, value);
		} break;
		case Image::FORMAT_RGB565: {
			// Red is in the low five bits here and blue in the top five, so pure red is 0x001F.
			// load_pixel has to unpack the same way.
			const uint16_t value = uint16_t(quantize(p_color.r, 31.0) | (quantize(p_color.g, 63.0) << 5) | (quantize(p_color.b, 31.0) << 11));
			store_unaligned<uint16_t>(at, value);
		} break;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			const int channels = float_channels(p_format);
			for (int i = 0; i < channels; i++) {
				// No clamping, so values above 1 or below 0 survive in the float formats.
				store_unaligned<float>(at + 4 * i, p_color.components[i]);
			}
		} break;
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const int channels = float_channels(p_format);
			for (int i = 0; i < channels; i++) {
				store_unaligned<uint16_t>(at + 2 * i, half_from_float(p_color.components[i]));
			}
		} break;
		default:
			STANDIN_NOT_IMPLEMENTED("Image pixels in the RGBE9995 format");
			break;
	}
}

// Counterpart of store_pixel with the same pixel index. Colour channels the format lacks read as
// 0, except that gray formats repeat their one value, and a missing alpha reads as 1, which lets
// callers treat such a format as opaque.
Color load_pixel(Image::Format p_format, const uint8_t *p_data, int64_t p_pixel) {
	const uint8_t *at = p_data + p_pixel * pixel_size(p_format);
	switch (p_format) {
		case Image::FORMAT_L8: {
			const float l = at[0] / 255.0;
			return Color(l, l, l, 1);
		}
		case Image::FORMAT_LA8: {
			const float l = at[0] / 255.0;
			const float a = at[1] / 255.0;
			return Color(l, l, l, a);
		}
		case Image::FORMAT_R8:
			return Color(at[0] / 255.0, 0, 0, 1);
		case Image::FORMAT_RG8:
			return Color(at[0] / 255.0, at[1] / 255.0, 0, 1);
		case Image::FORMAT_RGB8:
			return Color(at[0] / 255.0, at[1] / 255.0, at[2] / 255.0, 1);
		case Image::FORMAT_RGBA8:
			return Color(at[0] / 255.0, at[1] / 255.0, at[2] / 255.0, at[3] / 255.0);
		case Image::FORMAT_RGBA4444: {
			const uint16_t u = load_unaligned<uint16_t>(at);
			return Color(((u >> 12) & 0xF) / 15.0, ((u >> 8) & 0xF) / 15.0, ((u >> 4) & 0xF) / 15.0, (u & 0xF) / 15.0);
		}
		case Image::FORMAT_RGB565: {
			const uint16_t u = load_unaligned<uint16_t>(at);
			return Color((u & 0x1F) / 31.0, ((u >> 5) & 0x3F) / 63.0, ((u >> 11) & 0x1F) / 31.0, 1);
		}
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			Color c(0, 0, 0, 1);
			const int channels = float_channels(p_format);
			for (int i = 0; i < channels; i++) {
				c.components[i] = load_unaligned<float>(at + 4 * i);
			}
			return c;
		}
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			Color c(0, 0, 0, 1);
			const int channels = float_channels(p_format);
			for (int i = 0; i < channels; i++) {
				c.components[i] = half_to_float(load_unaligned<uint16_t>(at + 2 * i));
			}
			return c;
		}
		default:
			STANDIN_NOT_IMPLEMENTED("Image pixels in the RGBE9995 format");
			return Color();
	}
}

} // namespace

// Allocates an image of the given size. Every check comes before the first assignment, so a
// refused call leaves the image as it was, which for a new one means empty.
void Image::_initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	ERR_FAIL_COND_MSG(p_width <= 0, "The Image width specified (" + itos(p_width) + " pixels) must be greater than 0 pixels.");
	ERR_FAIL_COND_MSG(p_height <= 0, "The Image height specified (" + itos(p_height) + " pixels) must be greater than 0 pixels.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, "The Image width specified (" + itos(p_width) + " pixels) cannot be greater than " + itos(MAX_WIDTH) + " pixels.");
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, "The Image height specified (" + itos(p_height) + " pixels) cannot be greater than " + itos(MAX_HEIGHT) + " pixels.");
	ERR_FAIL_COND_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "Too many pixels for Image. Maximum is " + itos(MAX_WIDTH) + "x" + itos(MAX_HEIGHT) + " = " + itos(MAX_PIXELS) + " pixels.");
	ERR_FAIL_COND_MSG(int(p_format) < 0 || int(p_format) >= int(FORMAT_MAX), "The Image format specified (" + itos(p_format) + ") is out of range. See Image's Format enum.");
	if (is_compressed_format(p_format)) {
		STANDIN_NOT_IMPLEMENTED("compressed Image formats");
		return;
	}
	PackedByteArray data;
	data.resize(image_data_size(p_width, p_height, p_format, p_use_mipmaps));
	_data = data;
	_width = p_width;
	_height = p_height;
	_mipmaps = p_use_mipmaps;
	_format = p_format;
}

// Takes ready pixel data under the same limits as _initialize_data, with the extra demand that the
// byte count fits exactly.
void Image::_set_data_checked(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data) {
	ERR_FAIL_COND_MSG(p_width <= 0, "The Image width specified (" + itos(p_width) + " pixels) must be greater than 0 pixels.");
	ERR_FAIL_COND_MSG(p_height <= 0, "The Image height specified (" + itos(p_height) + " pixels) must be greater than 0 pixels.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, "The Image width specified (" + itos(p_width) + " pixels) cannot be greater than " + itos(MAX_WIDTH) + " pixels.");
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, "The Image height specified (" + itos(p_height) + " pixels) cannot be greater than " + itos(MAX_HEIGHT) + " pixels.");
	ERR_FAIL_COND_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "Too many pixels for Image. Maximum is " + itos(MAX_WIDTH) + "x" + itos(MAX_HEIGHT) + " = " + itos(MAX_PIXELS) + " pixels.");
	ERR_FAIL_COND_MSG(int(p_format) < 0 || int(p_format) >= int(FORMAT_MAX), "The Image format specified (" + itos(p_format) + ") is out of range. See Image's Format enum.");
	if (is_compressed_format(p_format)) {
		STANDIN_NOT_IMPLEMENTED("compressed Image formats");
		return;
	}
	const int64_t size = image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	// Later loops trust the size implied by the fields and do not check the array again. An RGB8
	// image of 2x2 needs 12 bytes, or 12 + 3 = 15 with mipmaps; larger arrays are refused as well
	// as smaller ones.
	ERR_FAIL_COND_MSG(p_data.size() != size, "Expected Image data size of " + itos(p_width) + "x" + itos(p_height) + "x" + itos(pixel_size(p_format)) + " (" + FORMAT_NAMES[p_format] + ")" + (p_use_mipmaps ? ", with mipmaps" : "") + " = " + itos(size) + " bytes, got " + itos(p_data.size()) + " bytes instead.");
	_data = p_data;
	_width = p_width;
	_height = p_height;
	_mipmaps = p_use_mipmaps;
	_format = p_format;
}

// Existing mipmaps are converted along with the image rather than generated anew, so the mipmap
// flag stays as it is.
void Image::convert(Format p_format) {
	ERR_FAIL_COND_MSG(int(p_format) < 0 || int(p_format) >= int(FORMAT_MAX), "The Image format specified (" + itos(p_format) + ") is out of range. See Image's Format enum.");
	if (_data.is_empty() || p_format == _format) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed_format(_format) || is_compressed_format(p_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	// Counts the pixels of all levels: 84 bytes of RGBA8 for a 4x4 image with mipmaps are 21
	// pixels.
	const int64_t pixels = _data.size() / pixel_size(_format);
	PackedByteArray converted;
	converted.resize(pixels * pixel_size(p_format));
	if (is_byte_format(_format) && is_byte_format(p_format)) {
		convert_bytes(_data.ptr(), converted.ptrw(), pixels, byte_layout(_format), byte_layout(p_format));
	} else {
		// Through colours, pixel by pixel; every level has the same layout, so all of them at once.
		uint8_t *w = converted.ptrw();
		const uint8_t *r = _data.ptr();
		for (int64_t i = 0; i < pixels; i++) {
			store_pixel(p_format, w, i, load_pixel(_format, r, i));
		}
	}
	_data = converted;
	_format = p_format;
}

int32_t Image::get_mipmap_count() const {
	return _mipmaps ? required_mipmaps(_width, _height) : 0;
}

int32_t Image::get_mipmap_offset(int32_t p_mipmap) const {
	// Level 0 is allowed even without mipmaps, hence the + 1. A level out of range gives -1.
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t offset = 0;
	int32_t w = 0;
	int32_t h = 0;
	mipmap_offset_and_size(_width, _height, _format, p_mipmap, offset, w, h);
	// The binding layer declares the answer as 32 bits.
	return int32_t(offset);
}

// Rounds each side up to a power of two and leaves the scaling to resize: 5x3 becomes 8x4, or 8x8
// when square.
void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_empty(), "Cannot resize an empty image.");
	auto next_power_of_2 = [](int32_t p_value) {
		int64_t v = 1;
		while (v < p_value) {
			v <<= 1;
		}
		return int32_t(std::min<int64_t>(v, MAX_WIDTH));
	};
	int32_t w = next_power_of_2(_width);
	int32_t h = next_power_of_2(_height);
	if (p_square) {
		w = h = std::max(w, h);
	}
	if (w == _width && h == _height) {
		return;
	}
	resize(w, h, p_interpolation);
}

// Scales level 0 into a new array, then puts it in place and rebuilds the mipmaps from the result
// instead of scaling them.
void Image::resize(int32_t p_width, int32_t p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(_data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, "Image width cannot be greater than " + itos(MAX_WIDTH) + ".");
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, "Image height cannot be greater than " + itos(MAX_HEIGHT) + ".");
	ERR_FAIL_COND_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "Too many pixels for image, maximum is " + itos(MAX_PIXELS));
	if (p_width == _width && p_height == _height) {
		return;
	}

	const int ps = pixel_size(_format);
	PackedByteArray resized;
	resized.resize(int64_t(p_width) * p_height * ps);
	const uint8_t *r = _data.ptr();
	uint8_t *w = resized.ptrw();
	bool bilinear = p_interpolation != INTERPOLATE_NEAREST;
	if (p_interpolation == INTERPOLATE_CUBIC || p_interpolation == INTERPOLATE_LANCZOS) {
		STANDIN_NOT_IMPLEMENTED("Image cubic and Lanczos resizing (bilinear is used)");
	}
	// Packed formats keep several channels in one word, which the bilinear filter cannot take
	// apart, so whole pixels are copied instead.
	if (!is_byte_format(_format) && !is_float_format(_format) && !is_half_format(_format)) {
		bilinear = false;
	}
	if (bilinear) {
		const ComponentKind kind = is_byte_format(_format) ? COMPONENT_BYTE : (is_half_format(_format) ? COMPONENT_HALF : COMPONENT_FLOAT);
		const int channels = is_byte_format(_format) ? ps : float_channels(_format);
		scale_bilinear(r, w, uint32_t(_width), uint32_t(_height), uint32_t(p_width), uint32_t(p_height), channels, kind);
	} else {
		scale_nearest(r, w, uint32_t(_width), uint32_t(_height), uint32_t(p_width), uint32_t(p_height), ps);
	}

	const bool had_mipmaps = _mipmaps;
	_data = resized;
	_width = p_width;
	_height = p_height;
	// The new array holds level 0 alone, and generate_mipmaps works from the fields, so all of
	// them must be set before it runs. If it refuses the format, the image stays consistent
	// without mipmaps.
	_mipmaps = false;
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

// Keeps the top left corner. It can also enlarge, and on an image without data it just sets up an
// array of the new size.
void Image::crop(int32_t p_width, int32_t p_height) {
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0 || p_height <= 0, "The cropped size must be greater than 0 pixels.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH || p_height > MAX_HEIGHT, "The cropped size is too large.");
	ERR_FAIL_COND_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "Too many pixels for image, maximum is " + itos(MAX_PIXELS));
	if (p_width == _width && p_height == _height) {
		return;
	}
	const int ps = pixel_size(_format);
	PackedByteArray cropped;
	cropped.resize(int64_t(p_width) * p_height * ps);
	if (!_data.is_empty()) {
		const uint8_t *r = _data.ptr();
		uint8_t *w = cropped.ptrw();
		// Limits the copy to the area both sizes share. From 4x4 to 6x2, two rows of 4 pixels are
		// copied, one at a time because rows start 4 pixels apart in the source and 6 in the
		// target.
		const int32_t rows = std::min(p_height, _height);
		const int32_t columns = std::min(p_width, _width);
		for (int32_t y = 0; y < rows; y++) {
			std::memcpy(w + int64_t(y) * p_width * ps, r + int64_t(y) * _width * ps, size_t(columns) * ps);
		}
	}
	const bool had_mipmaps = _mipmaps;
	_data = cropped;
	_width = p_width;
	_height = p_height;
	_mipmaps = false;
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot flip_x in compressed image formats.");
	if (_data.is_empty()) {
		return;
	}
	const bool had_mipmaps = _mipmaps;
	// Dropped before ptrw is taken, since resizing the array may move its storage and leave the
	// pointer dangling.
	clear_mipmaps();
	const int ps = pixel_size(_format);
	uint8_t *w = _data.ptrw();
	for (int32_t y = 0; y < _height; y++) {
		// Stops at the middle, as going on would swap each pair back. With 5 columns, 0 and 1
		// trade places with 4 and 3, and column 2 stays.
		for (int32_t x = 0; x < _width / 2; x++) {
			uint8_t *a = w + (int64_t(y) * _width + x) * ps;
			uint8_t *b = w + (int64_t(y) * _width + (_width - 1 - x)) * ps;
			std::swap_ranges(a, a + ps, b);
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

// Same scheme as flip_x with whole rows as units, so the format matters only for the row length.
void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot flip_y in compressed image formats.");
	if (_data.is_empty()) {
		return;
	}
	const bool had_mipmaps = _mipmaps;
	clear_mipmaps();
	const int64_t row = int64_t(_width) * pixel_size(_format);
	uint8_t *w = _data.ptrw();
	for (int32_t y = 0; y < _height / 2; y++) {
		uint8_t *a = w + y * row;
		uint8_t *b = w + (_height - 1 - y) * row;
		std::swap_ranges(a, a + row, b);
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

// Builds every level down to 1x1, each from the one before. Existing mipmaps are overwritten, so
// calling it again after changing pixels refreshes them. With p_renormalize, averaged vectors are
// brought back to unit length.
Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed_format(_format), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(_format == FORMAT_RGBA4444, ERR_UNAVAILABLE, "Cannot generate mipmaps from RGBA4444 format.");
	ERR_FAIL_COND_V_MSG(_width == 0 || _height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");
	if (_format == FORMAT_RGB565 || _format == FORMAT_RGBE9995) {
		STANDIN_NOT_IMPLEMENTED("Image mipmaps for the RGB565 and RGBE9995 formats");
		return ERR_UNAVAILABLE;
	}

	const int32_t levels = required_mipmaps(_width, _height);
	PackedByteArray data = _data;
	// Growing keeps level 0 at the front. Room for all levels is made at once so that the pointer
	// below stays valid through the loop.
	data.resize(image_data_size(_width, _height, _format, true));
	uint8_t *w = data.ptrw();
	int64_t previous_offset = 0;
	int32_t previous_w = _width;
	int32_t previous_h = _height;
	for (int32_t level = 1; level <= levels; level++) {
		int64_t offset = 0;
		int32_t lw = 0;
		int32_t lh = 0;
		mipmap_offset_and_size(_width, _height, _format, level, offset, lw, lh);
		// Source and target share one array but do not overlap, as each level begins where the
		// previous one ends. For 4x2 in L8 the levels start at 0, 8 and 10, and the array has 11
		// bytes.
		generate_level(w + previous_offset, w + offset, uint32_t(previous_w), uint32_t(previous_h), _format, p_renormalize);
		previous_offset = offset;
		previous_w = lw;
		previous_h = lh;
	}
	_data = data;
	_mipmaps = true;
	return OK;
}

// Cuts the array after level 0, which leaves the image itself untouched because it comes first.
void Image::clear_mipmaps() {
	if (!_mipmaps || _data.is_empty()) {
		_mipmaps = false;
		return;
	}
	_data.resize(image_data_size(_width, _height, _format, false));
	_mipmaps = false;
}

Ref<Image> Image::create(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	return create_empty(p_width, p_height, p_use_mipmaps, p_format);
}

Ref<Image> Image::create_empty(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	// As in the engine, a refused size still gives an image, an empty one.
	Ref<Image> image;
	image.instantiate();
	image->_initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

// Refused data gives an empty image rather than a null reference, so callers should test is_empty.
Ref<Image> Image::create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->_set_data_checked(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

void Image::set_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data) {
	_set_data_checked(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

// Judges level 0 alone. Formats without alpha, and images without data, count as ALPHA_NONE.
Image::AlphaMode Image::detect_alpha() const {
	if (_data.is_empty() || (_format != FORMAT_LA8 && _format != FORMAT_RGBA8 && _format != FORMAT_RGBAF && _format != FORMAT_RGBAH && _format != FORMAT_RGBA4444)) {
		return ALPHA_NONE;
	}
	bool bit = false;
	const uint8_t *r = _data.ptr();
	const int64_t pixels = int64_t(_width) * _height;
	for (int64_t i = 0; i < pixels; i++) {
		const float a = load_pixel(_format, r, i).a;
		if (a > 0.0f && a < 1.0f) {
			return ALPHA_BLEND;
		}
		if (a <= 0.0f) {
			// Remembered rather than returned, as a later pixel may still call for blending.
			// Alphas of 0 and 1 alone end as ALPHA_BIT; a 0.5 among them gives ALPHA_BLEND.
			bit = true;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

// True only if no pixel of level 0 has an alpha above 0. An image without data or without an alpha
// channel is not reported as invisible.
bool Image::is_invisible() const {
	if (_data.is_empty() || (_format != FORMAT_LA8 && _format != FORMAT_RGBA8 && _format != FORMAT_RGBAF && _format != FORMAT_RGBAH && _format != FORMAT_RGBA4444)) {
		return false;
	}
	const uint8_t *r = _data.ptr();
	const int64_t pixels = int64_t(_width) * _height;
	for (int64_t i = 0; i < pixels; i++) {
		if (load_pixel(_format, r, i).a > 0.0f) {
			return false;
		}
	}
	return true;
}

// Changes level 0 only, as fill_rect and set_pixel do; mipmaps follow at the next generate_mipmaps
// call.
void Image::fill(const Color &p_color) {
	if (_data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot fill in compressed image formats.");
	const int ps = pixel_size(_format);
	uint8_t *w = _data.ptrw();
	store_pixel(_format, w, 0, p_color);
	const int64_t pixels = int64_t(_width) * _height;
	for (int64_t i = 1; i < pixels; i++) {
		std::memcpy(w + i * ps, w, size_t(ps));
	}
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (_data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot fill rect in compressed image formats.");
	// abs turns a negative size into the same area with a positive one, and the intersection clips
	// it so that the loops need no bounds checks. In a 10x10 image, position (5, 5) with size (-3,
	// -3) becomes (2, 2) with size (3, 3).
	const Rect2i r = Rect2i(0, 0, _width, _height).intersection(p_rect.abs());
	if (!r.has_area()) {
		return;
	}
	uint8_t *w = _data.ptrw();
	for (int32_t y = r.position.y; y < r.position.y + r.size.y; y++) {
		for (int32_t x = r.position.x; x < r.position.x + r.size.x; x++) {
			store_pixel(_format, w, int64_t(y) * _width + x, p_color);
		}
	}
}

// Finds the smallest rectangle around the pixels with an alpha above 0. Formats not listed give
// the whole image at once; RGB565 is scanned, but its pixels load with an alpha of 1 and lead to
// the same answer.
Rect2i Image::get_used_rect() const {
	if (_format != FORMAT_LA8 && _format != FORMAT_RGBA8 && _format != FORMAT_RGBAF && _format != FORMAT_RGBAH && _format != FORMAT_RGBA4444 && _format != FORMAT_RGB565) {
		return Rect2i(0, 0, _width, _height);
	}
	// The limits start inverted, so the first visible pixel sets all four, and maxx still at -1
	// means that none was found.
	int32_t minx = _width;
	int32_t miny = _height;
	int32_t maxx = -1;
	int32_t maxy = -1;
	for (int32_t y = 0; y < _height; y++) {
		for (int32_t x = 0; x < _width; x++) {
			if (!(get_pixel(x, y).a > 0)) {
				continue;
			}
			minx = std::min(minx, x);
			miny = std::min(miny, y);
			maxx = std::max(maxx, x);
			maxy = std::max(maxy, y);
		}
	}
	if (maxx == -1) {
		return Rect2i();
	}
	// Both ends are inclusive, so columns 2 to 5 make a width of 4.
	return Rect2i(minx, miny, maxx - minx + 1, maxy - miny + 1);
}

// A region size that create_empty refuses, zero and negative ones included, gives an empty image.
Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> image = create_empty(p_region.size.x, p_region.size.y, _mipmaps, _format);
	if (image->is_empty()) {
		return image;
	}
	// The cast is needed because Ref holds a non-const pointer; blit_rect only reads from its
	// source.
	image->blit_rect(Ref<Image>(const_cast<Image *>(this)), p_region, Vector2i(0, 0));
	return image;
}

// Copies raw pixel bytes without blending or conversion, which is why both formats must be equal.
// Mipmaps take no part.
void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dst) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	ERR_FAIL_COND(_data.is_empty() || p_src->_data.is_empty());
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot blit_rect in compressed image formats.");
	ERR_FAIL_COND_MSG(_format != p_src->_format, "Cannot blit_rect from an image of a different format.");
	const Rect2i src_rect = p_src_rect.abs();
	const int ps = pixel_size(_format);
	// Copy first: the source may be this image.
	const PackedByteArray source = p_src->_data;
	const uint8_t *r = source.ptr();
	uint8_t *w = _data.ptrw();
	for (int32_t y = 0; y < src_rect.size.y; y++) {
		const int64_t sy = int64_t(src_rect.position.y) + y;
		const int64_t dy = int64_t(p_dst.y) + y;
		// Clipping is done line by line and pixel by pixel, so what remains keeps its place: with
		// a source x of -1, the first column is skipped and the second still lands at p_dst.x + 1.
		if (sy < 0 || sy >= p_src->_height || dy < 0 || dy >= _height) {
			continue;
		}
		for (int32_t x = 0; x < src_rect.size.x; x++) {
			const int64_t sx = int64_t(src_rect.position.x) + x;
			const int64_t dx = int64_t(p_dst.x) + x;
			if (sx < 0 || sx >= p_src->_width || dx < 0 || dx >= _width) {
				continue;
			}
			std::memcpy(w + (dy * _width + dx) * ps, r + (sy * p_src->_width + sx) * ps, size_t(ps));
		}
	}
}

void Image::copy_from(const Ref<Image> &p_src) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot copy image from a null image.");
	if (p_src.ptr() == this) {
		return;
	}
	_width = p_src->_width;
	_height = p_src->_height;
	_mipmaps = p_src->_mipmaps;
	_format = p_src->_format;
	_data = p_src->_data;
}

Color Image::get_pixel(int32_t p_x, int32_t p_y) const {
	// With a width of 0 every x fails here, so an image without size never gets to its data.
	ERR_FAIL_INDEX_V(p_x, _width, Color());
	ERR_FAIL_INDEX_V(p_y, _height, Color());
	ERR_FAIL_COND_V_MSG(is_compressed_format(_format), Color(), "Cannot use get_pixel in compressed image formats.");
	return load_pixel(_format, _data.ptr(), int64_t(p_y) * _width + p_x);
}

// A position outside the image is an error and changes nothing, unlike fill_rect, which clips.
void Image::set_pixel(int32_t p_x, int32_t p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, _width);
	ERR_FAIL_INDEX(p_y, _height);
	ERR_FAIL_COND_MSG(is_compressed_format(_format), "Cannot use set_pixel in compressed image formats.");
	store_pixel(_format, _data.ptrw(), int64_t(p_y) * _width + p_x, p_color);
}

bool Image::is_compressed() const {
	return is_compressed_format(_format);
}

// p_source must really be an Image, as the static_cast checks nothing at run time. p_subresources
// matters only to the base class.
void Image::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const Image &source = static_cast<const Image &>(p_source);
	_width = source._width;
	_height = source._height;
	_mipmaps = source._mipmaps;
	_format = source._format;
	_data = source._data;
}

void Image::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Image::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Image::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Image::get_size);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_format"), &Image::get_format);
	ClassDB::bind_method(D_METHOD("get_data"), &Image::get_data);
	ClassDB::bind_method(D_METHOD("convert", "format"), &Image::convert);
	ClassDB::bind_method(D_METHOD("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(D_METHOD("get_mipmap_offset", "mipmap"), &Image::get_mipmap_offset);
	// DEFVAL fills trailing arguments, so a script calling resize_to_po2 without any gets sides
	// rounded separately and the bilinear filter.
	ClassDB::bind_method(D_METHOD("resize_to_po2", "square", "interpolation"), &Image::resize_to_po2, DEFVAL(false), DEFVAL(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("resize", "width", "height", "interpolation"), &Image::resize, DEFVAL(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("crop", "width", "height"), &Image::crop);
	ClassDB::bind_method(D_METHOD("flip_x"), &Image::flip_x);
	ClassDB::bind_method(D_METHOD("flip_y"), &Image::flip_y);
	ClassDB::bind_method(D_METHOD("generate_mipmaps", "renormalize"), &Image::generate_mipmaps, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("clear_mipmaps"), &Image::clear_mipmaps);
	ClassDB::bind_static_method("Image", D_METHOD("create", "width", "height", "use_mipmaps", "format"), &Image::create);
	ClassDB::bind_static_method("Image", D_METHOD("create_empty", "width", "height", "use_mipmaps", "format"), &Image::create_empty);
	ClassDB::bind_static_method("Image", D_METHOD("create_from_data", "width", "height", "use_mipmaps", "format", "data"), &Image::create_from_data);
	ClassDB::bind_method(D_METHOD("set_data", "width", "height", "use_mipmaps", "format", "data"), &Image::set_data);
	ClassDB::bind_method(D_METHOD("is_empty"), &Image::is_empty);
	ClassDB::bind_method(D_METHOD("load", "path"), &Image::load);
	ClassDB::bind_static_method("Image", D_METHOD("load_from_file", "path"), &Image::load_from_file);
	ClassDB::bind_method(D_METHOD("save_png", "path"), &Image::save_png);
	ClassDB::bind_method(D_METHOD("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(D_METHOD("load_png_from_buffer", "buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(D_METHOD("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(D_METHOD("is_invisible"), &Image::is_invisible);
	ClassDB::bind_method(D_METHOD("fill", "color"), &Image::fill);
	ClassDB::bind_method(D_METHOD("fill_rect", "rect", "color"), &Image::fill_rect);
	ClassDB::bind_method(D_METHOD("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(D_METHOD("get_region", "region"), &Image::get_region);
	ClassDB::bind_method(D_METHOD("blit_rect", "src", "src_rect", "dst"), &Image::blit_rect);
	ClassDB::bind_method(D_METHOD("copy_from", "src"), &Image::copy_from);
	ClassDB::bind_method(D_METHOD("get_pixelv", "point"), &Image::get_pixelv);
	ClassDB::bind_method(D_METHOD("get_pixel", "x", "y"), &Image::get_pixel);
	ClassDB::bind_method(D_METHOD("set_pixelv", "point", "color"), &Image::set_pixelv);
	ClassDB::bind_method(D_METHOD("set_pixel", "x", "y", "color"), &Image::set_pixel);
	ClassDB::bind_method(D_METHOD("is_compressed"), &Image::is_compressed);

	BIND_CONSTANT(MAX_WIDTH);
	BIND_CONSTANT(MAX_HEIGHT);

	BIND_ENUM_CONSTANT(FORMAT_L8);
	BIND_ENUM_CONSTANT(FORMAT_LA8);
	BIND_ENUM_CONSTANT(FORMAT_R8);
	BIND_ENUM_CONSTANT(FORMAT_RG8);
	BIND_ENUM_CONSTANT(FORMAT_RGB8);
	BIND_ENUM_CONSTANT(FORMAT_RGBA8);
	BIND_ENUM_CONSTANT(FORMAT_RGBA4444);
	BIND_ENUM_CONSTANT(FORMAT_RGB565);
	BIND_ENUM_CONSTANT(FORMAT_RF);
	BIND_ENUM_CONSTANT(FORMAT_RGF);
	BIND_ENUM_CONSTANT(FORMAT_RGBF);
	BIND_ENUM_CONSTANT(FORMAT_RGBAF);
	BIND_ENUM_CONSTANT(FORMAT_RH);
	BIND_ENUM_CONSTANT(FORMAT_RGH);
	BIND_ENUM_CONSTANT(FORMAT_RGBH);
	BIND_ENUM_CONSTANT(FORMAT_RGBAH);
	BIND_ENUM_CONSTANT(FORMAT_RGBE9995);
	BIND_ENUM_CONSTANT(FORMAT_DXT1);
	BIND_ENUM_CONSTANT(FORMAT_DXT3);
	BIND_ENUM_CONSTANT(FORMAT_DXT5);
	BIND_ENUM_CONSTANT(FORMAT_RGTC_R);
	BIND_ENUM_CONSTANT(FORMAT_RGTC_RG);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBA);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBF);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBFU);
	BIND_ENUM_CONSTANT(FORMAT_ETC);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_R11);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_R11S);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11S);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGBA8);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8A1);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RA_AS_RG);
	BIND_ENUM_CONSTANT(FORMAT_DXT5_RA_AS_RG);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4_HDR);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8_HDR);
	// The number of formats, used for the range checks above, and not a format itself.
	BIND_ENUM_CONSTANT(FORMAT_MAX);

	BIND_ENUM_CONSTANT(INTERPOLATE_NEAREST);
	BIND_ENUM_CONSTANT(INTERPOLATE_BILINEAR);
	BIND_ENUM_CONSTANT(INTERPOLATE_CUBIC);
	BIND_ENUM_CONSTANT(INTERPOLATE_TRILINEAR);
	BIND_ENUM_CONSTANT(INTERPOLATE_LANCZOS);

	BIND_ENUM_CONSTANT(ALPHA_NONE);
	BIND_ENUM_CONSTANT(ALPHA_BIT);
	BIND_ENUM_CONSTANT(ALPHA_BLEND);
}

} // namespace godot
