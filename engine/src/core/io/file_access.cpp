/*
 * Reads and writes files through a C stream, whether the bytes come from disk or from a pack held
 * in memory. open creates the object and _open chooses the source, after which both kinds share
 * the same reading code. Stores go through _write, which checks the mode. Reading past the end
 * records ERR_FILE_EOF in _error, and seeking clears it. The static helpers open a temporary file
 * object or query the path directly, and the result of the latest open is one value for the whole
 * process.
 */
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include "core/io/file_access_pack.hpp"
#include "core/io/file_paths.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace godot {

namespace {

// Written by every open, successful or not, on any thread.
std::atomic<int> file_access_last_open_error{ OK };

// Follows links and rejects folders, devices and pipes.
bool is_regular_file(const std::string &p_path) {
	struct stat st = {};
	return stat(p_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Hashes in chunks, so memory use does not grow with the file. A file that cannot be opened gives
// an empty string, while an empty file gives the digest of no data.
String digest_of_file(const String &p_path, HashingContext::HashType p_type) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ctx->start(p_type);
	while (true) {
		PackedByteArray chunk = f->get_buffer(65536);
		if (chunk.size() > 0) {
			ctx->update(chunk);
		}
		// Fewer bytes than asked for means the end was reached. A file of exactly 65536 bytes
		// takes one more, empty read, which the size test above keeps out of update.
		if (chunk.size() < 65536) {
			break;
		}
	}
	return ctx->finish().hex_encode();
}

} // namespace

// Dropping the last reference therefore closes the file and writes out what is buffered.
FileAccess::~FileAccess() {
	close();
}

// Maps the mode to a C stream mode, then tries packs, then the disk. Fields describing the open
// file are set only on success, by _opened.
Error FileAccess::_open(const String &p_path, int p_mode) {
	const char *mode = nullptr;
	switch (p_mode) {
		case READ:
			mode = "rb";
			break;
		case WRITE:
			// Both "w" modes create the file or empty an existing one, whereas "rb+" below needs
			// the file to exist and keeps its contents.
			mode = "wb";
			break;
		case READ_WRITE:
			mode = "rb+";
			break;
		case WRITE_READ:
			mode = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}
	const std::string absolute = standin::globalize_path(p_path);
	if (absolute.empty()) {
		return ERR_FILE_NOT_FOUND;
	}
	// Only plain reading looks into packs, and it does so before the disk, so a packed file hides
	// a disk file at the same path.
	if (p_mode == READ && standin::pack_read_absolute(absolute, _pack_bytes)) {
		// The stream reads straight from _pack_bytes, which must stay unchanged until the stream
		// is closed. An empty entry uses /dev/null because fmemopen may refuse a size of zero.
		FILE *f = _pack_bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(_pack_bytes.data(), _pack_bytes.size(), "rb");
		if (f == nullptr) {
			return ERR_FILE_CANT_OPEN;
		}
		_opened(f, p_path, absolute, p_mode);
		return OK;
	}
	struct stat st = {};
	// fopen can succeed on a folder opened for reading, so anything that is not a regular file is
	// refused here. A missing path passes on, leaving fopen to create it or fail.
	if (stat(absolute.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
		return ERR_FILE_CANT_OPEN;
	}
	// Relies on every writing mode containing the WRITE bit, as _check_writable does too.
	if ((p_mode & WRITE) && standin::is_read_only_path(absolute)) {
		return ERR_FILE_CANT_OPEN;
	}
	FILE *f = std::fopen(absolute.c_str(), mode);
	if (f == nullptr) {
		// Writing into a folder that does not exist also ends up as ERR_FILE_NOT_FOUND.
		return errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
	}
	_opened(f, p_path, absolute, p_mode);
	return OK;
}

void FileAccess::_opened(FILE *p_file, const String &p_path, const std::string &p_absolute, int p_mode) {
	_file = p_file;
	_mode = p_mode;
	_path = p_path;
	_path_absolute = String::utf8(p_absolute.c_str());
	_error = OK;
}

// Gives a null reference on failure; the reason is then in get_open_error until the next open
// replaces it.
Ref<FileAccess> FileAccess::open(const String &p_path, ModeFlags p_flags) {
	Ref<FileAccess> f;
	f.instantiate();
	const Error err = f->_open(p_path, p_flags);
	file_access_last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return f;
}

Error FileAccess::get_open_error() {
	return Error(file_access_last_open_error.load());
}

// A null result from open is reported as an error and becomes an empty array, so an empty file and
// a failed read differ only by the message.
PackedByteArray FileAccess::get_file_as_bytes(const String &p_path) {
	Ref<FileAccess> f = open(p_path, READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), PackedByteArray(), "Can't open file from path '" + p_path + "'.");
	return f->get_buffer(int64_t(f->get_length()));
}

String FileAccess::get_file_as_string(const String &p_path) {
	Ref<FileAccess> f = open(p_path, READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), String(), "Can't open file from path '" + p_path + "'.");
	return f->get_as_text();
}

