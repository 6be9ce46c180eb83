#include "world/landing_press.h"

#include <unordered_map>

namespace godot {

namespace {

// Never destroyed: a walker may still be freed while the program's statics are torn down.
std::unordered_map<const Node *, LandingPress> &lent_presses() {
	static auto *presses = new std::unordered_map<const Node *, LandingPress>();
	return *presses;
}

} // namespace

void lend_landing_press(const Node *p_walker, const LandingPress &p_press) {
	lent_presses()[p_walker] = p_press;
}

void take_back_landing_press(const Node *p_walker) {
	lent_presses().erase(p_walker);
}

const LandingPress *find_landing_press(const Node *p_walker) {
	const auto found = lent_presses().find(p_walker);
	return found == lent_presses().end() ? nullptr : &found->second;
}

} // namespace godot
