#pragma once

#include "interactables/interactable.h"

namespace godot {

// A signpost by the path; reading it shows the way to the cabin, the lake, the woods and the old dock.
class Signpost : public Interactable {
	GDCLASS(Signpost, Interactable)

public:
	Node3D *arrows = nullptr;
	int reads = 0;

	int get_reads() const { return reads; }

protected:
	static void _bind_methods();
};

} // namespace godot
