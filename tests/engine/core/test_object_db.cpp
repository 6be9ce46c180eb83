// ObjectDB finds every live object by its id and nothing for a freed one, however many objects came
// and went, in whatever order, while it grew.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace godot;

namespace {

struct Entry {
	uint64_t id = 0;
	Object *object = nullptr;
};

::testing::AssertionResult every_lookup_right(const std::vector<Entry> &p_entries) {
	for (size_t i = 0; i < p_entries.size(); i++) {
		const Object *found = ObjectDB::get_instance(p_entries[i].id);
		if (found != p_entries[i].object) {
			return ::testing::AssertionFailure() << "entry " << i << (p_entries[i].object ? " (live)" : " (freed)") << " found " << (found ? "an object" : "nothing");
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(ObjectDBTest, LiveObjectsAreFoundAndFreedOnesAreNotThroughGrowthAndScatteredFrees) {
	standin::initialize_engine();
	EXPECT_EQ(ObjectDB::get_instance(0), nullptr);
	const size_t count = 20000;
	std::vector<Entry> entries(count);
	for (size_t i = 0; i < count; i++) {
		entries[i].object = memnew(Object);
		entries[i].id = entries[i].object->get_instance_id();
	}
	ASSERT_TRUE(every_lookup_right(entries));
	// Freed in a scattered order (7919 is prime to the count), with new objects made between the frees
	// and checked in rounds.
	std::vector<Entry> later;
	for (size_t step = 0; step < count; step++) {
		Entry &e = entries[(step * 7919) % count];
		memdelete(e.object);
		e.object = nullptr;
		if (step % 3 == 0) {
			Object *made = memnew(Object);
			later.push_back(Entry{ made->get_instance_id(), made });
		}
		if (step % 2500 == 0) {
			ASSERT_TRUE(every_lookup_right(entries)) << "after " << step + 1 << " frees";
			ASSERT_TRUE(every_lookup_right(later)) << "after " << step + 1 << " frees";
		}
	}
	EXPECT_TRUE(every_lookup_right(entries));
	EXPECT_TRUE(every_lookup_right(later));
	// An id is never handed out again, so a freed one stays unknown.
	for (Entry &e : later) {
		memdelete(e.object);
		e.object = nullptr;
	}
	EXPECT_TRUE(every_lookup_right(later));
	EXPECT_EQ(ObjectDB::get_instance(later.back().id + 1000000), nullptr);
}

} // namespace
