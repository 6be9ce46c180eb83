/*
 * Base of the materials: a render priority and an optional link to a further material, which
 * together form a chain of passes.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class Material : public Resource {
	GDCLASS(Material, Resource)

public:
	static const int RENDER_PRIORITY_MAX = 127;
	// The limits are those of a signed 8-bit number, although the field itself is 32 bits wide.
	static const int RENDER_PRIORITY_MIN = -128;

private:
	// A counted reference: each material keeps the next one alive, and null ends the chain.
	Ref<Material> _next_pass;
	int32_t _render_priority = 0;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_next_pass(const Ref<Material> &p_next_pass);
	Ref<Material> get_next_pass() const { return _next_pass; }
	void set_render_priority(int32_t p_priority);
	int32_t get_render_priority() const { return _render_priority; }
	void inspect_native_shader_code();
};

} // namespace godot
