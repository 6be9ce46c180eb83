/*
 * Checks fireworks, the flash of light that comes with a burst, and wishes on shooting stars.
 * launch_firework puts a burst node under the scene root; its particles start 0.75 s later, and
 * its flash gets a record in firework_flashes that update_firework_flashes fades. try_star_wish
 * goes by the sky's meteor count and brightness and reports to a director node. Tests that hold
 * the player still call these methods by hand, while the others let frames and keys drive them.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>

#include <cstdlib>
#include <set>

using namespace godot;

namespace {

// A director that records what the player sends it.
class WishDirector : public Node {
	GDCLASS(WishDirector, Node)

protected:
	static void _bind_methods() {
		// The player's code cannot name this type, which is local to this file, so its calls can
		// only arrive through the bound method names.
		ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &WishDirector::flash_hint);
		ClassDB::bind_method(D_METHOD("on_star_wish"), &WishDirector::on_star_wish);
	}

public:
	std::vector<std::string> hints;
	int wishes = 0;
	void flash_hint(const String &p_text, float) { hints.push_back(p_text.utf8().get_data()); }
	void on_star_wish() { wishes++; }
};

// Returns the direct children that hold a BurstParticles node, in tree order, so an earlier launch
// comes first. The pointers are not owned and go stale once a burst is freed.
std::vector<Node3D *> bursts_under(Node *p_parent) {
	std::vector<Node3D *> found;
	for (int i = 0; i < p_parent->get_child_count(); i++) {
		// A second burst beside the first gets the engine's generated name, so they are known by their parts.
		if (p_parent->get_child(i)->get_node_or_null(NodePath("BurstParticles"))) {
			found.push_back(Object::cast_to<Node3D>(p_parent->get_child(i)));
		}
	}
	return found;
}

} // namespace

class PlayerFireworkTest : public PlayerInWorldTest {
protected:
	void SetUp() override {
		PlayerInWorldTest::SetUp();
		// The flag outlives the single test, so the class is registered once however many tests
		// run.
		static bool registered = false;
		if (!registered) {
			ClassDB::register_class<WishDirector>();
			registered = true;
		}
	}
};

TEST_F(PlayerFireworkTest, BurstPointIsAheadAndAboveForAnyFacing) {
	add_player(Vector3(4, 0, -28));
	hold_still(player);
	struct Case {
		Vector3 facing;
		Vector3 offset;
	};
	// The burst belongs 35 ahead and 24 up. A zero or NaN facing falls back to -z, and (2, 0, 0)
	// is brought to unit length first, so it gives 35 along x and not 70.
	const Case cases[] = {
		{ Vector3(0, 0, -1), Vector3(0, 24, -35) },
		{ Vector3(0, 0, 0), Vector3(0, 24, -35) },
		{ Vector3(NAN, 0, 1), Vector3(0, 24, -35) },
		{ Vector3(2, 0, 0), Vector3(35, 24, 0) },
	};
	for (const Case &c : cases) {
		// No frame passes between cases, so queue_free would leave the old burst in place and the
		// count below would be 2.
		for (Node3D *old : bursts_under(scene_root())) {
			scene_root()->remove_child(old);
			memdelete(old);
		}
		player->facing = c.facing;
		player->launch_firework();
		const std::vector<Node3D *> bursts = bursts_under(scene_root());
		ASSERT_EQ(bursts.size(), 1u);
		EXPECT_TRUE(bursts[0]->get_global_position().is_equal_approx(Vector3(4, 0, -28) + c.offset)) << c.facing.x << "," << c.facing.z;
	}
}

TEST_F(PlayerFireworkTest, ColoursDifferAndTheBurstComesAtThreeQuartersOfASecond) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	for (int i = 0; i < 40; i++) {
		player->launch_firework();
	}
	for (Node3D *burst : bursts_under(scene_root())) {
		const Color primary = Object::cast_to<CPUParticles3D>(burst->get_node_or_null(NodePath("BurstParticles")))->get_color();
		const Color secondary = Object::cast_to<CPUParticles3D>(burst->get_node_or_null(NodePath("SparkParticles")))->get_color();
		EXPECT_NE(primary, secondary);
		EXPECT_EQ(Object::cast_to<OmniLight3D>(burst->get_node_or_null(NodePath("FlashLight")))->get_color(), primary);
	}

	for (Node3D *old : bursts_under(scene_root())) {
		old->queue_free();
	}
	// This step carries out the queued deletions, so that only the two new bursts are counted
	// below.
	step(1);
	player->launch_firework();
	step(20);
	player->launch_firework();
	std::vector<Node3D *> bursts = bursts_under(scene_root());
	ASSERT_EQ(bursts.size(), 2u);
	CPUParticles3D *first = Object::cast_to<CPUParticles3D>(bursts[0]->get_node_or_null(NodePath("BurstParticles")));
	CPUParticles3D *second = Object::cast_to<CPUParticles3D>(bursts[1]->get_node_or_null(NodePath("BurstParticles")));
	EXPECT_FALSE(first->is_emitting());
	// 0.75 s after the first launch: its burst only, with its own flash record.
	step(25);
	// The first launch is now 20 + 25 = 45 steps old, which is 0.75 s, but the second is only 25
	// steps old.
	EXPECT_TRUE(first->is_emitting());
	EXPECT_FALSE(second->is_emitting());
	EXPECT_EQ(player->firework_flashes.size(), 1u);
	step(20);
	EXPECT_TRUE(second->is_emitting());
	EXPECT_EQ(player->firework_flashes.size(), 2u);
	// The flashes fade out and their lights go by 1.6 s after each burst; everything else by 4 s.
	step(100);
	// The bursts came 120 and 100 steps ago, 2 s and 1.67 s, so both are past the 1.6 s of a flash
	// while their particles remain.
	EXPECT_TRUE(player->firework_flashes.empty());
	EXPECT_EQ(bursts_under(scene_root()).size(), 2u);
	EXPECT_EQ(bursts[0]->get_node_or_null(NodePath("FlashLight")), nullptr);
	step(120);
	// Counted from the launches, 285 and 265 steps have passed, or 4.75 s and 4.42 s.
	EXPECT_TRUE(bursts_under(scene_root()).empty());
}

TEST_F(PlayerFireworkTest, FlashRisesThenFallsSquared) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	player->launch_firework();
	Node3D *burst = bursts_under(scene_root())[0];
	OmniLight3D *flash = Object::cast_to<OmniLight3D>(burst->get_node_or_null(NodePath("FlashLight")));
	EXPECT_EQ(flash->get_param(Light3D::PARAM_ENERGY), 0.0f);
	// Calling the handler directly starts the flash at a known moment, with its peak energy of 95
	// as the last argument.
	player->_on_firework_burst(burst->get_node_or_null(NodePath("BurstParticles")), burst->get_node_or_null(NodePath("SparkParticles")),
			burst->get_node_or_null(NodePath("WillowParticles")), nullptr, flash, 95.0f);
	EXPECT_EQ(flash->get_param(Light3D::PARAM_ENERGY), 95.0f);
	player->update_firework_flashes(0.06f);
	// The rise takes 0.12 s, so at 0.06 s the light is at half of 95.
	EXPECT_NEAR(flash->get_param(Light3D::PARAM_ENERGY), 47.5f, 0.01f);
	player->update_firework_flashes(0.8f);
	// The flash is now 0.06 + 0.8 = 0.86 s old, 0.74 s into a fall of 1.48 s. That leaves 0.5,
	// which squared gives a quarter of the peak, 23.75.
	const float fall = 1.0f - (0.86f - 0.12f) / 1.48f;
	EXPECT_NEAR(flash->get_param(Light3D::PARAM_ENERGY), fall * fall * 95.0f, 0.01f);
	// A light freed by someone else drops its record without being touched.
	burst->remove_child(flash);
	memdelete(flash);
	player->update_firework_flashes(0.01f);
	EXPECT_TRUE(player->firework_flashes.empty());
}

TEST_F(PlayerFireworkTest, OneWishPerShootingStarThenFireworks) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	WishDirector *director = memnew(WishDirector);
	director->set_name("GameDirector");
	scene_root()->add_child(director);

	sky->meteor_count = 1;
	sky->meteor_flash = 0.19f;
	EXPECT_FALSE(player->try_star_wish());
	// 0.2 is the least brightness that grants a wish, and the refused try at 0.19 has not used up
	// this star.
	sky->meteor_flash = 0.2f;
	EXPECT_TRUE(player->try_star_wish());
	// The star is still bright, but its count has already been wished on; a new meteor_count opens
	// the next wish.
	EXPECT_FALSE(player->try_star_wish());
	for (int n = 2; n <= 4; n++) {
		sky->meteor_count = n;
		EXPECT_TRUE(player->try_star_wish());
	}
	EXPECT_EQ(player->get_star_wishes(), 4);
	EXPECT_EQ(director->wishes, 4);
	const std::vector<std::string> expected = { "愿猫今晚睡得暖。", "愿湖面早点解冻。", "愿远行的人平安。", "愿明天也是好天气。" };
	// The refused tries leave no hint, so the list holds exactly one line per granted wish, in
	// order.
	EXPECT_EQ(director->hints, expected);
	EXPECT_GT(player->wish_sparks->_standin_get_restart_count(), 0u);
}

TEST_F(PlayerFireworkTest, KeyMakesAWishOnceAndThenLaunches) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(10);
	sky->meteor_count = 3;
	sky->meteor_flash = 0.9f;
	press(KEY_G);
	step(1);
	// The key is let go for a step so that the second press counts as a new one.
	press(KEY_G, false);
	step(1);
	EXPECT_EQ(player->get_star_wishes(), 1);
	EXPECT_TRUE(bursts_under(scene_root()).empty());
	press(KEY_G);
	step(1);
	// The same star is still bright but its wish is spent, so the key goes on to launch a
	// firework.
	EXPECT_EQ(player->get_star_wishes(), 1);
	EXPECT_EQ(bursts_under(scene_root()).size(), 1u);
}

TEST_F(PlayerFireworkTest, ChimeStaysWithinNineThousand) {
	add_player(Vector3(0, 0, -28));
	Ref<AudioStreamWAV> chime = player->wish_sound;
	ASSERT_TRUE(chime.is_valid());
	const PackedByteArray data = chime->get_data();
	ASSERT_EQ(data.size(), 2 * 26460);
	int peak = 0;
	for (int64_t i = 0; i + 1 < data.size(); i += 2) {
		// Samples are 16-bit with the low byte first, and the cast restores the sign: bytes 0xD8,
		// 0xDC make 0xDCD8, which is -9000.
		const int16_t sample = int16_t(uint16_t(data[i]) | (uint16_t(data[i + 1]) << 8));
		peak = std::max(peak, std::abs(int(sample)));
	}
	EXPECT_LE(peak, 9000);
	// The lower bound keeps a silent clip from passing.
	EXPECT_GT(peak, 3000);
	EXPECT_EQ(player->wish_voice->get_stream(), player->wish_sound);
}
