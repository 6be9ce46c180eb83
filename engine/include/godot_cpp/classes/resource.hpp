#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class ResourceLoader;

class Resource : public RefCounted {
	GDCLASS(Resource, RefCounted)

	friend class ResourceLoader;

	String _path;
	String _name;
	String _scene_unique_id;
	bool _local_to_scene = false;

	// The path alone, without entering the resource cache (resources loaded with CACHE_MODE_IGNORE).
	void _set_path_cache(const String &p_path) { _path = p_path; }
	void _set_path(const String &p_path, bool p_take_over);

protected:
	static void _bind_methods();
	void _notification(int p_what);

	STANDIN_INTERNAL()
	// Engine side of duplicate() and of reloading in place: copies the state this class adds from p_source,
	// which is of the same class. Every engine class overrides it, calling its parent's first; sub-resources
	// are shared, or duplicated with p_subresources.
	virtual void _standin_copy_from(const Resource &p_source, bool p_subresources);

public:
	Resource() = default;
	~Resource() override;

	void set_path(const String &p_path);
	void take_over_path(const String &p_path);
	String get_path() const { return _path; }
	void set_name(const String &p_name);
	String get_name() const { return _name; }
	void set_local_to_scene(bool p_enable);
	bool is_local_to_scene() const { return _local_to_scene; }
	void setup_local_to_scene();
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return _scene_unique_id; }
	void emit_changed();
	Ref<Resource> duplicate(bool p_subresources = false) const;
};

} // namespace godot
