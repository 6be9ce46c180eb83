#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

// CRC-32 in the form PNG uses: the register starts as all ones, bytes enter at the low end, and
// the result is inverted. It works bit by bit without a table, which is fast enough for the 17
// bytes it is given here.
uint32_t crc32_of(const uint8_t *p_data, size_t p_size) {
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = 0; i < p_size; i++) {
		crc ^= p_data[i];
		for (int k = 0; k < 8; k++) {
			// The subtraction gives all ones when the low bit is set and zero otherwise, so the
			// polynomial is applied only when a one is shifted out.
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
		}
	}
	return ~crc;
}

// Stores the value with its high byte first, as PNG does: 1283 becomes 00 00 05 03. It overwrites
// in place, so the vector must already hold four bytes from p_at.
void put_u32(std::vector<uint8_t> &r_bytes, size_t p_at, uint32_t p_value) {
	r_bytes[p_at] = uint8_t(p_value >> 24);
	r_bytes[p_at + 1] = uint8_t(p_value >> 16);
	r_bytes[p_at + 2] = uint8_t(p_value >> 8);
	r_bytes[p_at + 3] = uint8_t(p_value);
}

uint32_t get_u32(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
	// fit a signed int.
	return (uint32_t(p_bytes[p_at]) << 24) | (uint32_t(p_bytes[p_at + 1]) << 16) | (uint32_t(p_bytes[p_at + 2]) << 8) | uint32_t(p_bytes[p_at + 3]);
}

// The IHDR chunk follows the signature: length at 8, type at 12, data at 16 (width, height, ...), CRC at 29.
void set_ihdr_size(std::vector<uint8_t> &r_bytes, uint32_t p_width, uint32_t p_height) {
	put_u32(r_bytes, 16, p_width);
	put_u32(r_bytes, 20, p_height);
	// A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
	// Without the new CRC the decoder could refuse the file for its checksum, and the size under
	// test would not be what decides the result.
	put_u32(r_bytes, 29, crc32_of(&r_bytes[12], 17));
}

// Offset of the first chunk of the type, or 0.
size_t find_chunk(const std::vector<uint8_t> &p_bytes, const char *p_type) {
	size_t at = 8;
	// Twelve bytes is the smallest chunk: length, type and CRC around empty data. The check keeps
	// the reads of type and length inside the buffer.
	while (at + 12 <= p_bytes.size()) {
		if (std::memcmp(&p_bytes[at + 4], p_type, 4) == 0) {
			return at;
		}
		// The length counts only the data, so the other 12 bytes are added. From IHDR at 8 with 13
		// data bytes the walk goes to 8 + 12 + 13 = 33.
		at += 12 + get_u32(p_bytes, at);
	}
	// Offset 0 lies in the signature, so it can't be mistaken for a chunk.
	return 0;
}

