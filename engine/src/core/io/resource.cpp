/*
 * Implements the resource base class and the cache that finds live resources by path. set_path and
 * take_over_path both end in _set_path, which keeps a resource's own path and the cache entry in
 * step under one mutex. The cache stores instance ids, and lookups turn them back into objects,
 * dropping entries whose object is gone. Duplication makes a new object of the same class, copies
 * the built-in state, then the stored properties of extension classes.
 */
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/resource_formats.hpp"

#include <mutex>
#include <unordered_map>

namespace godot {

namespace {

// Resources by path. Instance ids, not references: the cache never keeps a resource alive, and a freed
// one is gone from it (it leaves at PREDELETE, and an id of a freed object finds nothing anyway).
std::mutex cache_mutex;

// Use with cache_mutex held. The map is built on first use, so it does not depend on the order of
// static initialisation.
std::unordered_map<String, uint64_t> &cache() {
	static std::unordered_map<String, uint64_t> entries;
	return entries;
}

// Call with cache_mutex held.
Resource *cached_locked(const String &p_path) {
	auto it = cache().find(p_path);
	if (it == cache().end()) {
		return nullptr;
	}
	Resource *resource = Object::cast_to<Resource>(ObjectDB::get_instance(it->second));
	if (!resource) {
		// The id outlived its object; dropping the entry frees the path for the next resource.
		cache().erase(it);
	}
	return resource;
}

// The id is compared because another resource may have taken over the path; its entry must survive
// when the former owner goes away.
void uncache_locked(const String &p_path, uint64_t p_id) {
	auto it = cache().find(p_path);
	if (it != cache().end() && it->second == p_id) {
		cache().erase(it);
	}
}

// Resources are copied when subresources are wanted and shared otherwise; other objects are always
// shared. Arrays and dictionaries get a new container either way, and the flag decides whether
// nested ones are copied too.
Variant duplicate_value(const Variant &p_value, bool p_subresources) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Resource *resource = Object::cast_to<Resource>(p_value.operator Object *());
			if (p_subresources && resource) {
				return resource->duplicate(true);
			}
			return p_value;
		}
		case Variant::ARRAY:
		case Variant::DICTIONARY:
			return p_value.duplicate(p_subresources);
		default:
			return p_value;
	}
}

// Game classes derived from a resource class bind their state as properties: copy those the way the
// engine duplicates any resource, through the stored properties of each extension level.
void copy_extension_properties(const Resource &p_source, Resource &r_copy, bool p_subresources) {
	// Starts at the most derived class and climbs. The first class that is not from an extension
	// ends the walk, as engine classes hand over their state in _standin_copy_from.
	StringName level = p_source.get_class();
	while (level != StringName()) {
		const ClassDB::APIType api = ClassDB::get_class_api(level);
		if (api != ClassDB::API_EXTENSION && api != ClassDB::API_EDITOR_EXTENSION) {
			break;
		}
		// The second argument leaves out inherited properties; those come up when the loop reaches
		// their own class.
		for (const PropertyInfo &property : ClassDB::get_property_list(level, true)) {
			// Group, subgroup and category entries are headings in the list with no value behind
			// them.
			if (!(property.usage & PROPERTY_USAGE_STORAGE) || (property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP | PROPERTY_USAGE_CATEGORY))) {
				continue;
			}
			r_copy.set(property.name, duplicate_value(p_source.get(property.name), p_subresources));
		}
		level = ClassDB::get_parent_class(level);
	}
}

} // namespace

// _path is still set after the PREDELETE notification, so this usually looks a second time; it
// finds nothing, or another owner's entry, and leaves that alone.
Resource::~Resource() {
	if (!_path.is_empty()) {
		std::lock_guard<std::mutex> lock(cache_mutex);
		uncache_locked(_path, get_instance_id());
	}
}

