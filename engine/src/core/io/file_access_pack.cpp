#include "core/io/file_access_pack.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <standin/harness.hpp>

#include "core/io/paths.hpp"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace standin {

namespace {

// A path longer than this is a damaged directory, not a file name.
constexpr uint32_t MAX_PATH_BYTES = 4096;

struct PackedFile {
	std::string pack; // absolute path of the pack file
	// Counted from the start of the pack file, with the file base already added, so read_entry can
	// seek to it directly.
	uint64_t offset = 0;
	uint64_t size = 0;
};

struct PackedData {
	std::mutex mutex;
	// Keyed by the "res://…" path.
	std::map<godot::String, PackedFile> files;
};

PackedData &packed() {
	static PackedData data;
	return data;
}

// Little-endian reader with a sticky failure: after one short read, later reads leave their target
// alone and u32 gives 0. The caller may therefore read several fields and test ok() once.
class Reader {
	std::ifstream &_in;
	bool _ok = true;

public:
	explicit Reader(std::ifstream &p_in)
			: _in(p_in) {}
	bool ok() const { return _ok; }
	void bytes(void *p_to, size_t p_len) {
		if (_ok && !_in.read(static_cast<char *>(p_to), std::streamsize(p_len))) {
			_ok = false;
		}
	}
	uint32_t u32() {
		uint8_t b[4] = {};
		bytes(b, 4);
		return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
	}
	uint64_t u64() {
		// The low word is read in its own statement because the operands of | have no fixed
		// evaluation order.
		uint64_t low = u32();
		return low | (uint64_t(u32()) << 32);
	}
};

// The "res://…" name of a file below the project folder; empty for the folder itself and anything outside.
godot::String res_path_of_absolute(const std::string &p_absolute) {
	const godot::String res_path = localize_path(p_absolute);
	return res_path.begins_with("res://") && res_path != "res://" ? res_path : godot::String();
}

bool read_entry(const PackedFile &p_file, std::vector<uint8_t> &r_bytes) {
	r_bytes.clear();
	std::ifstream in(p_file.pack, std::ios::binary);
	if (!in) {
		return false;
	}
	in.seekg(0, std::ios::end);
	const std::streamoff length = in.tellg();
	// The pack may have been replaced since it was loaded; never read past its end.
	if (length < 0 || p_file.offset > uint64_t(length) || p_file.size > uint64_t(length) - p_file.offset) {
		return false;
	}
	in.seekg(std::streamoff(p_file.offset));
	r_bytes.resize(size_t(p_file.size));
	// A size of 0 skips the read and succeeds with no bytes.
	if (p_file.size > 0 && !in.read(reinterpret_cast<char *>(r_bytes.data()), std::streamsize(p_file.size))) {
		r_bytes.clear();
		return false;
	}
	return true;
}

} // namespace