std::vector<uint8_t> to_vector(const PackedByteArray &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

PackedByteArray to_packed(const std::vector<uint8_t> &p_bytes) {
	PackedByteArray result;
	result.resize(int64_t(p_bytes.size()));
	// An empty vector may have a null data pointer, which memcpy must not be given even for zero
	// bytes. The "empty" corruption case comes through here.
	if (!p_bytes.empty()) {
		std::memcpy(result.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return result;
}

// A small image whose every byte differs from its neighbours.
Ref<Image> pattern(Image::Format p_format, int p_width = 7, int p_height = 5) {
	Ref<Image> image = Image::create_empty(p_width, p_height, false, p_format);
	PackedByteArray data = image->get_data();
	for (int64_t i = 0; i < data.size(); i++) {
		// The values run 11, 48, 85 and so on. Because 37 is odd, no value repeats within 256
		// bytes, so a shifted or swapped byte shows up in the comparison.
		data.ptrw()[i] = uint8_t((i * 37 + 11) & 0xFF);
	}
	image->set_data(p_width, p_height, false, p_format, data);
	return image;
}

// A picture large enough to be encoded in many bands: smooth ramps (where the up and average filters win)
// beside patches of noise (where none does), so the rows choose different filters.
Ref<Image> large_picture(Image::Format p_format, int p_width, int p_height) {
	Ref<Image> image = Image::create_empty(p_width, p_height, false, p_format);
	PackedByteArray data = image->get_data();
	// Bytes per pixel, taken from the buffer length. This holds because the image has no mipmaps
	// and the formats passed in use one byte per channel.
	const int64_t channels = data.size() / (int64_t(p_width) * p_height);
	uint32_t noise = 12345u;
	for (int y = 0; y < p_height; y++) {
		for (int x = 0; x < p_width; x++) {
			for (int64_t c = 0; c < channels; c++) {
				// A fixed seed and unsigned wraparound give the same picture on each run. The
				// state also advances in smooth patches, and the top byte is used because the low
				// bits of such a generator repeat quickly.
				noise = noise * 1664525u + 1013904223u;
				// Tiles are 64 x 48 pixels and every third one along a row is noise: tiles 0 and 3
				// of the top row are noisy, 1 and 2 are smooth. Each tile row shifts the pattern
				// by one.
				const bool noisy = ((x / 64) + (y / 48)) % 3 == 0;
				data.ptrw()[(int64_t(y) * p_width + x) * channels + c] = noisy ? uint8_t(noise >> 24) : uint8_t(x + y * 2 + c * 40);
			}
		}
	}
	image->set_data(p_width, p_height, false, p_format, data);
	return image;
}

void write_file(const std::string &p_path, const std::string &p_text) {
	// Binary mode keeps line ends as given. The stream closes when the function returns, so a
	// program started afterwards sees the whole file.
	std::ofstream out(p_path, std::ios::binary);
	out << p_text;
}

// A file that can't be opened reads as an empty string, so the caller's comparison fails instead
// of this helper.
std::string read_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

class PngTest : public ::testing::Test {
protected:
	std::string dir;

	void SetUp() override {
		standin::initialize_engine();
		dir = test_util::fresh_test_dir("png");
		standin::set_user_root(dir);
	}
};

// Takes each format through a file, then a buffer, then a larger picture. Format and size are
// compared as well as bytes, because equal bytes alone would not show that the header was read
// correctly.
TEST_F(PngTest, EveryEightBitFormatSurvivesAFileRoundTrip) {
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 }) {
		SCOPED_TRACE(int(format));
		Ref<Image> original = pattern(format);
		ASSERT_EQ(original->save_png("user://round.png"), OK);
		Ref<Image> loaded;
		loaded.instantiate();
		ASSERT_EQ(loaded->load("user://round.png"), OK);
		EXPECT_EQ(loaded->get_format(), format);
		EXPECT_EQ(loaded->get_width(), 7);
		EXPECT_EQ(loaded->get_height(), 5);
		EXPECT_TRUE(loaded->get_data() == original->get_data());

		Ref<Image> from_buffer;
		from_buffer.instantiate();
		ASSERT_EQ(from_buffer->load_png_from_buffer(original->save_png_to_buffer()), OK);
		EXPECT_TRUE(from_buffer->get_data() == original->get_data());

		// Many bands, deflated apart and joined into one stream, decode to the same bytes, and the file
		// does not depend on how the bands were shared out.
		Ref<Image> large = large_picture(format, 1283, 397);
		// 397 is prime, so the rows can't be divided into equal bands of more than one row.
		const PackedByteArray encoded = large->save_png_to_buffer();
		Ref<Image> decoded;
		decoded.instantiate();
		ASSERT_EQ(decoded->load_png_from_buffer(encoded), OK);
		EXPECT_EQ(decoded->get_format(), format);
		EXPECT_EQ(decoded->get_width(), 1283);
		EXPECT_EQ(decoded->get_height(), 397);
		EXPECT_TRUE(decoded->get_data() == large->get_data());
		EXPECT_TRUE(large->save_png_to_buffer() == encoded);
		// About two thirds of the picture is smooth, so the file must come out smaller than the
		// raw pixels even though the noise hardly compresses.
		EXPECT_LT(encoded.size(), large->get_data().size());
	}
}

TEST_F(PngTest, OtherFormatsAreConvertedAndOnlyTheBaseLevelIsWritten) {
	// The second format is what the file is expected to load back as. PNG's two-channel type means
	// grey with alpha, so RG8 has to widen to RGB8, and the float formats drop to eight bits per
	// channel.
	const struct {
		Image::Format format;
		Image::Format written;
	} cases[] = {
		{ Image::FORMAT_RG8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBAF, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RGBF, Image::FORMAT_RGB8 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(int(c.format));
		Ref<Image> original = Image::create_empty(4, 3, false, c.format);
		original->fill(Color(0.4f, 0.8f, 0.2f, 0.6f));
		Ref<Image> loaded;
		loaded.instantiate();
		ASSERT_EQ(loaded->load_png_from_buffer(original->save_png_to_buffer()), OK);
		EXPECT_EQ(loaded->get_format(), c.written);
		// The expected pixels are made from a separate image, so the original keeps its format
		// while Image::convert supplies the reference rounding.
		Ref<Image> expected = Image::create_from_data(4, 3, false, c.format, original->get_data());
		expected->convert(c.written);
		EXPECT_TRUE(loaded->get_data() == expected->get_data());
	}
	// The base level takes 8 * 8 * 3 = 192 bytes, while the chain of 8, 4, 2 and 1 pixel squares
	// takes 255. Only the first 192 belong in the file.
	Ref<Image> mipmapped = pattern(Image::FORMAT_RGB8, 8, 8);
	ASSERT_EQ(mipmapped->generate_mipmaps(), OK);
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load_png_from_buffer(mipmapped->save_png_to_buffer()), OK);
	EXPECT_EQ(loaded->get_width(), 8);
	EXPECT_FALSE(loaded->has_mipmaps());
}

TEST_F(PngTest, SavedFileOpensInAnIndependentDecoder) {
	if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "python3 with zlib is not available";
	}
	// Walks the chunks, checks every CRC, inflates IDAT and unfilters nothing: the inflated size must be
	// height rows of one filter byte plus width * channels bytes.
	write_file(dir + "/check.py", R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    assert struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body) & 0xffffffff
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + length
    if kind == b'IEND': break
w, h, depth, ctype = ihdr[:4]
channels = {0: 1, 4: 2, 2: 3, 6: 4}[ctype]
assert len(zlib.decompress(idat)) == h * (1 + w * channels * depth // 8)
print(w, h, depth, channels)
)");
	const struct {
		Ref<Image> image;
		const char *expected;
	} cases[] = {
		{ pattern(Image::FORMAT_RGBA8, 33, 17), "33 17 8 4\n" },
		// Many bands in one zlib stream, its Adler-32 checked by the decompressor.
		{ large_picture(Image::FORMAT_RGB8, 1280, 720), "1280 720 8 3\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		ASSERT_EQ(c.image->save_png("user://shot.png"), OK);
		// Both output streams go to out.txt, so the same file holds the size line on success and
		// the Python traceback on failure.
		const std::string command = "python3 " + dir + "/check.py " + dir + "/shot.png > " + dir + "/out.txt 2>&1";
		ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir + "/out.txt");
		EXPECT_EQ(read_file(dir + "/out.txt"), c.expected);
	}
}

