/*
 * Holds a sky's material and the two settings for its radiance map. The size and mode setters only
 * store their value, so whoever uses the sky has to read them again to see a change.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

class Material;

class Sky : public Resource {
	GDCLASS(Sky, Resource)

public:
	enum RadianceSize {
		RADIANCE_SIZE_32,
		RADIANCE_SIZE_64,
		RADIANCE_SIZE_128,
		RADIANCE_SIZE_256,
		RADIANCE_SIZE_512,
		RADIANCE_SIZE_1024,
		RADIANCE_SIZE_2048,
		// Equals 7, the number of sizes above it, and is not a size itself.
		RADIANCE_SIZE_MAX,
	};
	enum ProcessMode {
		PROCESS_MODE_AUTOMATIC,
		PROCESS_MODE_QUALITY,
		PROCESS_MODE_INCREMENTAL,
		PROCESS_MODE_REALTIME,
	};

private:
	Ref<Material> _sky_material;
	// The stored value is the enum's index, not pixels: index 3 stands for 32 << 3 = 256.
	RadianceSize _radiance_size = RADIANCE_SIZE_256;
	ProcessMode _process_mode = PROCESS_MODE_AUTOMATIC;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	Sky();
	~Sky() override;

	void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;
	void set_radiance_size(RadianceSize p_size) { _radiance_size = p_size; }
	RadianceSize get_radiance_size() const { return _radiance_size; }
	void set_process_mode(ProcessMode p_mode) { _process_mode = p_mode; }
	ProcessMode get_process_mode() const { return _process_mode; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Sky::RadianceSize);
VARIANT_ENUM_CAST(godot::Sky::ProcessMode);
