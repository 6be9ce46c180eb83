#pragma once

// Engine-private: the files that loaded resource packs lay over res://. Entries are read from their pack
// on demand, by the pack's path, as the engine does. A res:// file is looked up here before the project
// folder, by its "res://…" path or by the absolute path res:// maps it to.

#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The pack format's header words and flags, read here and written by PCKPacker.
constexpr uint32_t PACK_HEADER_MAGIC = 0x43504447; // "GDPC"
constexpr uint32_t PACK_FORMAT_VERSION = 2;
constexpr uint32_t PACK_DIR_ENCRYPTED = 1 << 0;
constexpr uint32_t PACK_REL_FILEBASE = 1 << 1;
constexpr uint32_t PACK_FILE_ENCRYPTED = 1 << 0;

// Reads a pack of the engine's "GDPC" format 2 starting at p_offset of the file and overlays its files.
// False, with an error line and nothing overlaid, when the pack cannot be read or fails a check.
bool load_resource_pack(const godot::String &p_pack, bool p_replace_files, uint64_t p_offset);

bool pack_has_file(const godot::String &p_res_path);
bool pack_read_file(const godot::String &p_res_path, std::vector<uint8_t> &r_bytes);
// The same for the absolute path res:// maps a file to; false for paths outside the project folder.
bool pack_has_absolute(const std::string &p_absolute);
bool pack_read_absolute(const std::string &p_absolute, std::vector<uint8_t> &r_bytes);

// Forgets every loaded pack.
void reset_resource_packs();

} // namespace standin
