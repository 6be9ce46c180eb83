/*
 * Builds LilyPond nodes at chosen points of the lake and checks what they lay out: pads, flowers,
 * koi, leaves, ripple rings and the plop sound. Flowers, koi and leaves take their places from the
 * pads, so a shore with too little shallow water leaves later parts out. The layout is done when
 * add_pond returns, and the tests then step the tree to follow swimming, jumps, ripples and rain.
 * Timers and durations are often overwritten first, so that a known event falls on a known frame.
 * Expected positions are in world space, because a pond may be turned or scaled.
 */
#include "test_support.h"
#include "world/lily_pond.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace godot;

namespace {

// The western shallows of the home lake, where every cluster finds room for its pads.
const Vector3 CORNER(-33.0f, -0.55f, 35.5f);
constexpr float WATER = -0.55f;

// Holds the drawn and derived values of a koi without its node pointer, which differs between two
// equal ponds.
struct KoiState {
	float anchor_x, anchor_z, radius, angle, speed, bob_phase;
	bool operator==(const KoiState &p_other) const {
		return anchor_x == p_other.anchor_x && anchor_z == p_other.anchor_z && radius == p_other.radius && angle == p_other.angle && speed == p_other.speed && bob_phase == p_other.bob_phase;
	}
};

std::vector<KoiState> koi_states(const LilyPond *p_pond) {
	std::vector<KoiState> states;
	for (const LilyPond::Koi &fish : p_pond->koi) {
		states.push_back({ fish.anchor_x, fish.anchor_z, fish.radius, fish.angle, fish.speed, fish.bob_phase });
	}
	return states;
}

// World positions, so that ponds standing in different frames can be compared leaf by leaf.
std::vector<Vector3> leaf_positions(const LilyPond *p_pond) {
	std::vector<Vector3> positions;
	for (const LilyPond::Leaf &leaf : p_pond->leaves) {
		positions.push_back(leaf.node->get_global_position());
	}
	return positions;
}

// Children of the pond drawn with a sphere of the given radius (the flower centres).
std::vector<Vector3> sphere_positions(const LilyPond *p_pond, float p_radius) {
	std::vector<Vector3> positions;
	for (int32_t i = 0; i < p_pond->get_child_count(); i++) {
		MeshInstance3D *piece = Object::cast_to<MeshInstance3D>(p_pond->get_child(i));
		Ref<SphereMesh> sphere = piece ? Ref<SphereMesh>(piece->get_mesh()) : Ref<SphereMesh>();
		// The radius is compared exactly, so the caller has to pass the very float value the pond
		// uses.
		if (sphere.is_valid() && sphere->get_radius() == p_radius) {
			positions.push_back(piece->get_global_position());
		}
	}
	return positions;
}

// Looks at direct children only; pieces under a koi's own node are not counted.
int count_box_children(const LilyPond *p_pond) {
	int count = 0;
	for (int32_t i = 0; i < p_pond->get_child_count(); i++) {
		MeshInstance3D *piece = Object::cast_to<MeshInstance3D>(p_pond->get_child(i));
		if (piece && Ref<BoxMesh>(piece->get_mesh()).is_valid()) {
			count++;
		}
	}
	return count;
}

// Ring spawns seen across frames: a ring that turned active or restarted its clock.
struct RingWatch {
	// Both vectors are indexed by ring slot and hold what the previous look saw.
	std::vector<float> last_time;
	std::vector<bool> last_active;
	std::vector<Vector3> spawned_at;

	// Has to run after each stepped frame. A slot reused between two looks never appears inactive,
	// but its clock drops, say from 2.3 to 0.03, and that counts as a new spawn. Slots start out
	// as inactive, so a ring already running at the first look counts as well.
	void look(const LilyPond *p_pond) {
		const size_t n = p_pond->ripple_rings.size();
		last_time.resize(n, 0.0f);
		last_active.resize(n, false);
		for (size_t i = 0; i < n; i++) {
			const LilyPond::Ring &ring = p_pond->ripple_rings[i];
			if (ring.active && (!last_active[i] || ring.time < last_time[i])) {
				spawned_at.push_back(ring.node->get_global_position());
			}
			last_time[i] = ring.time;
			last_active[i] = ring.active;
		}
	}
};

} // namespace

// Siblings have to be added before the pond, whose terrain and sky pointers are checked as soon as
// it is in the tree.
class LilyPondTest : public GameTest {
protected:
	TerrainBuilder *terrain = nullptr;
	SkyCycle *sky = nullptr;

	// Both siblings are plain data sources here: the terrain's height field answers without its build,
	// and a sky that does not run keeps the rain amount the test sets.
	void add_terrain() {
		terrain = add_idle<TerrainBuilder>("Terrain");
	}
	void add_sky() {
		sky = add_idle<SkyCycle>("SkyCycle");
	}
	// The transform is set before the pond enters the tree, because the layout is made on entering
	// and uses the place where the pond stands.
	LilyPond *add_pond(const Transform3D &p_transform, const char *p_name = "LilyPond") {
		LilyPond *pond = memnew(LilyPond);
		pond->set_name(p_name);
		pond->set_transform(p_transform);
		scene_root()->add_child(pond);
		return pond;
	}
	LilyPond *add_pond_at(const Vector3 &p_position, const char *p_name = "LilyPond") { return add_pond(Transform3D(Basis(), p_position), p_name); }
	float depth_at(float p_x, float p_z) const { return terrain->water_level - terrain->height_at(p_x, p_z); }

