/*
 * Builds a resource pack in memory and writes it out in one go. pck_start checks that the target
 * can be created and empties the file list, add_file reads a source into that list, and flush lays
 * out header, directory and file data. add_file and flush refuse to run before a successful
 * pck_start. Once flush has opened the target it ends the session, so the next pack needs a new
 * pck_start.
 */
#include <godot_cpp/classes/pck_packer.hpp>

#include "core/io/file_access_pack.hpp"
#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"
#include "core/output.hpp"

#include <openssl/evp.h>

#include <fstream>

namespace godot {

namespace {

// Low byte first whatever the machine's own byte order: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::string &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(char((p_value >> (8 * i)) & 0xff));
	}
}

void put_u64(std::string &r_out, uint64_t p_value) {
	put_u32(r_out, uint32_t(p_value & 0xffffffffu));
	put_u32(r_out, uint32_t(p_value >> 32));
}

// Bytes missing up to the next multiple of the alignment: padding(32, 100) is 28, padding(32, 64)
// is 0. The first test keeps an alignment of 0 away from the modulo.
uint64_t padding(uint64_t p_alignment, uint64_t p_position) {
	return p_alignment > 1 && p_position % p_alignment ? p_alignment - p_position % p_alignment : 0;
}

} // namespace

Error PCKPacker::pck_start(const String &p_pck_path, int32_t p_alignment, const String &, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_INVALID_PARAMETER, "Invalid alignment, must be greater then 0.");
	if (p_encrypt_directory) {
		STANDIN_NOT_IMPLEMENTED("encrypted resource packs");
		return ERR_UNAVAILABLE;
	}
	// Opened here just to learn early whether the file can be created. An existing file is emptied
	// by this; flush opens it again for the real write.
	std::ofstream out(standin::globalize_path(p_pck_path), std::ios::binary | std::ios::trunc);
	ERR_FAIL_COND_V_MSG(!out, ERR_CANT_CREATE, "Can't open file to write: " + p_pck_path + ".");
	_pck_path = p_pck_path;
	_alignment = p_alignment;
	_files.clear();
	_started = true;
	return OK;
}

Error PCKPacker::add_file(const String &p_pck_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(!_started, ERR_UNCONFIGURED, "File must be opened before use.");
	if (p_encrypt) {
		STANDIN_NOT_IMPLEMENTED("encrypted resource packs");
		return ERR_UNAVAILABLE;
	}
	// The contents are read now, so a source changed or deleted before flush does not alter the
	// pack.
	std::vector<uint8_t> bytes;
	ERR_FAIL_COND_V_MSG(!standin::read_file_bytes(standin::globalize_path(p_source_path), bytes), ERR_FILE_CANT_OPEN, "File '" + p_source_path + "' doesn't exist.");
	File file;
	file.path = p_pck_path.simplify_path();
	if (!file.path.begins_with("res://")) {
		file.path = "res://" + file.path;
	}
	file.data.resize(int64_t(bytes.size()));
	if (!bytes.empty()) {
		std::copy(bytes.begin(), bytes.end(), file.data.ptrw());
	}
	_files.push_back(file);
	return OK;
}

Error PCKPacker::flush(bool) {
	ERR_FAIL_COND_V_MSG(!_started, ERR_UNCONFIGURED, "File must be opened before use.");
	std::string out;
	put_u32(out, standin::PACK_HEADER_MAGIC);
	put_u32(out, standin::PACK_FORMAT_VERSION);
	put_u32(out, 4);
	put_u32(out, 3);
	put_u32(out, 0);
	// File offsets are relative to the file base.
	put_u32(out, standin::PACK_REL_FILEBASE);
	// Byte 24, after six 32-bit fields. The file base is written as 0 and patched below, once the
	// directory's length is known.
	const size_t file_base_at = out.size();
	put_u64(out, 0);
	for (int i = 0; i < 16; i++) {
		put_u32(out, 0);
	}
	put_u32(out, uint32_t(_files.size()));
	uint64_t offset = 0;
	for (const File &file : _files) {
		CharString name = file.path.utf8();
		const uint64_t len = uint64_t(name.length());
		const uint64_t pad = padding(4, len);
		put_u32(out, uint32_t(len + pad));
		out.append(name.get_data(), size_t(len));
		out.append(size_t(pad), '\0');
		put_u64(out, offset);
		put_u64(out, uint64_t(file.data.size()));
		unsigned char md5[16] = {};
		unsigned int md5_len = 0;
		EVP_Digest(file.data.ptr(), size_t(file.data.size()), md5, &md5_len, EVP_md5(), nullptr);
		out.append(reinterpret_cast<const char *>(md5), 16);
		put_u32(out, 0); // file flags
		// Must match the padding written after the data below. With alignment 32, a 100-byte file
		// moves the next offset from 0 to 128.
		offset += uint64_t(file.data.size()) + padding(uint64_t(_alignment), uint64_t(file.data.size()));
	}
	// Aligns the file base itself; as the offsets are multiples of the alignment, the files then
	// lie aligned within the whole pack.
	out.append(size_t(padding(uint64_t(_alignment), out.size())), '\0');
	const uint64_t file_base = out.size();
	for (int i = 0; i < 8; i++) {
		out[file_base_at + size_t(i)] = char((file_base >> (8 * i)) & 0xff);
	}
	for (const File &file : _files) {
		out.append(reinterpret_cast<const char *>(file.data.ptr()), size_t(file.data.size()));
		out.append(size_t(padding(uint64_t(_alignment), uint64_t(file.data.size()))), '\0');
	}
	std::ofstream stream(standin::globalize_path(_pck_path), std::ios::binary | std::ios::trunc);
	// A failure here keeps the session and its files, so flush can be called again.
	ERR_FAIL_COND_V_MSG(!stream, ERR_CANT_CREATE, "Can't open file to write: " + _pck_path + ".");
	stream.write(out.data(), std::streamsize(out.size()));
	_started = false;
	_files.clear();
	return stream ? OK : ERR_FILE_CANT_WRITE;
}

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, DEFVAL(32), DEFVAL("0000000000000000000000000000000000000000000000000000000000000000"), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_file", "pck_path", "source_path", "encrypt"), &PCKPacker::add_file, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("flush", "verbose"), &PCKPacker::flush, DEFVAL(false));
}

} // namespace godot
