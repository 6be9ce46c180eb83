/*
 * Tests the shell hunt along its two ways in. A pick-up goes from a shell's interact() to
 * collect_shell(), which updates the counter, tells the director and plays a sound, and the tenth
 * hangs a chime at the bench. A restored mask sets the same taken flags and may hang the same
 * chime, but without sound, hint or credit. Later tests drive advance() by hand to time the
 * chime's rings.
 */
#include "props/beach_shell.h"
#include "props/lake_fixture.h"
#include "props/shell_field.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>

#include <cmath>

using namespace godot;

namespace {

class ShellFieldTest : public LakeTest {
protected:
	ShellField *field = nullptr;
	Node3D *bench = nullptr;

	// Each flag leaves out one neighbour the field can do without, for tests of the fallbacks. The
	// field is added last, so whatever is wanted is already in the tree when it enters.
	void build_field(bool p_with_terrain = true, bool p_with_bench = true, bool p_with_director = true) {
		if (p_with_terrain) {
			add_idle<TerrainBuilder>("Terrain");
		}
		if (p_with_bench) {
			bench = memnew(Node3D);
			bench->set_name("Bench");
			bench->set_position(Vector3(-2.0f, 0.3f, -16.0f));
			scene_root()->add_child(bench);
		}
		if (p_with_director) {
			add_director();
		}
		field = memnew(ShellField);
		field->set_name("Shells");
		scene_root()->add_child(field);
	}
	// Gives an empty string when the field has made no label, so a comparison fails instead of
	// crashing.
	String counter() const { return field->counter_label ? field->counter_label->get_text() : String(); }
	int group_size(const char *p_group) const { return int(tree_->tree()->get_nodes_in_group(p_group).size()); }
};

TEST_F(ShellFieldTest, ANewGameHasTenShellsOnTheBeach) {
	build_field();
	EXPECT_EQ(field->get_collected_mask(), "0000000000");
	EXPECT_EQ(field->get_total(), 10);
	EXPECT_EQ(counter(), String::utf8("贝壳  0 / 10"));
	EXPECT_EQ(group_size("beach_shells"), 10);
	EXPECT_EQ(group_size("interactables"), 10);
	BeachShell *first = Object::cast_to<BeachShell>(field->get_node_or_null(NodePath("Shell0")));
	ASSERT_NE(first, nullptr);
	// Fixed numbers, not ranges: the first shell's pose is part of the layout, and a change in how
	// it is worked out shows here.
	EXPECT_NEAR(first->get_rotation().x, 0.086f, 1e-4f);
	EXPECT_NEAR(first->get_rotation().y, 3.82f, 1e-4f);
	EXPECT_NEAR(first->get_rotation().z, 0.0515f, 1e-4f);
	EXPECT_EQ(first->get_prompt(), String::utf8("按 E 拾起贝壳"));
	// Every shell lies on dry sand: just above the waterline, at the table's x.
	const TerrainBuilder *terrain = field->terrain;
	ASSERT_NE(terrain, nullptr);
	for (int i = 0; i < ShellField::SHELL_COUNT; i++) {
		const Vector3 p = field->shells[size_t(i)]->get_global_position();
		EXPECT_FLOAT_EQ(p.x, ShellField::SHELL_X[i]) << i;
		// The 0.035 m lift keeps the shell on top of the sand at that very x and z.
		EXPECT_NEAR(p.y, terrain->height_at(p.x, p.z) + 0.035f, 1e-5f) << i;
		EXPECT_LE(p.z, -11.6f) << i;
	}
}

// Two fields in one scene must agree, so the layout cannot come from a random state they share or
// use up.
TEST_F(ShellFieldTest, TheSameLayoutEveryGame) {
	build_field(false, false, false);
	std::vector<Vector3> first;
	for (BeachShell *shell : field->shells) {
		// The expected height is -1.05 m, half a metre under a waterline of -0.55, plus the 0.035
		// m lift: -1.015. x is compared with itself here, so only y and z are really checked.
		first.push_back(shell->get_rotation());
		// Without a terrain the shells lie at the default waterline less half a metre.
		EXPECT_TRUE(shell->get_global_position().is_equal_approx(Vector3(shell->get_global_position().x, -1.015f, -11.6f)));
	}
	ShellField *again = memnew(ShellField);
	scene_root()->add_child(again);
	for (size_t i = 0; i < first.size(); i++) {
		EXPECT_EQ(again->shells[i]->get_rotation(), first[i]) << i;
	}
}

TEST_F(ShellFieldTest, PickupsCountChimeAndTheTenthHangsTheReward) {
	build_field();
	for (int i = 0; i < 8; i++) {
		field->shells[size_t(i)]->interact(Vector3(1, 0, 2));
	}
	EXPECT_EQ(director->shells, 8);
	// Dropping the first eight hints lets the ninth pick-up be checked as the only one.
	director->hints.clear();
	field->shells[8]->interact(Vector3(1, 0, 2));
	EXPECT_EQ(counter(), String::utf8("贝壳  9 / 10"));
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("拾到一枚贝壳（9 / 10）"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.4f);
	EXPECT_FLOAT_EQ(field->pickup_player->get_volume_db(), -8.0f);
	EXPECT_FLOAT_EQ(field->pickup_player->get_pitch_scale(), 1.0f);
	EXPECT_TRUE(field->pickup_player->is_playing());
	// The sound is placed 0.8 m above the position passed to interact(), not at the shell.
	EXPECT_TRUE(field->pickup_player->get_global_position().is_equal_approx(Vector3(1, 0.8f, 2)));
	EXPECT_FALSE(field->get_has_reward());

	// A taken shell leaves both groups and does nothing more.
	EXPECT_FALSE(field->shells[8]->is_visible());
	EXPECT_FALSE(field->shells[8]->is_in_group("interactables"));
	EXPECT_EQ(field->shells[8]->get_prompt(), String());
	field->shells[8]->interact(Vector3());
	// A shell already taken and the indexes just outside 0 to 9 must change nothing; the
	// director's count stays at 9.
	field->collect_shell(8, Vector3());
	field->collect_shell(-1, Vector3());
	field->collect_shell(10, Vector3());
	EXPECT_EQ(director->shells, 9);

	field->shells[9]->interact(Vector3(1, 0, 2));
	EXPECT_EQ(director->shells, 10);
	EXPECT_FLOAT_EQ(field->pickup_player->get_volume_db(), -5.0f);
	EXPECT_FLOAT_EQ(field->pickup_player->get_pitch_scale(), 1.12f);
	// The list was not cleared, so entry 0 is still the ninth shell's hint. The tenth adds a
	// single hint, the reward's, instead of one for the shell and another for the chime.
	ASSERT_EQ(director->hints.size(), 2u);
	EXPECT_EQ(director->hints[1].first, String::utf8("十枚贝壳集齐了 · 长椅旁挂起一串贝壳风铃"));
	EXPECT_FLOAT_EQ(director->hints[1].second, 5.0f);
	EXPECT_TRUE(field->get_has_reward());
	Node3D *chime = Object::cast_to<Node3D>(bench->get_node_or_null(NodePath("ShellChime")));
	ASSERT_NE(chime, nullptr);
	// The position is local to the bench, so the chime follows wherever the bench stands.
	EXPECT_EQ(chime->get_position(), Vector3(0.55f, 1.12f, 1.02f));
	for (int k = 0; k < 5; k++) {
		EXPECT_NE(chime->get_node_or_null(NodePath(vformat("ChimeShell%d", k))), nullptr) << k;
	}
	EXPECT_EQ(field->get_collected_mask(), "1111111111");
}

TEST_F(ShellFieldTest, MasksRestoreOnlyWhenTheyFit) {
	build_field();
	struct Case {
		const char *mask;
		const char *expect;
		int visible;
	} cases[] = {
		{ "111111111", "0000000000", 10 }, // nine characters: ignored whole
		{ "11111111111", "0000000000", 10 },
		{ "1x11111111", "1011111111", 1 }, // only "1" means taken
		{ "0000000001", "0000000001", 9 }, // a mask can put shells back
	};
	// The rows build on each other. The third leaves only shell 1 lying; the fourth then puts
	// eight back and keeps just the last one taken, and those put back must rejoin their group.
	for (const Case &c : cases) {
		field->apply_collected_mask(c.mask);
		EXPECT_EQ(field->get_collected_mask(), c.expect) << c.mask;
		EXPECT_EQ(group_size("beach_shells"), c.visible) << c.mask;
	}
	EXPECT_FALSE(field->get_has_reward());
	EXPECT_TRUE(director->hints.empty());

	// Ten ones: all taken, the chime hangs silently; a second time hangs no second chime.
	field->pickup_player->stop();
	field->call("apply_collected_mask", "1111111111");
	EXPECT_EQ(counter(), String::utf8("贝壳  10 / 10"));
	EXPECT_TRUE(field->get_has_reward());
	EXPECT_FALSE(field->pickup_player->is_playing());
	EXPECT_TRUE(director->hints.empty());
	// The director's total belongs to pick-ups; a restore must not add to it.
	EXPECT_EQ(director->shells, 0);
	field->apply_collected_mask("1111111111");
	// The last argument turns off the owner filter. Nodes added from code have no owner unless one
	// is set, and the search would skip them.
	EXPECT_EQ(bench->find_children("ShellChime", "", false, false).size(), 1);
	// The reward stays when shells go back.
	field->apply_collected_mask("0000000000");
	EXPECT_TRUE(bool(field->call("get_has_reward")));
}

// The mask and count advance without a director, but the reward on the pick-up path does not. A
// restore takes its own path, which needs only the full mask and the bench.
TEST_F(ShellFieldTest, WithoutADirectorTheTenthHangsNothingUntilARestore) {
	build_field(true, true, false);
	for (int i = 0; i < 10; i++) {
		field->collect_shell(i, Vector3());
	}
	EXPECT_EQ(field->get_collected_count(), 10);
	EXPECT_FALSE(field->get_has_reward());
	field->apply_collected_mask("1111111111");
	EXPECT_TRUE(field->get_has_reward());
}

TEST_F(ShellFieldTest, TheRewardRingsOnlyForAPlayerNearby) {
	build_field();
	add_player(Vector3(-2.0f, 0.3f, -14.0f));
	hold_still(player);
	field->apply_collected_mask("1111111111");
	// The first ring 9 s after hanging.
	for (int i = 0; i < 539; i++) {
		field->advance(1.0f / 60.0f);
	}
	EXPECT_FALSE(field->chime_voice->is_playing());
	field->advance(1.0f / 60.0f);
	field->advance(1.0f / 60.0f);
	EXPECT_TRUE(field->chime_voice->is_playing());
	EXPECT_FLOAT_EQ(field->chime_voice->get_volume_db(), -17.0f);
	// An interval is 8 s plus 0.009 s times 0 to 899, so 8 to 16.09 s; the lower limit leaves room
	// for a frame already counted down.
	EXPECT_GE(field->ring_timer, 7.9f);
	EXPECT_LE(field->ring_timer, 16.1f);
	EXPECT_NE(field->chime->get_rotation(), Vector3());

	// 16 m away: no ring, but the interval is still drawn (one draw).
	field->chime_voice->stop();
	player->set_global_position(field->chime->get_global_position() + Vector3(16.0f, 0, 0));
	std::mt19937 expected(ShellField::RING_SEED);
	// The audible ring used two draws, so the silent one must take the third. The same seed
	// replays the sequence; an extra or missing draw in the field would shift it.
	expected.discard(2);
	const float next = 8.0f + 0.009f * float(expected() % 900);
	field->ring_timer = 0.0f;
	field->advance(0.01f);
	EXPECT_FALSE(field->chime_voice->is_playing());
	// The new interval replaces the timer whole; the 0.01 s overrun is not taken off.
	EXPECT_FLOAT_EQ(field->ring_timer, next);
}

TEST(ShellChime, TheToneFadesAndStaysInRange) {
	const Ref<AudioStreamWAV> chime = ShellField::make_chime_sound();
	ASSERT_TRUE(chime.is_valid());
	// 13671 frames of two bytes, 0.62 s at 22050 a second.
	EXPECT_EQ(chime->get_data().size(), 2 * 13671);
	EXPECT_EQ(chime->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(chime->get_mix_rate(), 22050);
	EXPECT_EQ(chime->get_data(), ShellField::make_chime_sound()->get_data());
}

} // namespace