	// Starts a jump on the next frame and returns the koi that leapt.
	LilyPond::Koi *force_jump(LilyPond *p_pond, float p_delta) {
		// A normal frame time now runs the timer out. The result is null if no koi is in the air,
		// and the first one in the list if several are. It points into the pond's own koi list, so
		// it lasts only as long as that list.
		p_pond->jump_timer = 0.0001f;
		tree_->step(1, p_delta);
		for (LilyPond::Koi &fish : p_pond->koi) {
			if (fish.jumping) {
				return &fish;
			}
		}
		return nullptr;
	}
};

TEST_F(LilyPondTest, CornerOfTheLakeGetsPadsFlowersKoiLeavesRingsAndPlop) {
	add_terrain();
	add_sky();
	LilyPond *pond = add_pond_at(CORNER);
	EXPECT_EQ(pond->terrain, terrain);
	EXPECT_EQ(pond->sky, sky);
	EXPECT_TRUE(pond->is_processing());
	ASSERT_EQ(pond->get_pad_count(), 48);
	EXPECT_EQ(int(pond->call("get_pad_count")), 48);
	EXPECT_EQ(int(pond->call("get_koi_count")), 4);
	EXPECT_EQ(int(pond->call("get_active_jumps")), 0);

	for (size_t i = 0; i < pond->pads.size(); i++) {
		const Vector3 &pad = pond->pads[i];
		EXPECT_LE(pad.x, -8.3f);
		EXPECT_GE(depth_at(pad.x, pad.z), 0.5f) << i;
		EXPECT_LE(depth_at(pad.x, pad.z), 3.4f) << i;
		EXPECT_FLOAT_EQ(pad.y, WATER + 0.03f);
		// Checks each pair once, 48 * 47 / 2 = 1128 pairs.
		for (size_t j = 0; j < i; j++) {
			EXPECT_GE(Vector2(pad.x - pond->pads[j].x, pad.z - pond->pads[j].z).length(), 0.55f) << i << " " << j;
		}
	}
	// Each cluster keeps within 1.5 of its centre: the first pad of the first cluster is near its corner.
	EXPECT_LE(Vector2(pond->pads[0].x - (CORNER.x - 2.3f), pond->pads[0].z - (CORNER.z - 1.5f)).length(), 1.5f);

	MultiMeshInstance3D *pads = Object::cast_to<MultiMeshInstance3D>(pond->get_node_or_null(NodePath("Pads")));
	ASSERT_NE(pads, nullptr);
	Ref<MultiMesh> pad_mesh = pads->get_multimesh();
	ASSERT_EQ(pad_mesh->get_instance_count(), 48);
	for (int32_t i = 0; i < 48; i++) {
		// Instance transforms are relative to the Pads node, so its global transform has to be
		// applied to get the world place.
		const Transform3D world = pads->get_global_transform() * pad_mesh->get_instance_transform(i);
		// Two heights belong to a pad: the list holds 0.03 above the water, and the drawn instance
		// sits at 0.012.
		EXPECT_TRUE(world.origin.is_equal_approx(Vector3(pond->pads[size_t(i)].x, WATER + 0.012f, pond->pads[size_t(i)].z))) << i;
		const float s = world.basis.get_scale().x;
		EXPECT_GE(s, 0.26f - 1e-4f);
		EXPECT_LE(s, 0.6164f + 1e-4f);
		EXPECT_NEAR(world.basis.get_scale().y, 1.0f, 1e-4f);
	}

	// Flowers on the first eight pads within 3.2 of the centre, in pad order.
	std::vector<Vector3> expected_flowers;
	// Pads are taken in list order until eight fit, so a later pad that lies nearer the centre
	// gets no flower.
	for (const Vector3 &pad : pond->pads) {
		if (expected_flowers.size() < 8 && Vector2(pad.x - CORNER.x, pad.z - CORNER.z).length() <= 3.2f) {
			expected_flowers.push_back(Vector3(pad.x, pad.y + 0.1f, pad.z));
		}
	}
	ASSERT_EQ(expected_flowers.size(), 8u);
	const std::vector<Vector3> centres = sphere_positions(pond, 0.048f);
	ASSERT_EQ(centres.size(), 8u);
	for (size_t i = 0; i < 8; i++) {
		EXPECT_TRUE(centres[i].is_equal_approx(expected_flowers[i])) << i;
	}
	// Eight petals a flower, and one tail a koi.
	EXPECT_EQ(count_box_children(pond), 64);

	// Koi i belongs to pad 3 + 11 i and exists only if the pad list reaches that far.
	const int koi_pads[4] = { 3, 14, 25, 36 };
	ASSERT_EQ(pond->koi.size(), 4u);
	for (int i = 0; i < 4; i++) {
		const LilyPond::Koi &fish = pond->koi[size_t(i)];
		const Vector3 &pad = pond->pads[size_t(koi_pads[i])];
		EXPECT_EQ(fish.node, pond->get_node_or_null(NodePath(String("Koi") + String::num_int64(i))));
		EXPECT_EQ(fish.node->get_child_count(), 2);
		EXPECT_EQ(fish.anchor_x, pad.x);
		EXPECT_EQ(fish.anchor_z, pad.z + 0.25f);
		EXPECT_GE(fish.radius, 0.65f);
		EXPECT_LE(fish.radius, 0.65f + 0.008f * 99.0f + 1e-5f);
		EXPECT_FALSE(fish.jumping);
		// 0.75 is only the starting value; a jump draws its own duration, as the jump test shows.
		EXPECT_FLOAT_EQ(fish.jump_duration, 0.75f);
		// A new koi lies on the +x side of its circle, 0.24 under the surface.
		EXPECT_TRUE(fish.node->get_global_position().is_equal_approx(Vector3(fish.anchor_x + fish.radius, WATER - 0.24f, fish.anchor_z))) << i;
	}

	ASSERT_EQ(pond->ripple_rings.size(), 5u);
	for (const LilyPond::Ring &ring : pond->ripple_rings) {
		EXPECT_FALSE(ring.node->is_visible());
		EXPECT_FALSE(ring.active);
		EXPECT_EQ(ring.material->get_albedo(), Color(0.82f, 0.93f, 0.96f, 0.0f));
	}

	ASSERT_EQ(pond->leaves.size(), 14u);
	for (const Vector3 &leaf : leaf_positions(pond)) {
		EXPECT_NEAR(leaf.y, WATER + 0.02f, 1e-5f);
		// The allowance is a square of 0.6 to either side on x and z, and one pad in reach is
		// enough.
		const bool near_a_pad = std::any_of(pond->pads.begin(), pond->pads.end(), [&leaf](const Vector3 &p_pad) {
			return std::fabs(leaf.x - p_pad.x) <= 0.6f + 1e-4f && std::fabs(leaf.z - p_pad.z) <= 0.6f + 1e-4f;
		});
		EXPECT_TRUE(near_a_pad) << leaf.x << ", " << leaf.z;
	}

	AudioStreamPlayer3D *plop = Object::cast_to<AudioStreamPlayer3D>(pond->get_node_or_null(NodePath("KoiPlop")));
	ASSERT_NE(plop, nullptr);
	EXPECT_EQ(plop, pond->plop_player);
	EXPECT_FLOAT_EQ(plop->get_volume_db(), -22.0f);
	EXPECT_FLOAT_EQ(plop->get_max_distance(), 20.0f);
	Ref<AudioStreamWAV> clip = plop->get_stream();
	ASSERT_TRUE(clip.is_valid());
	EXPECT_EQ(clip, pond->plop_clip);
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// 7056 samples of two bytes, which at 22050 Hz last 0.32 s.
	EXPECT_EQ(clip->get_data().size(), 2 * 7056);
}