// Each case damages a copy of one valid file in one way. Cases that change the size go through
// set_ihdr_size, which keeps the header CRC correct, so the size itself has to cause the refusal.
TEST_F(PngTest, CorruptOrOversizedDataGivesAnErrorAndAnEmptyImage) {
	const std::vector<uint8_t> valid = to_vector(pattern(Image::FORMAT_RGBA8, 16, 16)->save_png_to_buffer());
	const size_t idat = find_chunk(valid, "IDAT");
	ASSERT_GT(idat, 0u);
	const uint32_t idat_length = get_u32(valid, idat);

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error expected;
	};
	std::vector<Case> cases;
	cases.push_back({ "empty", {}, ERR_FILE_CORRUPT });
	{
		std::vector<uint8_t> b = valid;
		b[1] = 'Q';
		cases.push_back({ "bad signature", b, ERR_FILE_CORRUPT });
	}
	{
		std::vector<uint8_t> b = valid;
		// Offset 30 is inside the stored CRC at 29 to 32, so the header fields stay valid and only
		// the checksum disagrees.
		b[30] ^= 0x55;
		cases.push_back({ "bad IHDR CRC", b, ERR_FILE_CORRUPT });
	}
	{
		std::vector<uint8_t> b = valid;
		// The 8 skips the chunk's length and type, which puts the change in the middle of the
		// compressed data while the stored CRC stays as it was.
		b[idat + 8 + idat_length / 2] ^= 0x55;
		cases.push_back({ "bad IDAT CRC", b, ERR_FILE_CORRUPT });
	}
	cases.push_back({ "truncated IDAT", std::vector<uint8_t>(valid.begin(), valid.begin() + ptrdiff_t(idat + 8 + idat_length / 2)), ERR_FILE_CORRUPT });
	// IEND has no data, so the whole chunk is the last 12 bytes.
	cases.push_back({ "no IEND", std::vector<uint8_t>(valid.begin(), valid.end() - 12), ERR_FILE_CORRUPT });
	cases.push_back({ "signature only", std::vector<uint8_t>(valid.begin(), valid.begin() + 8), ERR_FILE_CORRUPT });
	{
		// The rows end before the compressed data does.
		std::vector<uint8_t> b = valid;
		// Eight RGBA rows need 8 * (1 + 16 * 4) = 520 bytes, but the stream inflates to 1040.
		set_ihdr_size(b, 16, 8);
		cases.push_back({ "more image data than rows", b, ERR_FILE_CORRUPT });
	}
	{
		std::vector<uint8_t> b = valid;
		// Here 32 rows need 2080 bytes and the stream runs out after 1040.
		set_ihdr_size(b, 16, 32);
		cases.push_back({ "fewer rows of data than the header says", b, ERR_FILE_CORRUPT });
	}
	{
		std::vector<uint8_t> b = valid;
		set_ihdr_size(b, 9000, 9000);
		cases.push_back({ "9000 x 9000", b, ERR_INVALID_DATA });
	}
	{
		std::vector<uint8_t> b = valid;
		// The pixel count is 10,000,000,000, which does not fit in 32 bits, so a limit checked on
		// a wrapped product would compare the wrong number.
		set_ihdr_size(b, 100000, 100000);
		cases.push_back({ "100000 x 100000", b, ERR_INVALID_DATA });
	}
	{
		std::vector<uint8_t> b = valid;
		set_ihdr_size(b, 0x7FFFFFFF, 1);
		cases.push_back({ "wider than the engine allows", b, ERR_FILE_CORRUPT });
	}
	{
		std::vector<uint8_t> b = valid;
		set_ihdr_size(b, 0, 0);
		cases.push_back({ "zero size", b, ERR_FILE_CORRUPT });
	}

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The image starts with pixels in it, so the checks below show that a failed load clears
		// it rather than leaving the old picture.
		Ref<Image> image = pattern(Image::FORMAT_RGB8);
		Error error = OK;
		test_util::capture([&]() { error = image->load_png_from_buffer(to_packed(c.bytes)); });
		EXPECT_EQ(error, c.expected);
		EXPECT_TRUE(image->is_empty());
		EXPECT_EQ(image->get_width(), 0);
		EXPECT_EQ(image->get_height(), 0);
	}

	std::vector<uint8_t> trailing = valid;
	// Bytes after IEND are not part of the picture and must not make the load fail.
	trailing.insert(trailing.end(), { 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0, 1, 2 });
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(image->load_png_from_buffer(to_packed(trailing)), OK);
	EXPECT_EQ(image->get_width(), 16);
}

