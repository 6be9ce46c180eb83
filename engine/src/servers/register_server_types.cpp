/*
 * Registers the audio, display, physics, viewport texture and text classes with ClassDB, one group
 * per start-up stage. Each call handles just the stage it is given, so the function has to be
 * called once for every stage listed here.
 */
#include <godot_cpp/classes/audio_effect_low_pass_filter.hpp>
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

using namespace godot;

void register_server_types(RegistrationStage p_stage) {
	switch (p_stage) {
		case STAGE_MEDIA: {
			// Base classes come before those derived from them, since ClassDB looks up the parent
			// when a class is registered.
			ClassDB::register_class<AudioEffect>();
			ClassDB::register_class<AudioEffectFilter>();
			ClassDB::register_class<AudioEffectLowPassFilter>();
		} break;
		case STAGE_TREE: {
			ClassDB::register_class<DisplayServer>();
		} break;
		case STAGE_PHYSICS: {
			ClassDB::register_class<World3D>();
			// Abstract because scripts should get this object from a World3D, which creates it and
			// attaches its space.
			ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
			ClassDB::register_class<PhysicsRayQueryParameters3D>();
		} break;
		case STAGE_DETAIL: {
			ClassDB::register_class<ViewportTexture>();
		} break;
		case STAGE_INTERFACE: {
			// A singleton, not something to instantiate by name.
			ClassDB::register_abstract_class<AudioServer>();
			AudioServer::get_singleton();
			ClassDB::register_abstract_class<TextServer>();
		} break;
		// Stages with no server classes fall through to here and do nothing.
		default:
			break;
	}
}

} // namespace standin