bool FileAccess::file_exists(const String &p_path) {
	const std::string absolute = standin::globalize_path(p_path);
	// Packs are asked first, because a packed file need not exist on disk.
	if (standin::pack_has_absolute(absolute)) {
		return true;
	}
	if (absolute.empty() || !is_regular_file(absolute)) {
		return false;
	}
	// Whether it is there, not whether it can be read: a file the user may not open still exists.
	return true;
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	const std::string absolute = standin::globalize_path(p_file);
	// The engine gives files inside packs no time.
	if (standin::pack_has_absolute(absolute)) {
		return 0;
	}
	struct stat st = {};
	if (stat(absolute.c_str(), &st) != 0) {
		return 0;
	}
	// Seconds since the Unix epoch. A path that cannot be examined gives 0, the same as a packed
	// file.
	return uint64_t(st.st_mtime);
}

String FileAccess::get_md5(const String &p_path) {
	return digest_of_file(p_path, HashingContext::HASH_MD5);
}

String FileAccess::get_sha256(const String &p_path) {
	return digest_of_file(p_path, HashingContext::HASH_SHA256);
}

// Prints an error when no file is open, so callers only need to return their neutral value.
bool FileAccess::_check_open() const {
	ERR_FAIL_NULL_V_MSG(_file, false, "File must be opened before use.");
	return true;
}

bool FileAccess::_check_writable() const {
	if (!_check_open()) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(!(_mode & WRITE), false, "File was not opened for writing: '" + _path + "'.");
	return true;
}

// Returns the number of bytes read, which may be less than asked. The end is flagged only when a
// read falls short, so taking exactly the last byte does not yet set it. _error changes even in
// const methods.
uint64_t FileAccess::_read(void *p_dest, uint64_t p_length) const {
	if (!_check_open()) {
		return 0;
	}
	const uint64_t read = std::fread(p_dest, 1, p_length, _file);
	if (read < p_length && std::feof(_file)) {
		_error = ERR_FILE_EOF;
	}
	return read;
}

// The engine's file is buffered as this one is: a store that the buffer takes succeeds, and a failure to
// write it out later (a full disk) is lost at close. Only a store the system refuses at once is reported,
// as the engine reports it: one error line, nothing in get_error(), no result (the stores return nothing).
void FileAccess::_write(const void *p_data, uint64_t p_length, bool p_single_byte) {
	// The mode check runs before the length check, so even an empty write to a closed or read-only
	// file is reported.
	if (!_check_writable() || p_length == 0) {
		return;
	}
	if (std::fwrite(p_data, 1, p_length, _file) != p_length) {
		// The flag only selects the wording of the error; numbers of any width pass true.
		if (p_single_byte) {
			_err_print_error("store_8", __FILE__, __LINE__, "Condition \"fwrite(&p_dest, 1, 1, f) != 1\" is true.");
		} else {
			_err_print_error("store_buffer", __FILE__, __LINE__, "Condition \"fwrite(p_src, 1, p_length, f) != p_length\" is true.");
		}
	}
}

