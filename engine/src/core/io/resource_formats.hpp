#pragma once

// Engine-private: the resource loader's formats and the cache of resources by path.

#include <godot_cpp/classes/resource.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

// Builds the resource stored at p_absolute_path (p_path mapped to disk); null when the file cannot be read
// or is not what the format expects. ResourceLoader then prints its failure line; a format may print the
// reason before it.
using ResourceFormatLoader = std::function<godot::Ref<godot::Resource>(const godot::String &p_path, const std::string &p_absolute_path)>;

// p_extension without the dot, matched case-insensitively. A later registration replaces an earlier one.
void add_resource_format(const std::string &p_extension, ResourceFormatLoader p_loader);
// The same, naming the class of the resources it makes, so that type hints and
// ResourceLoader::get_recognized_extensions_for_type can tell; a format without one accepts any hint.
void add_resource_format(const std::string &p_extension, const std::string &p_resource_type, ResourceFormatLoader p_loader);
// For the engine's own formats: yields to any other registration for the extension, before or after.
void add_builtin_resource_format(const std::string &p_extension, const std::string &p_resource_type, ResourceFormatLoader p_loader);
// The formats of the resource classes themselves: shaders, sounds, fonts (and images, not yet read).
void register_builtin_resource_formats();

// The whole file; false when it cannot be opened or read.
bool read_file_bytes(const std::string &p_absolute_path, std::vector<uint8_t> &r_bytes);

// Forgets every cached path; resources alive keep their path but are no longer found by it.
void reset_resource_cache();

// The live resource cached under exactly this path, or null.
godot::Ref<godot::Resource> get_cached_resource(const godot::String &p_path);

} // namespace standin