TEST_F(PngTest, FilesAreFoundByPathAndExtension) {
	Ref<Image> image = pattern(Image::FORMAT_RGB8);
	EXPECT_EQ(image->save_png("user://Upper.PNG"), OK);
	Ref<Image> loaded = Image::load_from_file("user://Upper.PNG");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_width(), 7);
	// The absolute form reaches the same file.
	EXPECT_TRUE(Image::load_from_file(String::utf8((dir + "/Upper.PNG").c_str())).is_valid());

	Error missing_folder = OK;
	Error missing_file = OK;
	Error unknown_kind = OK;
	Ref<Image> failed;
	// The file exists, so the error must come from its kind and not from a missing path.
	write_file(dir + "/picture.bmp", "BM");
	test_util::capture([&]() {
		missing_folder = image->save_png("user://no/such/folder/shot.png");
		Ref<Image> target;
		target.instantiate();
		missing_file = target->load("user://absent.png");
		unknown_kind = target->load("user://picture.bmp");
		failed = Image::load_from_file("user://absent.png");
	});
	// Either code is accepted for a folder that does not exist; the test only requires that saving
	// reports a failure to open or write.
	EXPECT_TRUE(missing_folder == ERR_CANT_OPEN || missing_folder == ERR_FILE_CANT_WRITE);
	EXPECT_EQ(missing_file, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(unknown_kind, ERR_FILE_UNRECOGNIZED);
	// The static loader has no error code to return, so a null reference is its failure result.
	EXPECT_TRUE(failed.is_null());
}

TEST_F(PngTest, ResourcePngFilesLoadAsImageTextures) {
	standin::set_res_root(dir);
	ASSERT_EQ(pattern(Image::FORMAT_RGBA8, 5, 3)->save_png(String::utf8((dir + "/icon.png").c_str())), OK);
	Ref<ImageTexture> texture = ResourceLoader::get_singleton()->load("res://icon.png");
	// Assigning the loaded resource to this reference type leaves it null for any other class, so
	// this also checks that an ImageTexture came back.
	ASSERT_TRUE(texture.is_valid());
	EXPECT_EQ(texture->get_width(), 5);
	EXPECT_EQ(texture->get_height(), 3);
}