template <class T>
T FileAccess::_get_number() const {
	// Zeroed first, so a number cut off by the end of the file has zeros for its missing bytes and
	// not leftover memory.
	uint8_t bytes[sizeof(T)] = {};
	_read(bytes, sizeof(T));
	if (_big_endian) {
		// Takes the machine's own order to be little-endian. The bytes 00 00 01 00 read as
		// big-endian are turned into 00 01 00 00, which is 256.
		std::reverse(bytes, bytes + sizeof(T));
	}
	T value;
	// Copying bytes avoids the alignment and aliasing trouble of casting the pointer.
	std::memcpy(&value, bytes, sizeof(T));
	return value;
}

template <class T>
void FileAccess::_store_number(T p_value) {
	uint8_t bytes[sizeof(T)];
	std::memcpy(bytes, &p_value, sizeof(T));
	if (_big_endian) {
		// The mirror of _get_number: a 32-bit 1 is stored as 00 00 00 01 instead of 01 00 00 00.
		std::reverse(bytes, bytes + sizeof(T));
	}
	_write(bytes, sizeof(T), true);
}

void FileAccess::flush() {
	if (_check_open()) {
		std::fflush(_file);
	}
}

String FileAccess::get_path() const {
	return _path;
}

String FileAccess::get_path_absolute() const {
	return _path_absolute;
}

bool FileAccess::is_open() const {
	return _file != nullptr;
}

// Clears the end-of-file state, so reading can resume. A position beyond the end is accepted, and
// get_buffer then finds nothing available.
void FileAccess::seek(uint64_t p_position) {
	if (!_check_open()) {
		return;
	}
	_error = OK;
	std::fseek(_file, long(p_position), SEEK_SET);
}

// The offset counts from the end, so -4 places the next read four bytes before it.
void FileAccess::seek_end(int64_t p_position) {
	if (!_check_open()) {
		return;
	}
	_error = OK;
	std::fseek(_file, long(p_position), SEEK_END);
}

uint64_t FileAccess::get_position() const {
	if (!_check_open()) {
		return 0;
	}
	const long pos = std::ftell(_file);
	return pos < 0 ? 0 : uint64_t(pos);
}

// Measures by moving to the end and back, which leaves the position and _error as they were. Bytes
// still in the write buffer are included, since seeking writes them out.
uint64_t FileAccess::get_length() const {
	if (!_check_open()) {
		return 0;
	}
	const long pos = std::ftell(_file);
	std::fseek(_file, 0, SEEK_END);
	const long size = std::ftell(_file);
	std::fseek(_file, pos, SEEK_SET);
	return size < 0 ? 0 : uint64_t(size);
}

// Turns true after a read has fallen short, not on arriving at the end, so a loop that tests it
// beforehand makes one extra read.
bool FileAccess::eof_reached() const {
	return _error == ERR_FILE_EOF;
}

Error FileAccess::get_error() const {
	return _error;
}

// Gives 0 at the end of the file; eof_reached tells that apart from a stored zero.
uint8_t FileAccess::get_8() const {
	uint8_t b = 0;
	_read(&b, 1);
	return b;
}

uint16_t FileAccess::get_16() const {
	return _get_number<uint16_t>();
}

uint32_t FileAccess::get_32() const {
	return _get_number<uint32_t>();
}

uint64_t FileAccess::get_64() const {
	return _get_number<uint64_t>();
}

// Four bytes are read in single precision and then widened.
double FileAccess::get_float() const {
	return _get_number<float>();
}

double FileAccess::get_double() const {
	return _get_number<double>();
}

// Single precision like get_float, which matches the four bytes written by store_real.
double FileAccess::get_real() const {
	return _get_number<float>();
}

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	PackedByteArray data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (!_check_open() || p_length == 0) {
		return data;
	}
	// A length beyond the file's end reads what is there, without reserving memory for the rest.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	const uint64_t available = length > position ? length - position : 0;
	// With 10 bytes in the file, the position at 8 and 5 requested, 2 are available and 2 are
	// read.
	const uint64_t wanted = std::min<uint64_t>(uint64_t(p_length), available);
	data.resize(int64_t(wanted));
	const uint64_t read = wanted > 0 ? _read(data.ptrw(), wanted) : 0;
	// Compared with the requested length, because the shortened read succeeds in full and would
	// not notice the end by itself.
	if (read < uint64_t(p_length)) {
		_error = ERR_FILE_EOF;
	}
	data.resize(int64_t(read));
	return data;
}