TEST_F(LilyPondTest, PlopIsAShortDecayingSplash) {
	LilyPond *pond = add_pond_at(CORNER);
	const PackedByteArray data = pond->plop_clip->get_data();
	ASSERT_EQ(data.size(), 2 * 7056);
	const uint8_t *bytes = data.ptr();
	// Samples are stored low byte first: the bytes 0xFE and 0xFF join to 0xFFFE, which the signed
	// cast turns into -2.
	auto sample = [bytes](int64_t p_i) { return int16_t(uint16_t(bytes[2 * p_i]) | uint16_t(uint16_t(bytes[2 * p_i + 1]) << 8)); };
	auto peak = [&sample](int64_t p_from, int64_t p_to) {
		int peak_value = 0;
		for (int64_t i = p_from; i < p_to; i++) {
			peak_value = std::max(peak_value, std::abs(int(sample(i))));
		}
		return peak_value;
	};
	const int early = peak(0, 1100);
	const int late = peak(6000, 7056);
	// The tone starts near 0.55 of the 14000 scale with up to 0.175 of noise on it, and fades to about a
	// fifth by the end.
	EXPECT_GT(early, 6000);
	// The ceiling is tone and noise at their peak together: (0.55 + 0.175) * 14000 = 10150.
	EXPECT_LE(early, 10150);
	EXPECT_LT(late, early / 3);
	EXPECT_GT(late, early / 10);
}

TEST_F(LilyPondTest, SameTerrainGivesTheSamePond) {
	add_terrain();
	LilyPond *first = add_pond_at(CORNER, "PondA");
	LilyPond *second = add_pond_at(CORNER, "PondB");
	EXPECT_EQ(first->pads, second->pads);
	EXPECT_EQ(koi_states(first), koi_states(second));
	EXPECT_EQ(leaf_positions(first), leaf_positions(second));
	EXPECT_EQ(first->plop_clip->get_data(), second->plop_clip->get_data());
	// Equal generator states show that both ponds made the same number of draws, which equal
	// positions alone would not.
	EXPECT_EQ(first->rng, second->rng);
}

