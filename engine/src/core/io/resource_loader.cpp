/*
 * Loads resources by path through a table of formats keyed by file extension. A request is first
 * brought to one local form of its path, which serves as the key for the cache, the file lookup
 * and the threaded results. load then tries the cache, checks file and type, runs the format's
 * loader and puts the result in the cache as the mode asks. Threaded requests run the same load at
 * once and keep the result until it is fetched. Two locks are used: one for the format table, one
 * for loading and the threaded results.
 */
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/file_access_pack.hpp"
#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"
#include "core/output.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

namespace godot {

namespace {

// An empty type means the class is not declared, so any hint passes until the loaded object itself
// is checked.
struct Format {
	std::string type;
	standin::ResourceFormatLoader loader;
	bool builtin = false;
};

// Guards formats(). It is not recursive, so it must not be held while a loader runs: a loader may
// load further resources, which look up formats again.
std::mutex formats_mutex;

// Keys are lower-case extensions without the dot; the map keeps them sorted.
std::map<std::string, Format> &formats() {
	static std::map<std::string, Format> registered;
	return registered;
}

// Loading a scene loads the resources it names through the same loader, so the lock is recursive.
std::recursive_mutex &load_mutex() {
	static std::recursive_mutex mutex;
	return mutex;
}

// Changes A to Z and leaves other bytes alone, so UTF-8 text stays intact and the locale plays no
// part.
std::string lower_ascii(std::string p_text) {
	for (char &c : p_text) {
		if (c >= 'A' && c <= 'Z') {
			c = char(c - 'A' + 'a');
		}
	}
	return p_text;
}

// A built-in format gives way to one registered from elsewhere, whichever comes first: with a
// custom "wav" in place, a built-in "WAV" is dropped, while a custom one replaces the built-in.
// Between two of the same kind the later wins.
void register_format(const std::string &p_extension, const std::string &p_type, standin::ResourceFormatLoader p_loader, bool p_builtin) {
	std::lock_guard<std::mutex> lock(formats_mutex);
	const std::string extension = lower_ascii(p_extension);
	auto it = formats().find(extension);
	if (p_builtin && it != formats().end() && !it->second.builtin) {
		return;
	}
	formats()[extension] = Format{ p_type, std::move(p_loader), p_builtin };
}

// Copies the entry out, so the caller can run the loader after formats_mutex is released, even if
// the extension is registered anew meanwhile.
bool find_format(const String &p_path, Format &r_format) {
	const std::string extension = lower_ascii(p_path.get_extension().utf8().get_data());
	std::lock_guard<std::mutex> lock(formats_mutex);
	auto it = formats().find(extension);
	if (it == formats().end()) {
		return false;
	}
	r_format = it->second;
	return true;
}

// The hint may name the class itself or a base class: "AudioStreamWAV" satisfies the hint
// "AudioStream" but not "Shader". An empty string on either side accepts.
bool type_accepts(const std::string &p_type, const String &p_type_hint) {
	if (p_type_hint.is_empty() || p_type.empty()) {
		return true;
	}
	return ClassDB::is_parent_class(StringName(p_type.c_str()), StringName(p_type_hint));
}

// The form the cache knows a path by: "res://…" for anything under the project folder, "user://…" for
// user paths, other absolute paths normalised; a relative path is relative to res://.
String local_path_of(const String &p_path) {
	if (p_path.begins_with("user://")) {
		return standin::path_in_scheme(standin::globalize_path(p_path), standin::get_user_root(), "user://");
	}
	if (p_path.begins_with("res://") || p_path.begins_with("/")) {
		return standin::localize_path(standin::globalize_path(p_path));
	}
	// Other schemes are passed through untouched.
	if (p_path.contains("://")) {
		return p_path;
	}
	return standin::localize_path(standin::globalize_path(String("res://") + p_path));
}

// A file of the project folder, or one a loaded pack lays over it.
bool resource_loader_is_regular_file(const std::string &p_absolute) {
	// Packs are asked first, as their files need not exist on disk.
	if (standin::pack_has_absolute(p_absolute)) {
		return true;
	}
	// With the error code the check reports false on a file system error instead of throwing.
	std::error_code ec;
	return !p_absolute.empty() && std::filesystem::is_regular_file(std::filesystem::path(p_absolute), ec);
}

} // namespace

ResourceLoader *ResourceLoader::singleton = nullptr;

ResourceLoader *ResourceLoader::get_singleton() {
	return singleton;
}

ResourceLoader::ResourceLoader() {
	// The first instance stays the singleton; a further one changes nothing, neither here nor when
	// it is destroyed.
	if (!singleton) {
		singleton = this;
	}
}

ResourceLoader::~ResourceLoader() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	const String local = local_path_of(p_path);
	// Held for the whole load, so when two threads ask load for the same path with reuse, the
	// second waits and finds the first one's result in the cache.
	std::lock_guard<std::recursive_mutex> lock(load_mutex());

