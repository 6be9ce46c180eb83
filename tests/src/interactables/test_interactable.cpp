#include "interactables/interactable.h"
#include "test_support.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <functional>
#include <vector>

using namespace godot;

namespace godot {

// A use-able object of the tests' own, overriding every operation.
class TestLantern : public Interactable {
	GDCLASS(TestLantern, Interactable)

protected:
	static void _bind_methods() {}

public:
	Vector3 last_player_pos;
	int uses = 0;

	String get_prompt() const override { return String::utf8("按 E 点灯"); }
	float get_interact_distance() const override { return 3.5f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override {
		last_player_pos = p_player_pos;
		uses++;
	}
};

// A use-able object that overrides and binds nothing of its own.
class PlainSeat : public Interactable {
	GDCLASS(PlainSeat, Interactable)

protected:
	static void _bind_methods() {}
};

} // namespace godot

class InteractableTest : public GameTest {
protected:
	void SetUp() override {
		GameTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<TestLantern>();
			ClassDB::register_class<PlainSeat>();
		}
	}
};

TEST_F(InteractableTest, BaseDefaultsReachableByName) {
	// A subclass that overrides nothing answers with the base operations.
	Node3D *seat = Object::cast_to<Node3D>(ClassDB::instantiate("PlainSeat"));
	ASSERT_NE(seat, nullptr);
	seat->set_position(Vector3(4, 1, -2));
	scene_root()->add_child(seat);

	Variant prompt = seat->call("get_prompt");
	EXPECT_EQ(prompt.get_type(), Variant::STRING);
	EXPECT_TRUE(String(prompt).is_empty());
	Variant distance = seat->call("get_interact_distance");
	EXPECT_EQ(distance.get_type(), Variant::FLOAT);
	EXPECT_FLOAT_EQ(float(distance), 2.2f);
	EXPECT_EQ(Vector3(seat->call("get_interact_pos")), Vector3(4, 1, -2));
	EXPECT_TRUE(Object::cast_to<Interactable>(seat)->requires_line_of_sight());
	// The sight test is not offered by name unless a subclass binds it.
	EXPECT_FALSE(seat->has_method("requires_line_of_sight"));
	EXPECT_TRUE(seat->has_method("interact"));
	// The base joins no group by itself.
	EXPECT_FALSE(seat->is_in_group("interactables"));
}

TEST_F(InteractableTest, CallsByNameReachTheOverrides) {
	TestLantern *lantern = memnew(TestLantern);
	scene_root()->add_child(lantern);

	EXPECT_EQ(String(lantern->call("get_prompt")), String::utf8("按 E 点灯"));
	EXPECT_FLOAT_EQ(float(lantern->call("get_interact_distance")), 3.5f);
	lantern->call("interact", Vector3(1, 2, 3));
	EXPECT_EQ(lantern->uses, 1);
	EXPECT_EQ(lantern->last_player_pos, Vector3(1, 2, 3));

	MethodBind *interact = ClassDB::get_method("TestLantern", "interact");
	ASSERT_NE(interact, nullptr);
	ASSERT_EQ(interact->argument_names.size(), 1u);
	EXPECT_EQ(String(interact->argument_names[0]), String("player_pos"));
}

TEST_F(InteractableTest, InteractPositionFollowsTheGlobalTransform) {
	Node3D *holder = memnew(Node3D);
	holder->set_position(Vector3(10, 0, 0));
	scene_root()->add_child(holder);
	TestLantern *lantern = memnew(TestLantern);
	lantern->set_position(Vector3(0, 2, 1));
	holder->add_child(lantern);
	EXPECT_EQ(lantern->get_interact_pos(), Vector3(10, 2, 1));
}

TEST_F(InteractableTest, InsideListHoldsExactlyThoseInsideATree) {
	const std::vector<Interactable *> &inside = Interactable::get_inside_list();
	const size_t others = inside.size();
	const auto listed = [&inside](const Interactable *p_item) {
		return std::count(inside.begin(), inside.end(), p_item);
	};
	Node3D *holder = memnew(Node3D);
	TestLantern *a = memnew(TestLantern);
	PlainSeat *b = memnew(PlainSeat);
	TestLantern *c = memnew(TestLantern);
	holder->add_child(a);
	holder->add_child(b);
	holder->add_child(c);

	// Each step, then how often a, b and c are listed. Leaving from the middle and then from the end
	// checks that the one moved into the gap keeps a right place.
	struct Case {
		const char *what;
		std::function<void()> act;
		int a, b, c;
	};
	const Case cases[] = {
		{ "built outside the tree", [] {}, 0, 0, 0 },
		{ "parent enters", [&] { scene_root()->add_child(holder); }, 1, 1, 1 },
		{ "middle one leaves", [&] { holder->remove_child(b); }, 1, 0, 1 },
		{ "last one leaves", [&] { holder->remove_child(c); }, 1, 0, 0 },
		{ "middle one back", [&] { holder->add_child(b); }, 1, 1, 0 },
		{ "parent leaves", [&] { scene_root()->remove_child(holder); }, 0, 0, 0 },
		{ "parent back", [&] { scene_root()->add_child(holder); }, 1, 1, 0 },
		{ "moved within the tree", [&] { a->reparent(scene_root()); }, 1, 1, 0 },
	};
	for (const Case &step : cases) {
		step.act();
		EXPECT_EQ(listed(a), step.a) << step.what;
		EXPECT_EQ(listed(b), step.b) << step.what;
		EXPECT_EQ(listed(c), step.c) << step.what;
		EXPECT_EQ(inside.size(), others + size_t(step.a + step.b + step.c)) << step.what;
	}

	// Freed inside the tree, or with a parent that is, none stays behind.
	memdelete(a);
	EXPECT_EQ(inside.size(), others + 1);
	holder->queue_free();
	tree_->step(1);
	EXPECT_EQ(inside.size(), others);
	memdelete(c);
	EXPECT_EQ(inside.size(), others);
}