// The layout is tested at world points and drawn there, whatever the pond's own frame.
TEST_F(LilyPondTest, PondIsLaidOutWhereItStands) {
	add_terrain();
	add_sky();
	LilyPond *level = add_pond_at(CORNER, "Level");
	struct Frame {
		const char *name;
		Basis basis;
	};
	const Frame frames[] = {
		{ "Turned", Basis(Vector3(0, 1, 0), 0.5f * static_cast<float>(Math_PI)) },
		{ "TurnedBack", Basis(Vector3(0, 1, 0), -2.4f) },
		{ "Scaled", Basis(Vector3(0, 1, 0), 0.7f).scaled(Vector3(1.5f, 1.5f, 1.5f)) },
	};
	std::vector<LilyPond *> others;
	for (const Frame &frame : frames) {
		others.push_back(add_pond(Transform3D(frame.basis, CORNER), frame.name));
	}
	// The ponds are compared at 0, 1.5, 3 and 4.5 s, the first time before a frame has run.
	for (int step = 0; step < 4; step++) {
		for (size_t p = 0; p < others.size(); p++) {
			LilyPond *other = others[p];
			SCOPED_TRACE(frames[p].name);
			// Pads are kept in world coordinates, so they match exactly; drawn nodes go through
			// the pond's frame and back and need a tolerance.
			ASSERT_EQ(other->pads, level->pads);
			MultiMeshInstance3D *pads = Object::cast_to<MultiMeshInstance3D>(other->get_node_or_null(NodePath("Pads")));
			Ref<MultiMesh> pad_mesh = pads->get_multimesh();
			for (int32_t i = 0; i < pad_mesh->get_instance_count(); i++) {
				const Vector3 world = (pads->get_global_transform() * pad_mesh->get_instance_transform(i)).origin;
				EXPECT_TRUE(world.is_equal_approx(Vector3(level->pads[size_t(i)].x, WATER + 0.012f, level->pads[size_t(i)].z))) << i;
			}
			const std::vector<Vector3> centres = sphere_positions(other, 0.048f);
			const std::vector<Vector3> level_centres = sphere_positions(level, 0.048f);
			ASSERT_EQ(centres.size(), level_centres.size());
			for (size_t i = 0; i < centres.size(); i++) {
				EXPECT_TRUE(centres[i].is_equal_approx(level_centres[i])) << i;
			}
			for (size_t i = 0; i < level->koi.size(); i++) {
				const Transform3D mine = other->koi[i].node->get_global_transform();
				const Transform3D theirs = level->koi[i].node->get_global_transform();
				EXPECT_LT(mine.origin.distance_to(theirs.origin), 1e-4f) << "koi " << i << " step " << step;
				// A koi keeps its world size even in the pond scaled by 1.5, so the pond's scale
				// has to be undone for it.
				EXPECT_TRUE(mine.basis.get_scale().is_equal_approx(Vector3(1, 1, 1))) << "koi " << i;
				// Column 2 is the node's z axis in the world, so this compares which way the koi
				// are turned.
				EXPECT_LT((mine.basis.get_column(2) - theirs.basis.get_column(2)).length(), 1e-4f) << "koi " << i;
			}
			const std::vector<Vector3> leaves = leaf_positions(other);
			const std::vector<Vector3> level_leaves = leaf_positions(level);
			for (size_t i = 0; i < leaves.size(); i++) {
				EXPECT_LT(leaves[i].distance_to(level_leaves[i]), 1e-4f) << "leaf " << i;
				const Vector3 leaf_scale = other->leaves[i].node->get_global_basis().get_scale();
				EXPECT_NEAR(leaf_scale.x, other->leaves[i].size, 1e-5f);
				EXPECT_NEAR(leaf_scale.z, 0.7f * other->leaves[i].size, 1e-5f);
			}
		}
		tree_->step(15, 0.1);
	}
	// After a few seconds of swimming every koi is on its circle round its anchor, under the pads.
	for (const LilyPond::Koi &fish : others[0]->koi) {
		const Vector3 at = fish.node->get_global_position();
		EXPECT_NEAR(Vector2(at.x - fish.anchor_x, at.z - fish.anchor_z).length(), fish.radius, 1e-4f);
		// The koi may bob by 0.03 about its depth, so it stays between 0.21 and 0.27 under the
		// surface.
		EXPECT_NEAR(at.y, WATER - 0.24f, 0.03f + 1e-5f);
	}
}

TEST_F(LilyPondTest, PadCountDecidesWhichKoiExist) {
	add_terrain();
	struct Case {
		Vector3 position;
		int koi;
	};
	// Found by surveying the west shore: clusters that run out of shallow room end the layout early.
	const Case cases[] = {
		{ CORNER, 4 },
		{ Vector3(-30.0f, 0.0f, 36.5f), 3 },
		{ Vector3(-35.5f, 0.0f, 33.0f), 1 },
		{ Vector3(-36.5f, 0.0f, 33.0f), 0 },
		{ Vector3(0.0f, 0.0f, 0.0f), 0 },
	};
	const int koi_pads[4] = { 3, 14, 25, 36 };
	int n = 0;
	for (const Case &c : cases) {
		const std::string name = "Pond" + std::to_string(n++);
		LilyPond *pond = add_pond_at(c.position, name.c_str());
		SCOPED_TRACE(name);
		const int pads = pond->get_pad_count();
		// With 30 pads the indices 3, 14 and 25 exist and 36 does not, which gives 3 koi.
		const int expected_koi = int(std::count_if(std::begin(koi_pads), std::end(koi_pads), [pads](int p_pad) { return p_pad < pads; }));
		EXPECT_EQ(pond->get_koi_count(), expected_koi) << pads << " pads";
		// The surveyed number is checked as well as the rule, so a change in the terrain's height
		// field can break this line while the one above still holds.
		EXPECT_EQ(pond->get_koi_count(), c.koi) << pads << " pads";
		for (size_t i = 0; i < pond->koi.size(); i++) {
			EXPECT_EQ(pond->koi[i].anchor_x, pond->pads[size_t(koi_pads[i])].x);
		}
		// One pad is enough for the full set of 14 leaves; rings and plop need no pads.
		EXPECT_EQ(pond->leaves.size(), pads > 0 ? 14u : 0u);
		EXPECT_EQ(pond->ripple_rings.size(), 5u);
		EXPECT_NE(pond->plop_player, nullptr);
		if (pads == 0) {
			EXPECT_TRUE(sphere_positions(pond, 0.048f).empty());
			EXPECT_EQ(Object::cast_to<MultiMeshInstance3D>(pond->get_node_or_null(NodePath("Pads")))->get_multimesh()->get_instance_count(), 0);
		}
	}
}