bool load_resource_pack(const godot::String &p_pack, bool p_replace_files, uint64_t p_offset) {
	const std::string path = globalize_path(p_pack);
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		ERR_PRINT("Cannot open resource pack: " + p_pack);
		return false;
	}
	in.seekg(0, std::ios::end);
	const std::streamoff end = in.tellg();
	const uint64_t length = end < 0 ? 0 : uint64_t(end);
	if (p_offset > length) {
		ERR_PRINT("Resource pack offset lies past the end of the file: " + p_pack);
		return false;
	}
	in.seekg(std::streamoff(p_offset));
	Reader r(in);

	if (r.u32() != PACK_HEADER_MAGIC || !r.ok()) {
		ERR_PRINT("Not a resource pack (wrong magic): " + p_pack);
		return false;
	}
	const uint32_t version = r.u32();
	const uint32_t major = r.u32();
	const uint32_t minor = r.u32();
	r.u32(); // patch
	if (version != PACK_FORMAT_VERSION) {
		ERR_PRINT(godot::vformat("Pack version unsupported: %d.", int64_t(version)));
		return false;
	}
	const EngineVersion engine = get_engine_version();
	// The patch number takes no part: an engine 4.2 accepts packs from 4.1 and from any 4.2.x but
	// refuses 4.3 and 5.0.
	if (int64_t(major) > engine.major || (int64_t(major) == engine.major && int64_t(minor) > engine.minor)) {
		ERR_PRINT(godot::vformat("Pack created with a newer version of the engine: %d.%d.", int64_t(major), int64_t(minor)));
		return false;
	}
	const uint32_t pack_flags = r.u32();
	uint64_t file_base = r.u64();
	if (pack_flags & PACK_DIR_ENCRYPTED) {
		ERR_PRINT("Encrypted resource packs are not supported: " + p_pack);
		return false;
	}
	if (pack_flags & PACK_REL_FILEBASE) {
		// A relative base counts from the start of the pack, which is not the start of the file
		// when p_offset is above 0.
		file_base += p_offset;
	}
	for (int i = 0; i < 16; i++) {
		r.u32(); // reserved
	}
	const uint32_t count = r.u32();
	if (!r.ok()) {
		ERR_PRINT("Resource pack is truncated: " + p_pack);
		return false;
	}

	std::vector<std::pair<godot::String, PackedFile>> entries;
	for (uint32_t i = 0; i < count; i++) {
		const uint32_t path_len = r.u32();
		// Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
		if (!r.ok() || path_len > MAX_PATH_BYTES) {
			ERR_PRINT("Resource pack has a damaged directory: " + p_pack);
			return false;
		}
		std::string name(path_len, '\0');
		r.bytes(name.data(), path_len);
		name.resize(std::strlen(name.c_str()));
		PackedFile file;
		file.pack = path;
		const uint64_t offset = r.u64();
		file.size = r.u64();
		uint8_t md5[16];
		r.bytes(md5, sizeof(md5));
		const uint32_t file_flags = r.u32();
		if (!r.ok()) {
			ERR_PRINT("Resource pack is truncated: " + p_pack);
			return false;
		}
		if (file_flags & PACK_FILE_ENCRYPTED) {
			ERR_PRINT("Encrypted files in resource packs are not supported: " + p_pack);
			return false;
		}
		// Compared by subtraction, since adding the three values could overflow. With length 1000,
		// offset 300 and base 200, a size of 500 just fits and 501 is refused.
		if (offset > length || file_base > length - offset || file.size > length - offset - file_base) {
			ERR_PRINT("Resource pack entry lies outside the file: " + p_pack);
			return false;
		}
		file.offset = file_base + offset;
		godot::String res_path = godot::String::utf8(name.c_str());
		if (!res_path.begins_with("res://")) {
			res_path = "res://" + res_path;
		}
		entries.emplace_back(res_path, file);
	}

	PackedData &data = packed();
	std::lock_guard<std::mutex> lock(data.mutex);
	for (const auto &[res_path, file] : entries) {
		// Without replacement the first owner of a path keeps it, even within one pack; with
		// replacement the last entry wins.
		if (p_replace_files || data.files.count(res_path) == 0) {
			data.files[res_path] = file;
		}
	}
	return true;
}

bool pack_has_file(const godot::String &p_res_path) {
	PackedData &data = packed();
	std::lock_guard<std::mutex> lock(data.mutex);
	return data.files.count(p_res_path) > 0;
}

// Copies the entry under the lock and reads the disk after releasing it. r_bytes stays untouched
// for an unknown path but is empty after a failed read.
bool pack_read_file(const godot::String &p_res_path, std::vector<uint8_t> &r_bytes) {
	PackedFile file;
	{
		PackedData &data = packed();
		std::lock_guard<std::mutex> lock(data.mutex);
		auto it = data.files.find(p_res_path);
		if (it == data.files.end()) {
			return false;
		}
		file = it->second;
	}
	return read_entry(file, r_bytes);
}

bool pack_has_absolute(const std::string &p_absolute) {
	godot::String res_path = res_path_of_absolute(p_absolute);
	return !res_path.is_empty() && pack_has_file(res_path);
}

bool pack_read_absolute(const std::string &p_absolute, std::vector<uint8_t> &r_bytes) {
	godot::String res_path = res_path_of_absolute(p_absolute);
	return !res_path.is_empty() && pack_read_file(res_path, r_bytes);
}

void reset_resource_packs() {
	PackedData &data = packed();
	std::lock_guard<std::mutex> lock(data.mutex);
	data.files.clear();
}

} // namespace standin
