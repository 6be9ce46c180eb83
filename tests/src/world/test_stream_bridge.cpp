/*
 * Checks an arched wooden bridge by its visible boxes, its collision shapes and a character body
 * walking on it. Most tests build the bridge alone through build_bridge_alone(); the last builds
 * the whole terrain and sets frame_ itself, because the coordinate helpers, boxes() and
 * walk_frame() all work from that node. Expected heights come from arch() in the bridge's own
 * frame, where z runs along the span and x across it. A walk is a loop of walk_frame() calls, each
 * moving the body and then stepping the tree once.
 */
#include "test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace godot;

namespace {

// Height of the arch line at p_z: 0.58 in the middle, about 0.41 at 1.55 and practically 0 at 3.1.
// The clamp holds it there beyond the ends, where the cosine would otherwise turn negative; the
// rays at ±3.4 depend on that.
float arch(float p_z) {
	return 0.58f * std::cos(std::clamp(p_z, -3.1f, 3.1f) * 1.5708f / 3.1f);
}

// Compares width and height only. Length along z is ignored, which is why callers pass 0 there for
// pieces they don't want to tie to a length.
bool same_size(const Vector3 &p_a, const Vector3 &p_b) {
	return std::fabs(p_a.x - p_b.x) < 1e-4f && std::fabs(p_a.y - p_b.y) < 1e-4f;
}

struct Box {
	MeshInstance3D *node;
	Vector3 size;
	Transform3D in_frame; // the box's transform in the bridge frame
	Color albedo;
};

} // namespace

class StreamBridgeTest : public GameTest {
protected:
	TerrainBuilder *terrain_ = nullptr;
	// Must be set before boxes(), to_world(), to_frame(), walker() or walk_frame() is used, as
	// they dereference it unchecked.
	Node3D *frame_ = nullptr;

	void build_bridge_alone() {
		terrain_ = add_idle<TerrainBuilder>("Terrain");
		terrain_->build_stream_bridge();
		frame_ = Object::cast_to<Node3D>(terrain_->get_node_or_null(NodePath("StreamWoodBridge")));
		ASSERT_NE(frame_, nullptr);
		tree_->step(1);
	}

	// Collects box meshes at any depth under the frame, parents before children, multiplying the
	// transforms on the way down so each result is relative to the frame. A child that is not a
	// Node3D is skipped together with everything below it.
	std::vector<Box> boxes() const {
		std::vector<Box> found;
		std::function<void(Node *, const Transform3D &)> walk = [&](Node *p_node, const Transform3D &p_to_frame) {
			for (int i = 0; i < p_node->get_child_count(); i++) {
				Node3D *child = Object::cast_to<Node3D>(p_node->get_child(i));
				if (!child) {
					continue;
				}
				Transform3D xf = p_to_frame * child->get_transform();
				if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(child)) {
					// The reference is null for any other kind of mesh; such a node adds no box,
					// but its children are still visited.
					Ref<BoxMesh> box = mesh->get_mesh();
					if (box.is_valid()) {
						Ref<ShaderMaterial> material = box->get_material();
						// Without a shader material the colour falls back to the default black,
						// which matches none of the expected colours.
						Color albedo = material.is_valid() ? Color(material->get_shader_parameter("albedo")) : Color();
						found.push_back({ mesh, box->get_size(), xf, albedo });
					}
				}
				walk(child, xf);
			}
		};
		walk(frame_, Transform3D());
		return found;
	}

	Vector3 to_world(const Vector3 &p_local) const { return frame_->get_global_transform().xform(p_local); }
	Vector3 to_frame(const Vector3 &p_world) const { return frame_->get_global_transform().affine_inverse().xform(p_world); }

	CharacterBody3D *walker(const Vector3 &p_local_feet) { return add_walker(to_world(p_local_feet)); }

	// One physics frame of walking at p_speed along the frame's local direction, under 30 m/s² gravity.
	void walk_frame(CharacterBody3D *p_body, const Vector3 &p_local_direction, float p_speed) {
		// Only the basis is applied, since a direction must turn with the bridge but not shift
		// with its position.
		Vector3 horizontal = frame_->get_global_transform().basis.xform(p_local_direction) * p_speed;
		Vector3 v = p_body->get_velocity();
		// On the floor a small constant downward speed keeps the body pressed to the deck as it
		// descends; in the air each frame adds 30 / 60 = 0.5 m/s of fall.
		float vy = p_body->is_on_floor() ? -0.5f : v.y - 30.0f / 60.0f;
		p_body->set_velocity(Vector3(horizontal.x, vy, horizontal.z));
		p_body->move_and_slide();
		tree_->step(1);
	}
};