void Resource::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE && !_path.is_empty()) {
		std::lock_guard<std::mutex> lock(cache_mutex);
		uncache_locked(_path, get_instance_id());
	}
}

void Resource::_set_path(const String &p_path, bool p_take_over) {
	if (_path == p_path) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}
	{
		// Covers both the release and the claim, so no other thread can take the path between the
		// check and the insertion.
		std::lock_guard<std::mutex> lock(cache_mutex);
		if (!_path.is_empty()) {
			uncache_locked(_path, get_instance_id());
		}
		_path = String();
		if (!p_path.is_empty()) {
			if (Resource *existing = cached_locked(p_path)) {
				if (!p_take_over) {
					// As in the engine, the resource has lost its old path as well.
					_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", String("Another resource is loaded from path '") + p_path + "' (possible cyclic resource inclusion).");
					return;
				}
				existing->_path = String();
				cache().erase(p_path);
			}
			cache()[p_path] = get_instance_id();
		}
		_path = p_path;
	}
}

void Resource::set_path(const String &p_path) {
	_set_path(p_path, false);
}

void Resource::take_over_path(const String &p_path) {
	_set_path(p_path, true);
}

// Emits "changed" even when the name is the same as before; the setters for the scene flag and the
// scene id emit nothing.
void Resource::set_name(const String &p_name) {
	_name = p_name;
	emit_changed();
}

void Resource::set_local_to_scene(bool p_enable) {
	_local_to_scene = p_enable;
}

void Resource::setup_local_to_scene() {
	emit_signal("setup_local_to_scene_requested");
}

void Resource::set_scene_unique_id(const String &p_id) {
	_scene_unique_id = p_id;
}

void Resource::emit_changed() {
	emit_signal("changed");
}

// The scene unique id is not copied either, so the duplicate does not pass for the original within
// a scene.
void Resource::_standin_copy_from(const Resource &p_source, bool) {
	// The path stays with the original: a duplicate is a new, unsaved resource.
	_name = p_source._name;
	_local_to_scene = p_source._local_to_scene;
}

// Null with an error when the class cannot be instantiated or does not yield a Resource.
Ref<Resource> Resource::duplicate(bool p_subresources) const {
	Object *object = ClassDB::instantiate(_get_class_namev());
	Resource *copy = Object::cast_to<Resource>(object);
	if (!copy) {
		// An object that is not a Resource has no other owner at this point and would leak.
		if (object) {
			memdelete(object);
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), String("Cannot duplicate a resource of class '") + get_class() + "'.");
	}
	// Owned before anything is copied: a temporary Ref made by a property setter would otherwise
	// drop the count to zero and free the copy.
	Ref<Resource> result(copy);
	copy->_standin_copy_from(*this, p_subresources);
	copy_extension_properties(*this, *copy, p_subresources);
	return result;
}

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::set_path);
	ClassDB::bind_method(D_METHOD("take_over_path", "path"), &Resource::take_over_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::setup_local_to_scene);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id", "id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate", "subresources"), &Resource::duplicate, DEFVAL(false));

	ADD_GROUP("Resource", "resource_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	// Without the storage flag, the path is not saved among the resource's own properties; the
	// scene unique id below is left out in the same way.
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	ADD_SIGNAL(MethodInfo("changed"));
	ADD_SIGNAL(MethodInfo("setup_local_to_scene_requested"));
}

} // namespace godot

namespace standin {

// A resource destroyed later looks for its entry, finds none and goes on as usual.
void reset_resource_cache() {
	std::lock_guard<std::mutex> lock(godot::cache_mutex);
	godot::cache().clear();
}

// A hit hands out a counted reference, whereas the cache itself keeps just the id.
godot::Ref<godot::Resource> get_cached_resource(const godot::String &p_path) {
	std::lock_guard<std::mutex> lock(godot::cache_mutex);
	return godot::Ref<godot::Resource>(godot::cached_locked(p_path));
}

} // namespace standin
