// expect: does not override
// The noise generators' sampling methods are not virtual: a game's own noise cannot stand in for them.
#include <godot_cpp/classes/noise.hpp>

class Ripples : public godot::Noise {
	GDCLASS(Ripples, godot::Noise)

protected:
	static void _bind_methods() {}

public:
	double get_noise_2d(double p_x, double p_y) const override { return p_x * p_y; }
};