	// A hit is returned before the type hint is looked at. The other modes always read the file.
	if (p_cache_mode == CACHE_MODE_REUSE) {
		Ref<Resource> cached = standin::get_cached_resource(local);
		if (cached.is_valid()) {
			return cached;
		}
	}

	const std::string absolute = standin::globalize_path(local);
	if (!resource_loader_is_regular_file(absolute)) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Resource file not found: %s (expected type: %s)", local, p_type_hint));
	}
	Format format;
	// The declared class is checked before loading, so a wrong hint costs no file read.
	if (!find_format(local, format) || !type_accepts(format.type, p_type_hint)) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", local, p_type_hint));
	}
	Ref<Resource> resource = format.loader(local, absolute);
	if (resource.is_null()) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Failed loading resource: %s. Make sure resources have been imported by opening the project in the editor at least once.", local));
	}
	// Needed for formats that declare no class, where the type is known just from the finished
	// object.
	if (!p_type_hint.is_empty() && !resource->is_class(p_type_hint)) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", local, p_type_hint));
	}

	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_IGNORE_DEEP:
			resource->_set_path_cache(local);
			return resource;
		case CACHE_MODE_REPLACE:
		case CACHE_MODE_REPLACE_DEEP: {
			// A cached resource of the same class is refreshed in place, so everything holding it sees the
			// file's current contents.
			Ref<Resource> existing = standin::get_cached_resource(local);
			// The classes must be equal, since the state is copied from one object to the other.
			// Otherwise the new resource takes over the path, and holders of the old one keep an
			// object that has lost it.
			if (existing.is_valid() && existing->get_class() == resource->get_class()) {
				existing->_standin_copy_from(*resource.ptr(), false);
				existing->emit_changed();
				return existing;
			}
			resource->take_over_path(local);
			return resource;
		}
		default:
			// If the loader itself cached another resource under this path, as in a cycle,
			// set_path prints an error and this one is returned without a path.
			resource->set_path(local);
			return resource;
	}
}

// Tells whether there is a file with a fitting format, without reading it, so a damaged file also
// counts as existing.
bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local = local_path_of(p_path);
	Format format;
	if (!find_format(local, format) || !type_accepts(format.type, p_type_hint)) {
		return false;
	}
	return resource_loader_is_regular_file(standin::globalize_path(local));
}

bool ResourceLoader::has_cached(const String &p_path) {
	return standin::get_cached_resource(local_path_of(p_path)).is_valid();
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool, CacheMode p_cache_mode) {
	// Loaded at once on the calling thread; the caller still sees the request-and-poll sequence.
	Ref<Resource> resource = load(p_path, p_type_hint, p_cache_mode);
	// load has released its own lock by now, so the map needs it again. A failed load is stored as
	// null, and a repeated request replaces the earlier result.
	std::lock_guard<std::recursive_mutex> lock(load_mutex());
	_threaded_results[local_path_of(p_path)] = resource;
	// Returned for failures too; they show up as THREAD_LOAD_FAILED in the status.
	return OK;
}

// Asking does not use up the result. For a path that was not requested, the progress array is left
// as it was.
ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, const Array &p_progress) {
	std::lock_guard<std::recursive_mutex> lock(load_mutex());
	auto it = _threaded_results.find(local_path_of(p_path));
	if (it == _threaded_results.end()) {
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	// Copying an Array shares its contents, so the write reaches the caller's array in spite of
	// the const parameter.
	Array progress = p_progress;
	progress.resize(1);
	progress[0] = 1.0;
	return it->second.is_valid() ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
}

// Hands the result over once: the entry is removed, and a second call for the same path fails
// until it is requested again. A failed load gives null without a new error.
Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	std::lock_guard<std::recursive_mutex> lock(load_mutex());
	auto it = _threaded_results.find(local_path_of(p_path));
	ERR_FAIL_COND_V_MSG(it == _threaded_results.end(), Ref<Resource>(), String("Attempted to get a resource that was not requested: ") + p_path);
	Ref<Resource> resource = it->second;
	_threaded_results.erase(it);
	return resource;
}