// Ends at a newline or a zero byte and drops every carriage return, not just one before the
// newline. "a\r\nb" gives "a", then "b" with the end-of-file state set. A file that ends in a
// newline yields one more empty line.
String FileAccess::get_line() const {
	std::string line;
	if (!_check_open()) {
		return String();
	}
	while (true) {
		// Kept as an int so that EOF stays distinct from the byte 0xFF.
		const int c = std::fgetc(_file);
		if (c == EOF) {
			_error = ERR_FILE_EOF;
			break;
		}
		if (c == '\n' || c == '\0') {
			break;
		}
		if (c != '\r') {
			line += char(c);
		}
	}
	return String::utf8(line.data(), int64_t(line.size()));
}

// Reads the whole file from the start, wherever the position is, and then puts the position back.
// It does not go through _read, so the end-of-file state is unchanged.
String FileAccess::get_as_text(bool p_skip_cr) const {
	if (!_check_open()) {
		return String();
	}
	const uint64_t position = get_position();
	std::fseek(_file, 0, SEEK_SET);
	const uint64_t length = get_length();
	std::string bytes(length, '\0');
	const uint64_t read = length > 0 ? std::fread(&bytes[0], 1, length, _file) : 0;
	// Cuts the text to what was really read if the stream delivered less than its length.
	bytes.resize(read);
	std::fseek(_file, long(position), SEEK_SET);
	// The engine reads the text up to the first zero byte.
	const size_t zero = bytes.find('\0');
	if (zero != std::string::npos) {
		bytes.resize(zero);
	}
	if (p_skip_cr) {
		bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
	}
	return String::utf8(bytes.data(), int64_t(bytes.size()));
}

bool FileAccess::is_big_endian() const {
	return _big_endian;
}

// Affects numbers of two bytes and more, in both directions; text and buffers keep their byte
// order.
void FileAccess::set_big_endian(bool p_big_endian) {
	_big_endian = p_big_endian;
}

void FileAccess::store_8(uint8_t p_value) {
	_write(&p_value, 1, true);
}

// The parameter's type decides how many bytes _store_number writes, so changing it would change
// the file format.
void FileAccess::store_16(uint16_t p_value) {
	_store_number(p_value);
}

void FileAccess::store_32(uint32_t p_value) {
	_store_number(p_value);
}

void FileAccess::store_64(uint64_t p_value) {
	_store_number(p_value);
}

void FileAccess::store_float(double p_value) {
	// The cast selects four bytes; without it the double would be stored in eight.
	_store_number(float(p_value));
}

void FileAccess::store_double(double p_value) {
	_store_number(p_value);
}

void FileAccess::store_real(double p_value) {
	_store_number(float(p_value));
}

void FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	_write(p_buffer.ptr(), uint64_t(p_buffer.size()));
}

void FileAccess::store_line(const String &p_line) {
	store_string(p_line);
	// Lines end in a single newline on every platform, and an empty line stores just that.
	store_8('\n');
}

void FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return;
	}
	const CharString utf8 = p_string.utf8();
	// The terminating zero is not counted and so not stored; neither is a length, so the reader
	// has to know where the text ends.
	_write(utf8.get_data(), uint64_t(utf8.length()));
}

// May be called repeatedly, as the pointer is cleared after the first time. The stream is closed
// before _pack_bytes is cleared, because it may still be reading from that memory. The paths are
// kept.
void FileAccess::close() {
	if (_file) {
		std::fclose(_file);
		_file = nullptr;
	}
	_pack_bytes.clear();
}

