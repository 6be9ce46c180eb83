#pragma once

// Engine-private: the resource loader's formats and the cache of resources by path.

#include <godot_cpp/classes/resource.hpp>

#include <functional>
#include <string>

namespace standin {

// Builds the resource stored at p_absolute_path (already mapped from p_path); null when the file cannot be
// read or is not what the format expects. The loader prints the failure line itself.
using ResourceFormatLoader = std::function<godot::Ref<godot::Resource>(const godot::String &p_path, const std::string &p_absolute_path)>;

// p_extension without the dot, matched case-insensitively. A later registration replaces an earlier one.
void add_resource_format(const std::string &p_extension, ResourceFormatLoader p_loader);
// Like add_resource_format, but keeps a loader already registered for the extension.
void add_default_resource_format(const std::string &p_extension, ResourceFormatLoader p_loader);

// Forgets every cached path; resources alive keep their path but are no longer found by it.
void reset_resource_cache();

// The live resource cached under exactly this path, or null.
godot::Ref<godot::Resource> get_cached_resource(const godot::String &p_path);

} // namespace standin
