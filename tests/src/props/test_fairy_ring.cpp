/*
 * Checks a ring of eight mushrooms drawn as multimesh layers, which can be picked one at a time
 * and grow back on a timer. Picking and regrowing both go by the lowest index, and a picked
 * mushroom disappears from the stem, cap, spot and glow layers together. The sky's time_of_day
 * decides when standing mushrooms glow and when spores are emitted. The helpers read the instance
 * transforms directly, so the tests compare what is drawn with what is_picked reports.
 */
#include "props/camp_yard_fixture.h"
#include "props/fairy_ring.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

using namespace godot;

namespace {

// A multimesh has no visibility switch for a single instance, so a hidden one is recognised by its
// zero scale. Its index stays in place and the other mushrooms keep theirs.
bool is_hidden(const Ref<MultiMesh> &p_multi, int p_instance) {
	return p_multi->get_instance_transform(p_instance).basis == Basis::from_scale(Vector3());
}

// Whether every piece of mushroom p_index (stem, cap, three spots) is shown.
bool mushroom_shown(const FairyRing *p_ring, int p_index) {
	bool shown = !is_hidden(p_ring->stems, p_index) && !is_hidden(p_ring->caps, p_index);
	for (int k = 0; k < FairyRing::SPOTS_PER_CAP; k++) {
		// Spots are stored in runs of three per mushroom: mushroom 2 owns instances 6, 7 and 8.
		shown = shown && !is_hidden(p_ring->spots, FairyRing::SPOTS_PER_CAP * p_index + k);
	}
	return shown;
}

// The frames of 1/60 s whose summed frame time first exceeds p_seconds.
int frames_to_exceed(float p_seconds) {
	// The sum is kept in float so that it rounds as a float timer would. Dividing 25 s by 1/60 s
	// gives 1500, but the rounded sum may pass the limit a frame or so away from that.
	float sum = 0.0f;
	int n = 0;
	while (sum <= p_seconds) {
		sum += static_cast<float>(1.0 / 60.0);
		n++;
	}
	return n;
}

} // namespace

TEST_F(CampYardPropTest, TheRingLaysEightMushroomsOnTheGroundThroughFourMultimeshes) {
	add_terrain();
	FairyRing *ring = add_prop<FairyRing>("FairyRing", Vector3(3, 2, -2));
	// The node was placed at height 2 and has put itself on the terrain.
	EXPECT_FLOAT_EQ(ring->get_global_position().y, terrain->height_at(3, -2));
	EXPECT_TRUE(ring->is_in_group("interactables"));
	EXPECT_EQ(ring->get_interact_pos(), ring->get_global_position() + Vector3(0, 0.25f, 0));
	const char *layers[] = { "Stems", "Caps", "Spots", "Glows" };
	const int counts[] = { 8, 8, 24, 8 };
	// The layers are fetched by child index, so their order under the ring matters here.
	for (int l = 0; l < 4; l++) {
		MultiMeshInstance3D *layer = Object::cast_to<MultiMeshInstance3D>(ring->get_child(l));
		ASSERT_NE(layer, nullptr) << l;
		EXPECT_EQ(layer->get_name(), StringName(layers[l]));
		EXPECT_EQ(layer->get_multimesh()->get_instance_count(), counts[l]) << layers[l];
		EXPECT_EQ(layer->get_cast_shadows_setting() == GeometryInstance3D::SHADOW_CASTING_SETTING_OFF, l == 3) << layers[l];
	}
	// Mushroom 0 on the +x axis at 1.25 m; mushroom 2 on +z at 1.25 + 0.12·sin 4.6, 1.0319 wide.
	const Transform3D stem0 = ring->stems->get_instance_transform(0);
	EXPECT_TRUE(stem0.origin.is_equal_approx(Vector3(1.25f, 0.065f, 0)));
	EXPECT_TRUE(stem0.basis.is_equal_approx(Basis::from_scale(Vector3(0.85f, 1, 0.85f))));
	const Transform3D cap2 = ring->caps->get_instance_transform(2);
	// Mushroom 2 of 8 stands a quarter turn round, which leaves x at zero and puts the whole
	// radius on z: 1.25 − 0.11924 = 1.13076.
	EXPECT_NEAR(cap2.origin.x, 0.0f, 1e-4f);
	EXPECT_NEAR(cap2.origin.y, 0.145f, 1e-6f);
	EXPECT_NEAR(cap2.origin.z, 1.13076f, 1e-4f);
	EXPECT_NEAR(cap2.basis.get_scale().x, 1.03186f, 1e-4f);
	EXPECT_NEAR(cap2.basis.get_scale().y, 0.55f, 1e-6f);
	// Spot 4 is the middle spot of mushroom 1, since 4 = 3 · 1 + 1.
	const Transform3D spot4 = ring->spots->get_instance_transform(4);
	EXPECT_NEAR(spot4.origin.y, 0.165f, 1e-6f);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(mushroom_shown(ring, i)) << i;
		EXPECT_TRUE(is_hidden(ring->glows, i)) << i;
	}
	CPUParticles3D *spores = Object::cast_to<CPUParticles3D>(ring->get_node_or_null(NodePath("Spores")));
	ASSERT_NE(spores, nullptr);
	EXPECT_EQ(spores->get_amount(), 26);
	EXPECT_DOUBLE_EQ(spores->get_lifetime(), 7.0);
	EXPECT_EQ(spores->get_position(), Vector3(0, 0.16f, 0));
	EXPECT_FALSE(spores->is_emitting());
}