TEST_F(StreamBridgeTest, FrameAndVisiblePieces) {
	build_bridge_alone();
	EXPECT_EQ(frame_->get_position(), Vector3(50, 0.82f, 69.4f));
	EXPECT_TRUE(frame_->get_transform().basis.is_equal_approx(Basis::from_euler(Vector3(0, 2.73f, 0))));
	// The span's ends stand on the abutments the height field raises for them.
	Vector3 east_end = to_world(Vector3(0, 0, 3.1f));
	Vector3 west_end = to_world(Vector3(0, 0, -3.1f));
	EXPECT_NEAR(east_end.x, 51.24f, 0.01f);
	EXPECT_NEAR(east_end.z, 66.56f, 0.01f);
	EXPECT_NEAR(west_end.x, 48.76f, 0.01f);
	EXPECT_NEAR(west_end.z, 72.24f, 0.01f);

	std::vector<Box> all = boxes();
	ASSERT_EQ(all.size(), 120u);
	const Color dark(0.32f, 0.2f, 0.11f, 1), mid(0.48f, 0.33f, 0.19f, 1), light(0.56f, 0.4f, 0.25f, 1);
	struct Kind {
		const char *name;
		Vector3 size;
		size_t count;
		Color colour;
	};
	const Kind kinds[] = {
		{ "sill", Vector3(2.4f, 0.38f, 0.45f), 2, dark },
		{ "stringer", Vector3(0.2f, 0.22f, 0), 54, dark },
		{ "deck board", Vector3(2.25f, 0.11f, 0.21f), 26, mid },
		{ "post", Vector3(0.12f, 0.9f, 0.12f), 14, dark },
		{ "top rail", Vector3(0.13f, 0.09f, 0), 12, light },
		{ "middle rail", Vector3(0.09f, 0.08f, 0), 12, dark },
	};
	// The counts add up to the 120 boxes found and no two kinds share a width and height, so no
	// box is left unaccounted for.
	for (const Kind &k : kinds) {
		size_t count = 0;
		for (const Box &b : all) {
			if (same_size(b.size, k.size)) {
				count++;
				EXPECT_EQ(b.albedo, k.colour) << k.name;
			}
		}
		EXPECT_EQ(count, k.count) << k.name;
	}

	// Deck boards: level, their tops following the arch, 0.685 m up in the middle.
	float deck_top = 0.0f;
	for (const Box &b : all) {
		if (same_size(b.size, Vector3(2.25f, 0.11f, 0.21f))) {
			EXPECT_TRUE(b.in_frame.basis.is_equal_approx(Basis()));
			EXPECT_NEAR(b.in_frame.origin.y, arch(b.in_frame.origin.z) + 0.05f, 1e-5f);
			// Half the board's 0.11 thickness is added to its centre: 0.58 + 0.05 + 0.055 = 0.685
			// at the crest.
			deck_top = std::max(deck_top, b.in_frame.origin.y + 0.055f);
		}
	}
	EXPECT_NEAR(deck_top, 0.685f, 0.002f);

	// Stringers: every piece rises toward the middle of the span, 0.12 m under the arch line.
	int stringers = 0;
	for (const Box &b : all) {
		if (!same_size(b.size, Vector3(0.2f, 0.22f, 0))) {
			continue;
		}
		stringers++;
		float z = b.in_frame.origin.z;
		EXPECT_NEAR(b.size.z, 1.05f * 6.2f / 18.0f, 1e-5f);
		EXPECT_NEAR(b.in_frame.origin.y, arch(z) - 0.12f, 1e-5f);
		Vector3 along = b.in_frame.basis.xform(Vector3(0, 0, 1));
		float slope = along.y / along.z;
		// The derivative of arch(): 0.58 · 1.5708 / 3.1 = 0.2938916, with a minus sign from the
		// cosine. At z = -1.55 it gives about +0.208, a rise toward the middle.
		float expected = 0.2938916f * std::sin(z * 1.5708f / 3.1f) * -1.0f;
		EXPECT_NEAR(slope, expected, 1e-4f) << "stringer at " << z;
		// Close to the crest the slope is nearly 0, so its sign says nothing there.
		if (std::fabs(z) > 0.1f) {
			EXPECT_EQ(slope > 0, z < 0) << "stringer at " << z;
		}
	}
	EXPECT_EQ(stringers, 54);
}