// Formats without a declared class are listed for an empty type or "Resource" alone, as nothing is
// known about what they make.
PackedStringArray ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	PackedStringArray extensions;
	std::lock_guard<std::mutex> lock(formats_mutex);
	for (const auto &entry : formats()) {
		const std::string &type = entry.second.type;
		if (p_type.is_empty() || p_type == "Resource" || (!type.empty() && ClassDB::is_parent_class(StringName(type.c_str()), StringName(p_type)))) {
			extensions.push_back(String::utf8(entry.first.c_str()));
		}
	}
	return extensions;
}

void ResourceLoader::set_abort_on_missing_resources(bool) {
	// Missing resources never abort the stand-in's loads; nothing to switch.
}

PackedStringArray ResourceLoader::get_dependencies(const String &) {
	STANDIN_NOT_IMPLEMENTED("ResourceLoader::get_dependencies");
	return PackedStringArray();
}

int64_t ResourceLoader::get_resource_uid(const String &) {
	// ResourceUID::INVALID_ID: the stand-in gives resources no unique ids.
	return -1;
}

void ResourceLoader::_bind_methods() {
	// The empty default hint turns off the type checks, and the default mode reuses cached
	// resources.
	ClassDB::bind_method(D_METHOD("load_threaded_request", "path", "type_hint", "use_sub_threads", "cache_mode"), &ResourceLoader::load_threaded_request, DEFVAL(String()), DEFVAL(false), DEFVAL(CACHE_MODE_REUSE));
	ClassDB::bind_method(D_METHOD("load_threaded_get_status", "path", "progress"), &ResourceLoader::load_threaded_get_status, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("load_threaded_get", "path"), &ResourceLoader::load_threaded_get);
	ClassDB::bind_method(D_METHOD("load", "path", "type_hint", "cache_mode"), &ResourceLoader::load, DEFVAL(String()), DEFVAL(CACHE_MODE_REUSE));
	ClassDB::bind_method(D_METHOD("get_recognized_extensions_for_type", "type"), &ResourceLoader::get_recognized_extensions_for_type);
	ClassDB::bind_method(D_METHOD("set_abort_on_missing_resources", "abort"), &ResourceLoader::set_abort_on_missing_resources);
	ClassDB::bind_method(D_METHOD("get_dependencies", "path"), &ResourceLoader::get_dependencies);
	ClassDB::bind_method(D_METHOD("has_cached", "path"), &ResourceLoader::has_cached);
	ClassDB::bind_method(D_METHOD("exists", "path", "type_hint"), &ResourceLoader::exists, DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("get_resource_uid", "path"), &ResourceLoader::get_resource_uid);

	BIND_ENUM_CONSTANT(THREAD_LOAD_INVALID_RESOURCE);
	// Bound for scripts that compare against it; load_threaded_get_status here does not return it,
	// as loads are finished when the request returns.
	BIND_ENUM_CONSTANT(THREAD_LOAD_IN_PROGRESS);
	BIND_ENUM_CONSTANT(THREAD_LOAD_FAILED);
	BIND_ENUM_CONSTANT(THREAD_LOAD_LOADED);

	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

} // namespace godot

namespace standin {

// The empty type marks the class as undeclared.
void add_resource_format(const std::string &p_extension, ResourceFormatLoader p_loader) {
	godot::register_format(p_extension, std::string(), std::move(p_loader), false);
}

void add_resource_format(const std::string &p_extension, const std::string &p_resource_type, ResourceFormatLoader p_loader) {
	godot::register_format(p_extension, p_resource_type, std::move(p_loader), false);
}

void add_builtin_resource_format(const std::string &p_extension, const std::string &p_resource_type, ResourceFormatLoader p_loader) {
	godot::register_format(p_extension, p_resource_type, std::move(p_loader), true);
}

// Reads from a loaded pack if one has the path, else from disk. An empty file succeeds with no
// bytes.
bool read_file_bytes(const std::string &p_absolute_path, std::vector<uint8_t> &r_bytes) {
	r_bytes.clear();
	if (pack_read_absolute(p_absolute_path, r_bytes)) {
		return true;
	}
	std::ifstream file(p_absolute_path, std::ios::binary);
	if (!file) {
		return false;
	}
	file.seekg(0, std::ios::end);
	const std::streamoff size = file.tellg();
	// tellg gives -1 when the position cannot be determined, which would become an enormous size
	// in the resize.
	if (size < 0) {
		return false;
	}
	file.seekg(0, std::ios::beg);
	r_bytes.resize(size_t(size));
	if (size > 0 && !file.read(reinterpret_cast<char *>(r_bytes.data()), size)) {
		// A short read leaves an empty buffer, so the caller does not get half a file.
		r_bytes.clear();
		return false;
	}
	return true;
}

} // namespace standin