TEST_F(CampYardPropTest, PicksTakeTheLowestMushroomAndEachTwentyFiveSecondTickRestoresOne) {
	add_director();
	FairyRing *ring = add_prop<FairyRing>("FairyRing", Vector3());
	for (int k = 0; k < 3; k++) {
		ring->interact(Vector3());
	}
	EXPECT_EQ(ring->get_picked_count(), 3);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_EQ(ring->is_picked(i), i < 3) << i;
		EXPECT_EQ(mushroom_shown(ring, i), i >= 3) << i;
	}
	// The picks were made without a frame between them, so the first wait starts from zero. Each
	// round then expects the same full number of frames, with the mushroom still missing one frame
	// before the end.
	const int tick = frames_to_exceed(FairyRing::REGROW_SECONDS);
	for (int back = 0; back < 3; back++) {
		frames(tick - 1);
		EXPECT_TRUE(ring->is_picked(back)) << "tick " << back;
		frames(1);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(ring->is_picked(i), i > back) << "tick " << back << " mushroom " << i;
			EXPECT_EQ(mushroom_shown(ring, i), i <= back) << "tick " << back << " mushroom " << i;
		}
	}
	// The count is a running total of picks; regrowing does not lower it.
	EXPECT_EQ(ring->get_picked_count(), 3);
}

TEST_F(CampYardPropTest, WithAllEightPickedAPressChangesNothingButStillShowsTheHint) {
	add_director();
	FairyRing *ring = add_prop<FairyRing>("FairyRing", Vector3());
	for (int k = 0; k < FairyRing::MUSHROOM_COUNT; k++) {
		ring->interact(Vector3());
	}
	ASSERT_EQ(ring->get_picked_count(), 8);
	// The eight picks came before this point, so only the growth of the hint count is compared.
	const size_t before = hint_count();
	ring->call("interact", Vector3());
	EXPECT_EQ(ring->get_picked_count(), 8);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(ring->is_picked(i)) << i;
	}
	ASSERT_EQ(hint_count(), before + 1);
	EXPECT_EQ(last_hint(), String::utf8("采了一朵小蘑菇 · 过一会儿还会冒出来"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
}

TEST_F(CampYardPropTest, StandingMushroomsGlowOnlyAtNightAndSporesRiseJustAfterDawn) {
	add_sky();
	FairyRing *ring = add_prop<FairyRing>("FairyRing", Vector3());
	ring->interact(Vector3());
	ring->interact(Vector3());
	// Glow holds strictly before 0.24 and after 0.76; with two of the eight picked, six can glow.
	// Spores start between 0.2110 and 0.2115 and stop between 0.3285 and 0.3290, so both are on
	// for a short while before 0.24. The frames run here are far too few for a regrow.
	const struct {
		float t;
		int glowing;
		bool spores;
	} cases[] = {
		{ 0.0f, 6, false },
		{ 0.2110f, 6, false },
		{ 0.2115f, 6, true },
		{ 0.2399f, 6, true },
		{ 0.24f, 0, true },
		{ 0.3285f, 0, true },
		{ 0.3290f, 0, false },
		{ 0.5f, 0, false },
		{ 0.76f, 0, false },
		{ 0.7601f, 6, false },
		{ 0.95f, 6, false },
	};
	CPUParticles3D *spores = Object::cast_to<CPUParticles3D>(ring->get_node_or_null(NodePath("Spores")));
	ASSERT_NE(spores, nullptr);
	for (const auto &c : cases) {
		sky->time_of_day = c.t;
		frames(1);
		EXPECT_EQ(ring->get_glow_visible(), c.glowing) << c.t;
		EXPECT_EQ(ring->get_spores_on(), c.spores) << c.t;
		EXPECT_EQ(spores->is_emitting(), c.spores) << c.t;
		for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
			// Mushrooms 0 and 1 were picked and must stay dark at night as well.
			EXPECT_EQ(is_hidden(ring->glows, i), c.glowing == 0 || i < 2) << c.t << " mushroom " << i;
		}
	}
	// A glow pulses between 0.5 and 1 of its size, flattened to 0.6 in height, above its cap.
	sky->time_of_day = 0.9f;
	frames(1);
	const Transform3D glow = ring->glows->get_instance_transform(5);
	// Dividing the height by its 0.6 flattening gives back the pulse factor itself.
	const float s = glow.basis.get_scale().y / 0.6f;
	EXPECT_GE(s, 0.5f);
	EXPECT_LE(s, 1.0f);
	EXPECT_NEAR(glow.origin.y, 0.17f, 1e-6f);
}

TEST_F(CampYardPropTest, WithoutASkyTheRingNeverGlowsButPicksAndRegrows) {
	FairyRing *ring = add_prop<FairyRing>("FairyRing", Vector3());
	// There is no director to receive a hint here either, and the pick must still count.
	ring->interact(Vector3());
	const int tick = frames_to_exceed(FairyRing::REGROW_SECONDS);
	frames(tick - 1);
	EXPECT_TRUE(ring->is_picked(0));
	EXPECT_EQ(ring->get_glow_visible(), 0);
	EXPECT_FALSE(ring->get_spores_on());
	frames(1);
	EXPECT_FALSE(ring->is_picked(0));
	EXPECT_TRUE(mushroom_shown(ring, 0));
	// Mushroom 0 is back by now, and its return must not switch its glow on.
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(is_hidden(ring->glows, i)) << i;
	}
}