TEST_F(StreamBridgeTest, CollisionShapes) {
	build_bridge_alone();
	StaticBody3D *collision = Object::cast_to<StaticBody3D>(frame_->get_node_or_null(NodePath("BridgeCollision")));
	ASSERT_NE(collision, nullptr);
	EXPECT_EQ(collision->get_collision_layer(), 1u);
	EXPECT_EQ(collision->get_collision_mask(), 1u);
	ASSERT_EQ(collision->get_child_count(), 28);
	int walls = 0;
	int slabs = 0;
	for (int i = 0; i < collision->get_child_count(); i++) {
		CollisionShape3D *shape = Object::cast_to<CollisionShape3D>(collision->get_child(i));
		ASSERT_NE(shape, nullptr);
		Ref<BoxShape3D> box = shape->get_shape();
		ASSERT_TRUE(box.is_valid());
		Vector3 size = box->get_size();
		Vector3 p = shape->get_position();
		if (same_size(size, Vector3(0.18f, 0.95f, 0))) {
			walls++;
			EXPECT_NEAR(std::fabs(p.x), 1.06f, 1e-5f);
			EXPECT_NEAR(p.y, arch(p.z) + 0.55f, 1e-5f);
			// The index decides the side: a wall among the first six children must have negative
			// x, and any later one positive x.
			EXPECT_EQ(i < 6 ? -1.0f : 1.0f, p.x < 0 ? -1.0f : 1.0f) << "the left side's walls come first";
		} else if (same_size(size, Vector3(2.1f, 0.2f, 0))) {
			slabs++;
			EXPECT_EQ(p.x, 0.0f);
		} else {
			ADD_FAILURE() << "unexpected shape " << size.x << " x " << size.y;
		}
	}
	EXPECT_EQ(walls, 12);
	EXPECT_EQ(slabs, 16);

	// Rays straight down: the walking surface starts level with the frame at both ends and is about
	// 0.1 m above the arch along the span.
	Ref<World3D> world = tree_->root()->get_world_3d();
	for (float z : { -3.4f, -2.5f, -1.2f, 0.0f, 0.7f, 2.0f, 3.4f }) {
		// Each ray runs from 3 m above the frame's origin height to 3 m below it. The frame is
		// only turned about y, so straight down in the world is straight down in the frame too.
		Vector3 from = to_world(Vector3(0, 3, z));
		Dictionary hit = world->get_direct_space_state()->intersect_ray(PhysicsRayQueryParameters3D::create(from, from - Vector3(0, 6, 0)));
		ASSERT_FALSE(hit.is_empty()) << z;
		float top = to_frame(Vector3(hit["position"])).y;
		EXPECT_NEAR(top, arch(z) + 0.1f, 0.012f) << z;
	}
}

TEST_F(StreamBridgeTest, AWalkerCrossesOverTheArch) {
	build_bridge_alone();
	// Starts 0.05 m above the walking surface, which is at 0.1 here, so the body settles onto it
	// instead of beginning inside it.
	CharacterBody3D *body = walker(Vector3(0, 0.15f, -3.35f));
	float highest = -1.0f;
	float lowest = 10.0f;
	int frames = 0;
	// At 2 m/s and 60 frames a second the 6.65 m take about 200 frames; the limit of 400 ends the
	// loop if the walker gets stuck.
	while (to_frame(body->get_global_position()).z < 3.3f && frames < 400) {
		walk_frame(body, Vector3(0, 0, 1), 2.0f);
		Vector3 feet = to_frame(body->get_global_position());
		highest = std::max(highest, feet.y);
		lowest = std::min(lowest, feet.y);
		frames++;
	}
	Vector3 feet = to_frame(body->get_global_position());
	EXPECT_GT(feet.z, 3.3f) << "stopped after " << frames << " frames";
	EXPECT_NEAR(feet.x, 0.0f, 0.05f);
	// The crest of the arch at 0.58 plus the 0.1 m of deck above it.
	EXPECT_NEAR(highest, 0.68f, 0.03f);
	EXPECT_GT(lowest, 0.05f) << "never sank through the deck";
	EXPECT_TRUE(body->is_on_floor());
	EXPECT_NEAR(feet.y, 0.1f, 0.04f);
}

