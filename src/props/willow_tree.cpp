/*
 * Grows a willow from formulas of an index and then rocks its crown. strand_points gives three
 * points for a strand; strand_segment and leaf_cluster turn those same points into instance
 * transforms, so leaves sit on their strands without any stored layout. build fills two
 * multimeshes with these transforms and hangs them on the crown pivot. Each frame rotates that one
 * pivot, so the strands and leaves move together while trunk and branches stay still.
 */
#include "props/willow_tree.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// The three points a strand hangs through: its top P0, its bend P1 and its end P2.
struct Strand {
	float theta;
	Vector3 p0;
	Vector3 p1;
	Vector3 p2;
};

Strand strand_points(int p_strand) {
	const float m = static_cast<float>(p_strand);
	Strand strand;
	// 0.1571 is a fortieth of a full turn, so forty strands go once round the crown; the sine
	// shifts each by up to 0.3 rad to break the even spacing.
	strand.theta = 0.1571f * m + 0.3f * std::sin(2.7f * m);
	const float r = 0.85f + 0.35f * std::sin(1.3f * m);
	const float c = std::cos(strand.theta);
	const float s = std::sin(strand.theta);
	strand.p0 = Vector3(r * c, 2.35f + 0.18f * std::sin(3.1f * m), r * s);
	// The strand leans outward by 0.22 on its upper part and by just 0.06 below, so it bends over
	// and then hangs. Both drops stay positive whatever the sine. Strand 0 runs through heights
	// 2.35, 1.80 and 1.25.
	strand.p1 = strand.p0 + Vector3(0.22f * c, -(0.55f + 0.2f * std::sin(0.9f * m)), 0.22f * s);
	strand.p2 = strand.p1 + Vector3(0.06f * c, -(0.55f + 0.35f * std::sin(1.7f * m)), 0.06f * s);
	return strand;
}

// A unit piece stood along p_from → p_to, its thickness p_width taken along the crown's own axes.
Transform3D segment_between(const Vector3 &p_from, const Vector3 &p_to, float p_width) {
	const Vector3 d = p_to - p_from;
	return Transform3D(segment_basis(p_from, p_to).scaled(Vector3(p_width, d.length(), p_width)), (p_from + p_to) * 0.5f);
}

// scaled() works in the parent's axes, so the stretch stays along the crown's x, y and z whatever
// the yaw.
Transform3D turned_blob(float p_yaw, const Vector3 &p_scale, const Vector3 &p_origin) {
	return Transform3D(Basis(Vector3(0, 1, 0), p_yaw).scaled(p_scale), p_origin);
}

} // namespace

void WillowTree::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_strand_count"), &WillowTree::get_strand_count);
}

void WillowTree::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			elapsed += static_cast<float>(get_process_delta_time());
			if (crown) {
				// The pivot is at the tree's foot, so a tilt of 0.02 rad shifts the strand tops,
				// about 2.35 up, by nearly 0.05. The two axes use different speeds, so the motion
				// is not a plain back and forth.
				crown->set_rotation(Vector3(0.014f * std::sin(0.55f * elapsed), 0, 0.02f * std::sin(0.72f * elapsed + 1.2f)));
			}
		} break;
		default:
			break;
	}
}

// Even indices are upper segments and odd ones the thinner lower segments: index 7 is the lower
// part of strand 3.
Transform3D WillowTree::strand_segment(int p_index) {
	const Strand strand = strand_points(p_index / 2);
	return p_index % 2 == 0 ? segment_between(strand.p0, strand.p1, 0.014f) : segment_between(strand.p1, strand.p2, 0.012f);
}

