#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <functional>

namespace godot {

class Node;

// A loaded scene file; each instantiate() builds a fresh copy of its nodes.
class PackedScene : public Resource {
	GDCLASS(PackedScene, Resource)

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

private:
	std::function<Node *()> _instancer;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	bool can_instantiate() const { return (bool)_instancer; }
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;

	STANDIN_INTERNAL()
	// Engine-internal: what instantiate() runs; set by the scene loaders.
	void _set_instancer(std::function<Node *()> p_instancer) { _instancer = std::move(p_instancer); }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::PackedScene::GenEditState);