TEST_F(StreamBridgeTest, RailingWallsKeepWalkersOnTheDeck) {
	build_bridge_alone();
	for (float side : { -1.0f, 1.0f }) {
		for (float z : { -1.5f, 0.3f, 2.2f }) {
			CharacterBody3D *body = walker(Vector3(0, arch(z) + 0.3f, z));
			// Two seconds at 3 m/s would carry the body 6 m, far past the edge, so only the wall
			// can hold it on the deck.
			for (int i = 0; i < 120; i++) {
				walk_frame(body, Vector3(side, 0, 0), 3.0f);
			}
			Vector3 feet = to_frame(body->get_global_position());
			// The wall's inner face is at 0.97; the capsule keeps its 0.35 m radius off it.
			EXPECT_LT(std::fabs(feet.x), 0.97f - 0.3f) << side << " at " << z;
			EXPECT_NEAR(feet.y, arch(z) + 0.1f, 0.06f) << side << " at " << z;
			EXPECT_TRUE(body->is_on_floor()) << side << " at " << z;
			// Taken out before the next round, so no earlier walker is left standing on the deck.
			scene_root()->remove_child(body);
			memdelete(body);
		}
	}
}

TEST_F(StreamBridgeTest, TheWholeTerrainCarriesAWalkerFromBankToBank) {
	TerrainBuilder *terrain = memnew(TerrainBuilder);
	terrain->set_name("Terrain");
	scene_root()->add_child(terrain);
	// Built after the stream and before the scatter.
	int stream_audio = -1;
	int bridge = -1;
	for (int i = 0; i < terrain->get_child_count(); i++) {
		StringName name = terrain->get_child(i)->get_name();
		if (name == StringName("WaterfallAudio")) {
			stream_audio = i;
		} else if (name == StringName("StreamWoodBridge")) {
			bridge = i;
		}
	}
	ASSERT_GE(stream_audio, 0);
	// The bridge has to be the very next child after the waterfall's audio node, not just a later
	// one.
	ASSERT_EQ(bridge, stream_audio + 1);
	frame_ = Object::cast_to<Node3D>(terrain->get_child(bridge));
	tree_->step(1);

	// From the west bank, off the abutment, over the stream to the east bank.
	Vector3 start = Vector3(0, 0, -4.6f);
	// The height field answers in world height, so the frame's own 0.82 is subtracted; the extra
	// 0.3 starts the body above the ground. Looking up the spot while y is still 0 is fine, as the
	// frame's turn about y leaves x and z independent of it.
	start.y = terrain->height_at(to_world(start).x, to_world(start).z) - 0.82f + 0.3f;
	CharacterBody3D *body = walker(start);
	float lowest = 10.0f;
	float highest = -10.0f;
	int frames = 0;
	while (to_frame(body->get_global_position()).z < 4.6f && frames < 500) {
		walk_frame(body, Vector3(0, 0, 1), 2.0f);
		Vector3 feet = to_frame(body->get_global_position());
		// Heights count only over the span, so the ground on the banks can't affect them. If the
		// walker never gets there, the starting value of highest stays and its check fails.
		if (std::fabs(feet.z) < 3.1f) {
			lowest = std::min(lowest, feet.y);
			highest = std::max(highest, feet.y);
		}
		frames++;
	}
	Vector3 feet = to_frame(body->get_global_position());
	EXPECT_GT(feet.z, 4.6f) << "stopped after " << frames << " frames";
	EXPECT_NEAR(feet.x, 0.0f, 0.1f);
	EXPECT_NEAR(highest, 0.68f, 0.03f);
	EXPECT_GT(lowest, 0.05f) << "dropped into the stream";
	Vector3 world_feet = body->get_global_position();
	EXPECT_NEAR(world_feet.y, terrain->height_at(world_feet.x, world_feet.z), 0.15f) << "back on the ground";
}
