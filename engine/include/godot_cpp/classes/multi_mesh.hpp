#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <vector>

namespace godot {

class Mesh;

class MultiMesh : public Resource {
	GDCLASS(MultiMesh, Resource)

public:
	enum TransformFormat {
		TRANSFORM_2D = 0,
		TRANSFORM_3D = 1,
	};

private:
	Ref<Mesh> _mesh;
	TransformFormat _transform_format = TRANSFORM_2D;
	bool _use_colors = false;
	bool _use_custom_data = false;
	int32_t _instance_count = 0;
	int32_t _visible_instance_count = -1;
	// 2D transforms are kept as 3D ones in the XY plane.
	std::vector<Transform3D> _transforms;
	std::vector<Color> _colors;
	std::vector<Color> _custom_data;
	AABB _custom_aabb;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	MultiMesh();
	~MultiMesh() override;

	void set_mesh(const Ref<Mesh> &p_mesh);
	Ref<Mesh> get_mesh() const;
	// The format and the two flags change only while instance_count is 0.
	void set_transform_format(TransformFormat p_format);
	TransformFormat get_transform_format() const { return _transform_format; }
	void set_use_colors(bool p_enable);
	bool is_using_colors() const { return _use_colors; }
	void set_use_custom_data(bool p_enable);
	bool is_using_custom_data() const { return _use_custom_data; }
	// Every call discards all instance data, even with the same count.
	void set_instance_count(int32_t p_count);
	int32_t get_instance_count() const { return _instance_count; }
	// -1 draws every instance.
	void set_visible_instance_count(int32_t p_count);
	int32_t get_visible_instance_count() const { return _visible_instance_count; }

	void set_instance_transform(int32_t p_instance, const Transform3D &p_transform);
	void set_instance_transform_2d(int32_t p_instance, const Transform2D &p_transform);
	Transform3D get_instance_transform(int32_t p_instance) const;
	Transform2D get_instance_transform_2d(int32_t p_instance) const;
	void set_instance_color(int32_t p_instance, const Color &p_color);
	Color get_instance_color(int32_t p_instance) const;
	void set_instance_custom_data(int32_t p_instance, const Color &p_custom_data);
	Color get_instance_custom_data(int32_t p_instance) const;
	void set_custom_aabb(const AABB &p_aabb) { _custom_aabb = p_aabb; }
	AABB get_custom_aabb() const { return _custom_aabb; }
	AABB get_aabb() const;

	STANDIN_INTERNAL()
	// For the renderer: the transform of an instance whatever the format, and its colour (white without
	// colours).
	const Transform3D &_standin_transform(int32_t p_instance) const { return _transforms[size_t(p_instance)]; }
	Color _standin_color(int32_t p_instance) const { return _use_colors ? _colors[size_t(p_instance)] : Color(1, 1, 1, 1); }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::MultiMesh::TransformFormat);