TEST_F(LilyPondTest, WithoutTerrainOnlyTheWesternRuleAndSpacingApply) {
	LilyPond *pond = add_pond_at(Vector3(-20.0f, 0.0f, 80.0f));
	EXPECT_EQ(pond->terrain, nullptr);
	EXPECT_FLOAT_EQ(pond->water_level, -0.55f);
	EXPECT_EQ(pond->get_pad_count(), 48);
	EXPECT_EQ(pond->get_koi_count(), 4);

	// Straddling the rule: only candidates at x <= -8.3 become pads.
	LilyPond *edge = add_pond_at(Vector3(-8.3f, 0.0f, 80.0f), "Edge");
	ASSERT_GT(edge->get_pad_count(), 0);
	for (const Vector3 &pad : edge->pads) {
		EXPECT_LE(pad.x, -8.3f);
	}
}

TEST_F(LilyPondTest, RainEasesInAndMakesRipplesAndJumpsMoreFrequent) {
	add_terrain();
	add_sky();
	LilyPond *pond = add_pond_at(CORNER);

	// Clear weather: ripples from the koi every 1.8 to 4 s, jumps every 18 to 35 s.
	RingWatch clear;
	std::vector<float> clear_ripple_waits;
	std::vector<float> clear_jump_waits;
	for (int frame = 0; frame < 1800; frame++) {
		// A timer that rises has just been redrawn, and what it then holds is the new wait. The
		// slack of 0.04 is a little over one frame of 0.033 s, which may already be off it.
		const float ripple_before = pond->ripple_timer;
		const float jump_before = pond->jump_timer;
		tree_->step(1, 1.0 / 30.0);
		if (pond->ripple_timer > ripple_before) {
			clear_ripple_waits.push_back(pond->ripple_timer);
		}
		if (pond->jump_timer > jump_before) {
			clear_jump_waits.push_back(pond->jump_timer);
		}
		clear.look(pond);
	}
	EXPECT_EQ(pond->smoothed_rain, 0.0f);
	// A minute of waits under 4 s has to hold about 15 of them, so 12 leaves some room.
	ASSERT_GE(clear_ripple_waits.size(), 12u);
	for (float wait : clear_ripple_waits) {
		EXPECT_GE(wait, 1.8f - 0.04f);
		EXPECT_LT(wait, 4.0f);
	}
	ASSERT_GE(clear_jump_waits.size(), 2u);
	for (float wait : clear_jump_waits) {
		EXPECT_GE(wait, 18.0f - 0.04f);
		EXPECT_LT(wait, 35.0f);
	}
	for (const Vector3 &at : clear.spawned_at) {
		EXPECT_NEAR(at.y, WATER + 0.015f, 1e-5f);
	}

	// The rain target jumps to 1 (and beyond, clamped): smoothed rain crosses 0.25 after about 0.144 s.
	sky->rain_amount = 1.7f;
	// Smoothed rain follows 1 - exp(-2t): eight frames give 0.234 and the ninth 0.259, which
	// brackets the crossing.
	tree_->step(8, 1.0 / 60.0);
	EXPECT_LT(pond->smoothed_rain, 0.25f);
	tree_->step(1, 1.0 / 60.0);
	EXPECT_GT(pond->smoothed_rain, 0.25f);
	tree_->step(240, 1.0 / 60.0);
	EXPECT_GT(pond->smoothed_rain, 0.98f);
	EXPECT_LE(pond->smoothed_rain, 1.0f);

	RingWatch rain;
	std::vector<float> rain_ripple_waits;
	std::vector<float> rain_jump_waits;
	for (int frame = 0; frame < 1800; frame++) {
		const float ripple_before = pond->ripple_timer;
		const float jump_before = pond->jump_timer;
		tree_->step(1, 1.0 / 30.0);
		if (pond->ripple_timer > ripple_before) {
			rain_ripple_waits.push_back(pond->ripple_timer);
		}
		if (pond->jump_timer > jump_before) {
			rain_jump_waits.push_back(pond->jump_timer);
		}
		rain.look(pond);
	}
	// 60 s divided by the longest wait of 1.2 s gives 50.
	ASSERT_GE(rain_ripple_waits.size(), 50u);
	for (float wait : rain_ripple_waits) {
		EXPECT_GE(wait, 0.3f - 0.04f);
		EXPECT_LT(wait, 1.2f);
	}
	ASSERT_GE(rain_jump_waits.size(), 2u);
	for (float wait : rain_jump_waits) {
		EXPECT_GE(wait, 10.0f - 0.04f);
		EXPECT_LT(wait, 27.0f);
	}
	EXPECT_GT(rain.spawned_at.size(), 2 * clear.spawned_at.size());
	// Rain rings start on the pads, except those of a landing koi.
	int on_pads = 0;
	// The two sorts of ring differ in height by only 0.005, 0.02 above the water on a pad and
	// 0.015 at a koi, so the tolerance has to stay far below that.
	for (const Vector3 &at : rain.spawned_at) {
		const bool on_pad = std::any_of(pond->pads.begin(), pond->pads.end(), [&at](const Vector3 &p_pad) {
			return at.is_equal_approx(Vector3(p_pad.x, WATER + 0.02f, p_pad.z));
		});
		on_pads += on_pad ? 1 : 0;
		EXPECT_TRUE(on_pad || std::fabs(at.y - (WATER + 0.015f)) < 1e-5f) << at.x << ", " << at.y << ", " << at.z;
	}
	// A landing adds one ring off the pads, so the jump waits drawn in this minute bound how many
	// such rings are expected.
	EXPECT_GE(on_pads, int(rain.spawned_at.size()) - int(rain_jump_waits.size()));
	EXPECT_LE(int(std::count_if(pond->ripple_rings.begin(), pond->ripple_rings.end(), [](const LilyPond::Ring &p_ring) { return p_ring.node->is_visible(); })), 5);
}