void FileAccess::_bind_methods() {
	ClassDB::bind_static_method("FileAccess", D_METHOD("open", "path", "flags"), &FileAccess::open);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_open_error"), &FileAccess::get_open_error);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_file_as_bytes", "path"), &FileAccess::get_file_as_bytes);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_file_as_string", "path"), &FileAccess::get_file_as_string);
	ClassDB::bind_static_method("FileAccess", D_METHOD("file_exists", "path"), &FileAccess::file_exists);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_modified_time", "file"), &FileAccess::get_modified_time);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_md5", "path"), &FileAccess::get_md5);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_sha256", "path"), &FileAccess::get_sha256);
	ClassDB::bind_method(D_METHOD("flush"), &FileAccess::flush);
	ClassDB::bind_method(D_METHOD("get_path"), &FileAccess::get_path);
	ClassDB::bind_method(D_METHOD("get_path_absolute"), &FileAccess::get_path_absolute);
	ClassDB::bind_method(D_METHOD("is_open"), &FileAccess::is_open);
	ClassDB::bind_method(D_METHOD("seek", "position"), &FileAccess::seek);
	// With the default of 0, a script moves exactly to the end, ready to append.
	ClassDB::bind_method(D_METHOD("seek_end", "position"), &FileAccess::seek_end, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_position"), &FileAccess::get_position);
	ClassDB::bind_method(D_METHOD("get_length"), &FileAccess::get_length);
	ClassDB::bind_method(D_METHOD("eof_reached"), &FileAccess::eof_reached);
	ClassDB::bind_method(D_METHOD("get_error"), &FileAccess::get_error);
	ClassDB::bind_method(D_METHOD("get_8"), &FileAccess::get_8);
	ClassDB::bind_method(D_METHOD("get_16"), &FileAccess::get_16);
	ClassDB::bind_method(D_METHOD("get_32"), &FileAccess::get_32);
	ClassDB::bind_method(D_METHOD("get_64"), &FileAccess::get_64);
	ClassDB::bind_method(D_METHOD("get_float"), &FileAccess::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &FileAccess::get_double);
	ClassDB::bind_method(D_METHOD("get_real"), &FileAccess::get_real);
	ClassDB::bind_method(D_METHOD("get_buffer", "length"), &FileAccess::get_buffer);
	ClassDB::bind_method(D_METHOD("get_line"), &FileAccess::get_line);
	ClassDB::bind_method(D_METHOD("get_as_text", "skip_cr"), &FileAccess::get_as_text, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_big_endian"), &FileAccess::is_big_endian);
	ClassDB::bind_method(D_METHOD("set_big_endian", "big_endian"), &FileAccess::set_big_endian);
	ClassDB::bind_method(D_METHOD("store_8", "value"), &FileAccess::store_8);
	ClassDB::bind_method(D_METHOD("store_16", "value"), &FileAccess::store_16);
	ClassDB::bind_method(D_METHOD("store_32", "value"), &FileAccess::store_32);
	ClassDB::bind_method(D_METHOD("store_64", "value"), &FileAccess::store_64);
	ClassDB::bind_method(D_METHOD("store_float", "value"), &FileAccess::store_float);
	ClassDB::bind_method(D_METHOD("store_double", "value"), &FileAccess::store_double);
	ClassDB::bind_method(D_METHOD("store_real", "value"), &FileAccess::store_real);
	ClassDB::bind_method(D_METHOD("store_buffer", "buffer"), &FileAccess::store_buffer);
	ClassDB::bind_method(D_METHOD("store_line", "line"), &FileAccess::store_line);
	ClassDB::bind_method(D_METHOD("store_string", "string"), &FileAccess::store_string);
	ClassDB::bind_method(D_METHOD("close"), &FileAccess::close);
	// Comes after its setter and getter, which it names.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	// Exposes the modes to scripts, which pass them to open as flags.
	BIND_ENUM_CONSTANT(READ);
	BIND_ENUM_CONSTANT(WRITE);
	BIND_ENUM_CONSTANT(READ_WRITE);
	BIND_ENUM_CONSTANT(WRITE_READ);
	BIND_ENUM_CONSTANT(COMPRESSION_FASTLZ);
	BIND_ENUM_CONSTANT(COMPRESSION_DEFLATE);
	BIND_ENUM_CONSTANT(COMPRESSION_ZSTD);
	BIND_ENUM_CONSTANT(COMPRESSION_GZIP);
	BIND_ENUM_CONSTANT(COMPRESSION_BROTLI);
}

} // namespace godot
