/*
 * Declares the singleton through which resources are loaded by path, either in one call to load or
 * through the request, status and get sequence. That sequence shares one map keyed by the path, so
 * the status and fetch calls must be given the same path as the request. No part of the map's type
 * or the class shows a lock or a thread handle, so a request is not work going on in the
 * background.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <map>

namespace godot {

class Resource;

class ResourceLoader : public Object {
	GDCLASS(ResourceLoader, Object)

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};
	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

private:
	static ResourceLoader *singleton;

	// Threaded requests are loaded at once; their results wait here until fetched.
	std::map<String, Ref<Resource>> _threaded_results;

protected:
	static void _bind_methods();

public:
	static ResourceLoader *get_singleton();

	ResourceLoader();
	~ResourceLoader() override;

	Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// An Array shares its storage between copies, so progress can be written into the caller's
	// array even though the parameter is a const reference.
	ThreadLoadStatus load_threaded_get_status(const String &p_path, const Array &p_progress = Array());
	Ref<Resource> load_threaded_get(const String &p_path);
	Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = CACHE_MODE_REUSE);
	PackedStringArray get_recognized_extensions_for_type(const String &p_type);
	void set_abort_on_missing_resources(bool p_abort);
	PackedStringArray get_dependencies(const String &p_path);
	bool has_cached(const String &p_path);
	bool exists(const String &p_path, const String &p_type_hint = String());
	int64_t get_resource_uid(const String &p_path);
};

} // namespace godot

// The casts stand at global scope, outside the namespace, and let the enums travel through bound
// methods as Variants.
VARIANT_ENUM_CAST(godot::ResourceLoader::ThreadLoadStatus);
VARIANT_ENUM_CAST(godot::ResourceLoader::CacheMode);