TEST_F(LilyPondTest, WithoutASkyTheWeatherStaysClear) {
	add_terrain();
	LilyPond *pond = add_pond_at(CORNER);
	tree_->step(60, 0.1);
	EXPECT_EQ(pond->sky, nullptr);
	EXPECT_EQ(pond->smoothed_rain, 0.0f);
	EXPECT_NEAR(pond->elapsed, 6.0f, 1e-4f);
}

TEST_F(LilyPondTest, AFreedSkyCountsAsClearWeather) {
	add_sky();
	LilyPond *pond = add_pond_at(CORNER);
	sky->rain_amount = 1.0f;
	tree_->step(30, 0.1);
	ASSERT_GT(pond->smoothed_rain, 0.99f);

	scene_root()->remove_child(sky);
	memdelete(sky);
	sky = nullptr;
	tree_->step(30, 0.1);
	EXPECT_EQ(pond->sky, nullptr);
	// Three seconds of easing towards 0: e^-6 of the way left.
	EXPECT_NEAR(pond->smoothed_rain, std::exp(-6.0f), 1e-3f);
}

TEST_F(LilyPondTest, JumpArcsOverTheWaterAndLandsWithARippleAndAPlop) {
	add_terrain();
	add_sky();
	// Turned and moved, so the arc, the ring and the sound must all land in the world frame.
	LilyPond *pond = add_pond(Transform3D(Basis(Vector3(0, 1, 0), 1.1f), CORNER));
	LilyPond::Koi *fish = force_jump(pond, 0.05f);
	ASSERT_NE(fish, nullptr);
	EXPECT_EQ(pond->get_active_jumps(), 1);
	const Vector3 start = fish->jump_start;
	EXPECT_LT(start.distance_to(fish->node->get_global_position()), 1e-4f);
	EXPECT_GE(fish->jump_duration, 0.62f);
	EXPECT_LE(fish->jump_duration, 0.62f + 0.0015f * 99.0f + 1e-5f);
	const float reach = Vector2(fish->jump_end.x - start.x, fish->jump_end.z - start.z).length();
	EXPECT_GE(reach, 0.55f - 1e-4f);
	EXPECT_LE(reach, 0.55f + 0.0035f * 99.0f + 1e-4f);
	EXPECT_FLOAT_EQ(fish->jump_end.y, WATER - 0.2f);
	const float heading = fish->heading;
	const float angle = fish->angle;

	// Seven frames of 0.05 s are then half the jump, where the koi is midway between its two ends.
	fish->jump_duration = 0.7f;
	tree_->step(7, 0.05);
	const Vector3 top = fish->node->get_global_position();
	EXPECT_NEAR(top.y, WATER + 0.54f, 1e-4f);
	EXPECT_NEAR(top.x, 0.5f * (start.x + fish->jump_end.x), 1e-4f);
	EXPECT_NEAR(top.z, 0.5f * (start.z + fish->jump_end.z), 1e-4f);
	const Vector3 pitch = fish->node->get_global_basis().get_euler();
	EXPECT_NEAR(pitch.x, -0.85f, 1e-4f);
	// remainder folds whole turns away, so a yaw that differs by 2 pi from the heading still
	// counts as equal.
	EXPECT_NEAR(std::remainder(pitch.y - heading, static_cast<float>(Math_TAU)), 0.0f, 1e-4f);
	EXPECT_NEAR(pitch.z, 0.0f, 1e-4f);
	// The angle on the circle stands still during a jump, which is why the koi can later return to
	// where it left.
	EXPECT_EQ(fish->angle, angle);

	tree_->step(7, 0.05);
	EXPECT_FALSE(fish->jumping);
	EXPECT_EQ(pond->get_active_jumps(), 0);
	const Vector3 landing(fish->jump_end.x, WATER + 0.015f, fish->jump_end.z);
	const bool ringed = std::any_of(pond->ripple_rings.begin(), pond->ripple_rings.end(), [&landing](const LilyPond::Ring &p_ring) {
		return p_ring.active && p_ring.node->get_global_position().distance_to(landing) < 1e-4f;
	});
	EXPECT_TRUE(ringed);
	AudioStreamPlayer3D *plop = pond->plop_player;
	EXPECT_TRUE(plop->is_playing());
	// A landing sets its own pitch and volume, -15 dB against the -22 dB of the quiet plop.
	EXPECT_FLOAT_EQ(plop->get_pitch_scale(), 1.12f);
	EXPECT_FLOAT_EQ(plop->get_volume_db(), -15.0f);
	EXPECT_LT(plop->get_global_position().distance_to(Vector3(fish->jump_end.x, WATER + 0.05f, fish->jump_end.z)), 1e-4f);

	// Back on its circle at the take-off point on the next frame.
	tree_->step(1, 0.05);
	const Vector3 back = fish->node->get_global_position();
	EXPECT_NEAR(Vector2(back.x - fish->anchor_x, back.z - fish->anchor_z).length(), fish->radius, 1e-4f);
	EXPECT_NEAR(back.y, WATER - 0.24f, 0.03f + 1e-5f);
}

