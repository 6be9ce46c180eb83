/*
 * Reads and writes one file as raw bytes, numbers, lines or whole text. A handle comes from the
 * static open(), and get_open_error() is static as well, because a failed open leaves no object to
 * ask. Getters return the data itself, so a read past the end shows in get_error() and not in the
 * returned value. Byte order is a setting of the handle and has to be chosen before numbers are
 * read or stored.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace godot {

class FileAccess : public RefCounted {
	GDCLASS(FileAccess, RefCounted)

public:
	// READ and WRITE are single bits and READ_WRITE is both, 1 | 2 = 3. WRITE_READ adds the bit 4,
	// giving 7, to stay distinct from READ_WRITE although both modes read and write.
	enum ModeFlags {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
	};
	enum CompressionMode {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

private:
	FILE *_file = nullptr;
	// A file a loaded pack lays over res:// is read from memory.
	std::vector<uint8_t> _pack_bytes;
	String _path;
	String _path_absolute;
	int _mode = 0;
	// False means little-endian: the 16-bit value 0x0102 is then stored as the bytes 02 01, and as
	// 01 02 when this is true.
	bool _big_endian = false;
	// OK, or ERR_FILE_EOF once a read ran past the end, as the engine keeps it.
	mutable Error _error = OK;

	Error _open(const String &p_path, int p_mode);
	void _opened(FILE *p_file, const String &p_path, const std::string &p_absolute, int p_mode);
	bool _check_open() const;
	bool _check_writable() const;
	// Const so that the getters can be const, which is why _error is mutable. The returned count
	// lets a caller notice a short read.
	uint64_t _read(void *p_dest, uint64_t p_length) const;
	void _write(const void *p_data, uint64_t p_length, bool p_single_byte = false);
	template <class T>
	T _get_number() const;
	template <class T>
	void _store_number(T p_value);

protected:
	static void _bind_methods();

public:
	~FileAccess() override;

	static Ref<FileAccess> open(const String &p_path, ModeFlags p_flags);
	static Error get_open_error();
	static PackedByteArray get_file_as_bytes(const String &p_path);
	static String get_file_as_string(const String &p_path);
	static bool file_exists(const String &p_path);
	static uint64_t get_modified_time(const String &p_file);
	static String get_md5(const String &p_path);
	static String get_sha256(const String &p_path);

	void flush();
	String get_path() const;
	String get_path_absolute() const;
	bool is_open() const;
	void seek(uint64_t p_position);
	// Signed, unlike seek(), because it counts from the end: -4 goes to four bytes before it.
	void seek_end(int64_t p_position = 0);
	uint64_t get_position() const;
	uint64_t get_length() const;
	bool eof_reached() const;
	Error get_error() const;

	uint8_t get_8() const;
	uint16_t get_16() const;
	uint32_t get_32() const;
	uint64_t get_64() const;
	double get_float() const;
	double get_double() const;
	double get_real() const;
	PackedByteArray get_buffer(int64_t p_length) const;
	String get_line() const;
	String get_as_text(bool p_skip_cr = false) const;

	bool is_big_endian() const;
	void set_big_endian(bool p_big_endian);

	void store_8(uint8_t p_value);
	void store_16(uint16_t p_value);
	void store_32(uint32_t p_value);
	void store_64(uint64_t p_value);
	void store_float(double p_value);
	void store_double(double p_value);
	void store_real(double p_value);
	void store_buffer(const PackedByteArray &p_buffer);
	void store_line(const String &p_line);
	void store_string(const String &p_string);

	void close();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::FileAccess::ModeFlags);
VARIANT_ENUM_CAST(godot::FileAccess::CompressionMode);