Transform3D WillowTree::leaf_cluster(int p_index) {
	// Indices from 120 on are the clumps that fill the crown's middle, a twelfth of a turn apart:
	// 121 gives k = 1 and 30 degrees. Below that, index 7 is the second cluster of strand 2, at
	// its bend.
	if (p_index >= 3 * STRAND_COUNT) {
		const float k = static_cast<float>(p_index - 3 * STRAND_COUNT);
		const float phi = 0.5236f * k;
		const float r = 0.55f + 0.18f * std::sin(2.2f * k);
		return turned_blob(phi, Vector3(2.0f, 0.8f, 1.6f), Vector3(r * std::cos(phi), 2.36f + 0.16f * std::sin(1.9f * k), r * std::sin(phi)));
	}
	const Strand strand = strand_points(p_index / 3);
	const float yaw = 1.7f * strand.theta;
	switch (p_index % 3) {
		case 0:
			return turned_blob(yaw, Vector3(1.2f, 0.5f, 0.85f), (strand.p0 + strand.p1) * 0.5f);
		case 1:
			return turned_blob(yaw, Vector3(1.0f, 0.45f, 0.8f), strand.p1);
		default:
			return turned_blob(yaw, Vector3(0.9f, 0.4f, 0.7f), strand.p2 + Vector3(0, 0.04f, 0));
	}
}

void WillowTree::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);
	set_rotation(Vector3(0, 0.4f, 0));

	add_toon_mesh(this, make_cylinder_mesh(0.13f, 0.21f, 2.4f, 8, 1), shader, Color(0.42f, 0.32f, 0.22f), Vector3(0, 1.15f, 0), Vector3(0, 0, 0.14f));
	add_toon_box(this, shader, Vector3(0.34f, 0.1f, 0.34f), Vector3(0.02f, 0.05f, 0), Color(0.38f, 0.29f, 0.20f));
	add_toon_box(this, shader, Vector3(0.16f, 0.1f, 0.36f), Vector3(0.16f, 0.04f, 0.12f), Color(0.40f, 0.30f, 0.20f), Vector3(0, 0.5f, 0));
	add_toon_box(this, shader, Vector3(0.16f, 0.1f, 0.36f), Vector3(-0.12f, 0.04f, -0.1f), Color(0.40f, 0.30f, 0.20f), Vector3(0, -0.6f, 0));
	for (int i = 0; i < 3; i++) {
		const float a = 0.4f + 2.0944f * static_cast<float>(i);
		// The branch runs along v from height 1.9 near the trunk to 2.55 at radius 0.9. The mesh
		// is made as long as v, so the transform set below needs no scale, and its origin is the
		// midpoint.
		const Vector3 v(0.8f * std::cos(a), 0.65f, 0.8f * std::sin(a));
		MeshInstance3D *branch = add_toon_mesh(this, make_cylinder_mesh(0.035f, 0.065f, v.length(), 6, 1), shader, Color(0.44f, 0.33f, 0.22f), Vector3());
		branch->set_transform(Transform3D(segment_basis(Vector3(), v), Vector3(0.5f * std::cos(a), 2.225f, 0.5f * std::sin(a))));
	}

	crown = add_pivot(this, "Crown", Vector3());
	// The box is one unit in each direction because strand_segment supplies the real width and
	// length through its scale.
	const Ref<MultiMesh> strands = make_transform_multimesh(make_box_mesh(Vector3(1, 1, 1)), SEGMENT_INSTANCES);
	for (int i = 0; i < SEGMENT_INSTANCES; i++) {
		strands->set_instance_transform(i, strand_segment(i));
	}
	const Ref<MultiMesh> leaves = make_transform_multimesh(make_sphere_mesh(0.1f, 0.2f, 5, 3), LEAF_INSTANCES);
	for (int i = 0; i < LEAF_INSTANCES; i++) {
		leaves->set_instance_transform(i, leaf_cluster(i));
	}
	MultiMeshInstance3D *strand_node = add_multimesh_node(crown, "Strands", strands);
	strand_node->set_material_override(make_toon_material(shader, Color(0.36f, 0.50f, 0.24f), 0.2f));
	strand_node->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_multimesh_node(crown, "Leaves", leaves)->set_material_override(make_toon_material(shader, Color(0.42f, 0.58f, 0.28f), 0.2f));
}

} // namespace godot