TEST_F(LilyPondTest, FullRingPoolDropsTheRippleButNotThePlop) {
	add_terrain();
	LilyPond *pond = add_pond_at(CORNER);
	// The loop counts on a spawn taking the first free slot, so pass i fills the very ring it then
	// stretches to 100 s. With a normal duration a ring could run out and free its slot during the
	// test.
	for (LilyPond::Ring &ring : pond->ripple_rings) {
		pond->spawn_ripple(Vector3(-40.0f, WATER, 40.0f));
		ring.duration = 100.0f;
	}
	std::vector<Vector3> centres;
	for (const LilyPond::Ring &ring : pond->ripple_rings) {
		ASSERT_TRUE(ring.active);
		centres.push_back(ring.centre);
	}
	// The copy shows that a ripple without a free ring is dropped before it draws from the
	// generator.
	const std::mt19937 before = pond->rng;
	pond->spawn_ripple(Vector3(-30.0f, WATER, 30.0f));
	EXPECT_EQ(pond->rng, before);

	LilyPond::Koi *fish = force_jump(pond, 0.05f);
	ASSERT_NE(fish, nullptr);
	// Twenty frames make 1 s, longer than the longest drawn jump of about 0.77 s, and the cap ends
	// the loop even if a landing never comes.
	for (int frame = 0; frame < 20 && fish->jumping; frame++) {
		tree_->step(1, 0.05);
	}
	EXPECT_FALSE(fish->jumping);
	for (size_t i = 0; i < centres.size(); i++) {
		EXPECT_EQ(pond->ripple_rings[i].centre, centres[i]);
	}
	EXPECT_TRUE(pond->plop_player->is_playing());
	EXPECT_FLOAT_EQ(pond->plop_player->get_pitch_scale(), 1.12f);
}

TEST_F(LilyPondTest, RingsSpreadAndFadeOut) {
	add_terrain();
	LilyPond *pond = add_pond(Transform3D(Basis(Vector3(0, 1, 0), 2.0f), CORNER));
	// Keep the pond's own ripples away while this one is watched.
	pond->ripple_timer = 100.0f;
	pond->jump_timer = 100.0f;
	const Vector3 at(-33.5f, WATER + 0.02f, 36.0f);
	pond->spawn_ripple(at);
	LilyPond::Ring &ring = pond->ripple_rings[0];
	ASSERT_TRUE(ring.active);
	EXPECT_TRUE(ring.node->is_visible());
	EXPECT_GE(ring.duration, 2.2f);
	EXPECT_LE(ring.duration, 2.2f + 0.004f * 99.0f + 1e-5f);
	EXPECT_FLOAT_EQ(ring.material->get_albedo().a, 0.45f);
	// With a life of 2 s, five frames of 0.1 s are a quarter of it.
	ring.duration = 2.0f;
	tree_->step(5, 0.1);
	const Vector3 scale = ring.node->get_global_basis().get_scale();
	// 0.55 + 2.6 * 0.25 = 1.2: the ring widens on x and z and keeps its height.
	EXPECT_NEAR(scale.x, 0.55f + 2.6f * 0.25f, 1e-4f);
	EXPECT_NEAR(scale.y, 1.0f, 1e-4f);
	EXPECT_NEAR(scale.z, 0.55f + 2.6f * 0.25f, 1e-4f);
	EXPECT_LT(ring.node->get_global_position().distance_to(at), 1e-4f);
	// The alpha falls in a straight line: 0.45 * 0.75 = 0.3375 after a quarter.
	EXPECT_NEAR(ring.material->get_albedo().a, 0.45f * 0.75f, 1e-4f);
	tree_->step(15, 0.1);
	EXPECT_FALSE(ring.active);
	EXPECT_FALSE(ring.node->is_visible());
}

TEST_F(LilyPondTest, JumpTimerPickingAKoiInTheAirOnlyRedraws) {
	add_terrain();
	LilyPond *pond = add_pond_at(CORNER);
	for (LilyPond::Koi &fish : pond->koi) {
		// No koi is left to leap, and with 100 s to go none lands either.
		fish.jumping = true;
		fish.jump_duration = 100.0f;
	}
	pond->jump_timer = 0.0001f;
	tree_->step(1, 0.05);
	for (const LilyPond::Koi &fish : pond->koi) {
		// The clocks hold just the one frame, so the expired timer has not started a jump over
		// again.
		EXPECT_FLOAT_EQ(fish.jump_time, 0.05f);
	}
	EXPECT_GE(pond->jump_timer, 18.0f);
	EXPECT_LT(pond->jump_timer, 35.0f);
}

TEST_F(LilyPondTest, WithoutKoiTheJumpAndPlopTimersDrawNothing) {
	add_terrain();
	LilyPond *pond = add_pond_at(Vector3());
	ASSERT_EQ(pond->get_koi_count(), 0);
	pond->ripple_timer = 100.0f;
	pond->jump_timer = -1.0f;
	pond->plop_timer = -1.0f;
	// Equal states after the steps mean that nothing was drawn, even though both timers stood
	// below zero.
	const std::mt19937 before = pond->rng;
	tree_->step(3, 0.1);
	EXPECT_EQ(pond->rng, before);
	EXPECT_LE(pond->jump_timer, 0.0f);
	EXPECT_LE(pond->plop_timer, 0.0f);

	// In clear weather the ripple timer still redraws, though there is nothing to ripple.
	pond->ripple_timer = 0.0001f;
	tree_->step(1, 0.1);
	EXPECT_NE(pond->rng, before);
	EXPECT_GE(pond->ripple_timer, 1.8f);
	EXPECT_LT(pond->ripple_timer, 4.0f);
	for (const LilyPond::Ring &ring : pond->ripple_rings) {
		EXPECT_FALSE(ring.active);
	}
}

