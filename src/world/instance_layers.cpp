#include "world/instance_layers.h"

namespace godot {

void add_instance(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_scale) {
	(void)r_batch;
	(void)p_origin;
	(void)p_color;
	(void)p_yaw;
	(void)p_scale;
}

void add_instance_tilted(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_tilt, float p_scale) {
	(void)r_batch;
	(void)p_origin;
	(void)p_color;
	(void)p_yaw;
	(void)p_tilt;
	(void)p_scale;
}

MultiMeshInstance3D *add_instance_layer(Node *, const String &, const Ref<Mesh> &, const InstanceBatch &) {
	return nullptr;
}

void add_chunked_instance_layer(Node *, const String &, const Ref<Mesh> &, const InstanceBatch &, bool) {
}

} // namespace godot