TEST_F(LilyPondTest, QuietPlopSoundsAtAKoi) {
	add_terrain();
	LilyPond *pond = add_pond(Transform3D(Basis(Vector3(0, 1, 0), -0.6f), CORNER));
	// Holds jumps off, since a landing would use the same player with other settings.
	pond->jump_timer = 100.0f;
	pond->plop_timer = 0.0001f;
	tree_->step(1, 0.05);
	AudioStreamPlayer3D *plop = pond->plop_player;
	EXPECT_TRUE(plop->is_playing());
	EXPECT_FLOAT_EQ(plop->get_volume_db(), -22.0f);
	EXPECT_GE(plop->get_pitch_scale(), 0.9f);
	EXPECT_LE(plop->get_pitch_scale(), 0.9f + 0.0025f * 99.0f + 1e-5f);
	EXPECT_GE(pond->plop_timer, 7.0f);
	EXPECT_LT(pond->plop_timer, 13.0f);
	const Vector3 at = plop->get_global_position();
	const bool at_a_koi = std::any_of(pond->koi.begin(), pond->koi.end(), [&at](const LilyPond::Koi &p_fish) {
		// The sound is placed at the koi's anchor, just above the water, not where the koi is
		// swimming.
		return at.distance_to(Vector3(p_fish.anchor_x, WATER + 0.05f, p_fish.anchor_z)) < 1e-4f;
	});
	EXPECT_TRUE(at_a_koi);
}

TEST_F(LilyPondTest, LeavingTheTreeSilencesAndReleasesThePlop) {
	LilyPond *pond = add_pond_at(CORNER);
	AudioStreamPlayer3D *plop = pond->plop_player;
	plop->play();
	scene_root()->remove_child(pond);
	EXPECT_FALSE(plop->is_playing());
	EXPECT_FALSE(plop->get_stream().is_valid());
	EXPECT_FALSE(pond->plop_clip.is_valid());
	// A pond taken out of the tree is no longer freed with it, so the test has to free it; the
	// plop player goes with it as its child.
	memdelete(pond);
}

TEST_F(LilyPondTest, BuildsNothingInTheEditor) {
	add_terrain();
	standin::set_editor_hint(true);
	LilyPond *pond = add_pond_at(CORNER);
	standin::set_editor_hint(false);
	EXPECT_EQ(pond->get_child_count(), 0);
	EXPECT_EQ(pond->get_pad_count(), 0);
	EXPECT_FALSE(pond->is_processing());
}

// The main scene's pond and kelp stand where their layouts work.
TEST_F(LilyPondTest, MainScenePlacesThePondInTheShallowsAndTheKelpAtTheOrigin) {
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The instance is not added to the tree; it serves only to read classes, names and transforms.
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	Node3D *kelp = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("KelpField")));
	Node3D *scene_pond = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("LilyPond")));
	ASSERT_NE(kelp, nullptr);
	ASSERT_NE(scene_pond, nullptr);
	EXPECT_EQ(kelp->get_class(), String("KelpField"));
	EXPECT_EQ(kelp->get_transform(), Transform3D());
	EXPECT_EQ(scene_pond->get_class(), String("LilyPond"));
	EXPECT_NE(main->get_node_or_null(NodePath("Terrain")), nullptr);
	EXPECT_NE(main->get_node_or_null(NodePath("SkyCycle")), nullptr);
	// Copied out, because the node it comes from is freed on the next line.
	const Transform3D placed = scene_pond->get_transform();
	memdelete(main);

	add_terrain();
	LilyPond *pond = add_pond(placed);
	EXPECT_EQ(pond->get_pad_count(), 48);
	EXPECT_EQ(pond->get_koi_count(), 4);
	EXPECT_EQ(sphere_positions(pond, 0.048f).size(), 8u);
	EXPECT_TRUE(terrain->is_in_lake(placed.origin.x, placed.origin.z, 0.0f));
}

// The turn about Y alone that the koi and the leaves take every frame is the basis from_euler makes for
// it, in every bit: at both zeros, at subnormal and huge angles, at NaN and the infinities, and at one
// float pattern in every 4096 over the whole range.
TEST(LilyPondYawTest, YawBasisIsFromEulerBitForBit) {
	const auto same = [](float p_yaw) {
		const Basis got = LilyPond::yaw_basis(p_yaw);
		const Basis expected = Basis::from_euler(Vector3(0.0f, p_yaw, 0.0f));
		// A byte comparison tells 0.0 from -0.0 and lets equal NaN patterns match, neither of
		// which == does.
		return std::memcmp(&got, &expected, sizeof(Basis)) == 0;
	};
	const float named[] = { 0.0f, -0.0f, 1e-40f, -1e-40f, float(Math_PI), -float(Math_PI), 0.5f * float(Math_PI), 2.0f * float(Math_PI), 1e30f, -3e38f, std::nanf(""), -std::nanf(""), INFINITY, -INFINITY };
	for (float yaw : named) {
		EXPECT_TRUE(same(yaw)) << yaw;
	}
	int differing = 0;
	// The counter is 64 bits wide because a 32-bit one would wrap to 0 and never pass the end; the
	// loop tries 2^32 / 4096 = 1048576 patterns.
	for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4096) {
		// Copies bits 12 to 23 into the low 12, so that the low mantissa bits vary too: 0x3F800000
		// becomes 0x3F800800.
		const uint32_t pattern = uint32_t(bits) | uint32_t(bits >> 12 & 0xFFF);
		float yaw;
		std::memcpy(&yaw, &pattern, sizeof(yaw));
		if (!same(yaw)) {
			// Counted rather than checked one by one, so a broad mismatch gives one failure line
			// instead of up to a million.
			differing++;
		}
	}
	EXPECT_EQ(differing, 0);
}
