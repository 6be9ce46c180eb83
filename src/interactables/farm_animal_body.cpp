/*
 * Builds an animal's node tree from a table of parts, then adds a snow cap, breath for the cow and
 * sheep, and a collider. build_model looks up the kind's KindBody, makes one material for each of
 * its colours and walks the part list in order, hanging each node on the body, the head pivot or
 * the tail. A part's role stores its node in head_pivot, legs or tail, where later parts and the
 * animation find it. The table order therefore matters: a head pivot or tail has to come before
 * the rows that hang on it.
 */
#include "interactables/farm_animal.h"

#include "kit/collision.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <vector>

namespace godot {

namespace {

// Decides how make_part_mesh reads a part's size: radius and height come from x and y, while a box
// takes all three as full edge lengths.
enum PartShape {
	SHAPE_PIVOT, // a plain Node3D
	SHAPE_SPHERE, // radius, height
	SHAPE_CYLINDER, // radius, height
	SHAPE_BOX, // size
};

enum PartParent {
	ON_BODY,
	ON_HEAD,
	ON_TAIL,
};

// What the animation needs to find again.
enum PartRole {
	// build_model turns a leg role into an index by subtracting ROLE_LEG0, so ROLE_LEG2 gives 2,
	// the hind left leg. The four leg roles have to stay consecutive and in the order of legs[].
	ROLE_NONE,
	ROLE_HEAD,
	ROLE_LEG0,
	ROLE_LEG1,
	ROLE_LEG2,
	ROLE_LEG3,
	ROLE_TAIL,
};

// One row of a body table. The rows are filled by position, so a field moved here has to move in
// the four tables too. For a pivot, the size, colour, scale and rotation are ignored.
struct FarmAnimalBodyMeshPart {
	PartParent parent;
	PartShape shape;
	Vector3 size;
	int colour;
	Vector3 position;
	// Applied on top of the mesh's own size. The cow's patches use it to flatten spheres: a radius
	// of 0.26 times 0.25 is 0.065, so from x = -0.355 a patch reaches -0.42, 0.06 beyond the flank
	// at -0.36.
	Vector3 scale;
	// Euler angles in radians; a negative x tips the top of a part toward -z, the animal's rear.
	Vector3 rotation;
	PartRole role;
};

const Vector3 ONE(1, 1, 1);
const Vector3 NONE;

// What build_model needs for one kind. The snow cap, breath and collider positions are in body
// space, not relative to the head, so these nodes do not follow the head pivot when it moves.
struct KindBody {
	std::vector<Color> colours;
	std::vector<FarmAnimalBodyMeshPart> parts;
	Vector3 snow_cap_position;
	Vector3 snow_cap_scale;
	Vector3 breath_position; // cow and sheep only
	float body_radius, body_height;
	Vector3 body_position;
	float head_radius;
	Vector3 head_position;
};

// Answers the kind's table. The four tables are static locals placed ahead of the switch, so the
// first call builds them all whatever kind it asks for, and later calls reuse them. The returned
// reference stays valid until the program shuts down.
const KindBody &kind_body(int p_kind) {
	// Meshes are centred on their position, so a leg's y is its mid-height: a length of 0.34 at
	// 0.15 spans -0.02 to 0.32, with the foot just under ground level. The tail's -0.9 leans its
	// top end back, which makes it a raised tail.
	static const KindBody kitten{
		{ Color(0.85f, 0.55f, 0.25f), Color(0.95f, 0.9f, 0.82f) },
		{
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.2f, 0.55f, 0), 0, Vector3(0, 0.34f, 0), Vector3(0.9f, 1, 1.35f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.13f, 0.22f, 0), 1, Vector3(0, 0.32f, 0.16f), Vector3(0.8f, 0.9f, 1), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_PIVOT, NONE, 0, Vector3(0, 0.48f, 0.3f), ONE, NONE, ROLE_HEAD },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.15f, 0.24f, 0), 0, Vector3(0, 0, 0.02f), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_CYLINDER, Vector3(0.045f, 0.12f, 0), 0, Vector3(-0.09f, 0.15f, 0), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_CYLINDER, Vector3(0.045f, 0.12f, 0), 0, Vector3(0.09f, 0.15f, 0), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.34f, 0), 0, Vector3(-0.1f, 0.15f, 0.18f), ONE, NONE, ROLE_LEG0 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.34f, 0), 0, Vector3(0.1f, 0.15f, 0.18f), ONE, NONE, ROLE_LEG1 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.34f, 0), 0, Vector3(-0.1f, 0.15f, -0.18f), ONE, NONE, ROLE_LEG2 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.34f, 0), 0, Vector3(0.1f, 0.15f, -0.18f), ONE, NONE, ROLE_LEG3 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.022f, 0.3f, 0), 0, Vector3(0, 0.44f, -0.3f), ONE, Vector3(-0.9f, 0, 0), ROLE_TAIL },
		},
		Vector3(0, 0.63f, 0.02f),
		Vector3(0.3f, 0.07f, 0.45f),
		NONE,
		0.18f,
		0.42f,
		Vector3(0, 0.22f, -0.03f),
		0.18f,
		Vector3(0, 0.36f, 0.26f),
	};
	// The trunk has the kitten's size but sits 0.08 higher, at 0.42 against 0.34, on legs 0.42
	// long instead of 0.34. Boxes at the sides of the head take the place of upright ears.
	static const KindBody puppy{
		{ Color(0.55f, 0.38f, 0.22f), Color(0.8f, 0.7f, 0.55f) },
		{
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.2f, 0.55f, 0), 0, Vector3(0, 0.42f, 0), Vector3(0.9f, 1, 1.35f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.13f, 0.22f, 0), 1, Vector3(0, 0.4f, 0.16f), Vector3(0.8f, 0.9f, 1), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_PIVOT, NONE, 0, Vector3(0, 0.56f, 0.3f), ONE, NONE, ROLE_HEAD },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.15f, 0.24f, 0), 0, Vector3(0, 0, 0.02f), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_BOX, Vector3(0.06f, 0.16f, 0.1f), 0, Vector3(-0.15f, 0.02f, 0), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_BOX, Vector3(0.06f, 0.16f, 0.1f), 0, Vector3(0.15f, 0.02f, 0), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.42f, 0), 0, Vector3(-0.1f, 0.19f, 0.18f), ONE, NONE, ROLE_LEG0 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.42f, 0), 0, Vector3(0.1f, 0.19f, 0.18f), ONE, NONE, ROLE_LEG1 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.42f, 0), 0, Vector3(-0.1f, 0.19f, -0.18f), ONE, NONE, ROLE_LEG2 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.03f, 0.42f, 0), 0, Vector3(0.1f, 0.19f, -0.18f), ONE, NONE, ROLE_LEG3 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.022f, 0.3f, 0), 0, Vector3(0, 0.52f, -0.3f), ONE, Vector3(-0.6f, 0, 0), ROLE_TAIL },
		},
		Vector3(0, 0.71f, 0.02f),
		Vector3(0.34f, 0.07f, 0.5f),
		NONE,
		0.24f,
		0.55f,
		Vector3(0, 0.3f, -0.04f),
		0.22f,
		Vector3(0, 0.44f, 0.32f),
	};
	// White, black, muzzle pink, udder pink, horn, hoof.
	static const KindBody cow{
		{ Color(0.95f, 0.94f, 0.91f), Color(0.13f, 0.12f, 0.13f), Color(0.92f, 0.68f, 0.66f), Color(0.93f, 0.74f, 0.72f), Color(0.85f, 0.8f, 0.68f), Color(0.25f, 0.23f, 0.22f) },
		{
				{ ON_BODY, SHAPE_BOX, Vector3(0.72f, 0.72f, 1.25f), 0, Vector3(0, 0.82f, 0), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.26f, 0.48f, 0), 1, Vector3(-0.355f, 0.85f, -0.22f), Vector3(0.25f, 1.15f, 1.35f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.18f, 0.32f, 0), 1, Vector3(-0.36f, 0.72f, -0.42f), Vector3(0.22f, 1, 1.1f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.28f, 0.52f, 0), 1, Vector3(0.355f, 0.88f, 0.26f), Vector3(0.25f, 1.15f, 1.35f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.2f, 0.36f, 0), 1, Vector3(0.36f, 0.7f, 0.05f), Vector3(0.22f, 0.95f, 1.1f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.24f, 0.44f, 0), 1, Vector3(-0.06f, 1.17f, -0.05f), Vector3(1.35f, 0.25f, 1.25f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.16f, 0.3f, 0), 1, Vector3(0.12f, 1.17f, 0.15f), Vector3(1.15f, 0.25f, 1.1f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.11f, 0.2f, 0), 1, Vector3(-0.362f, 0.68f, 0.25f), Vector3(0.2f, 1, 1), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.09f, 0.16f, 0), 1, Vector3(0.362f, 0.8f, -0.38f), Vector3(0.2f, 1, 1), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.16f, 0.24f, 0), 3, Vector3(0, 0.46f, -0.28f), Vector3(1.1f, 0.85f, 1.1f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.018f, 0.06f, 0), 3, Vector3(-0.06f, 0.38f, -0.23f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.018f, 0.06f, 0), 3, Vector3(0.06f, 0.38f, -0.23f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.018f, 0.06f, 0), 3, Vector3(-0.06f, 0.38f, -0.33f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.018f, 0.06f, 0), 3, Vector3(0.06f, 0.38f, -0.33f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_PIVOT, NONE, 0, Vector3(0, 0.98f, 0.72f), ONE, NONE, ROLE_HEAD },
				{ ON_HEAD, SHAPE_BOX, Vector3(0.4f, 0.42f, 0.42f), 0, Vector3(0, 0, 0.05f), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.16f, 0.28f, 0), 1, Vector3(-0.14f, 0.09f, 0.16f), Vector3(1, 1.1f, 0.4f), NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_CYLINDER, Vector3(0.045f, 0.22f, 0), 4, Vector3(-0.2f, 0.26f, 0), ONE, Vector3(-0.5f, 0, 0), ROLE_NONE },
				{ ON_HEAD, SHAPE_CYLINDER, Vector3(0.045f, 0.22f, 0), 4, Vector3(0.2f, 0.26f, 0), ONE, Vector3(0.5f, 0, 0), ROLE_NONE },
				{ ON_HEAD, SHAPE_BOX, Vector3(0.32f, 0.2f, 0.14f), 2, Vector3(0, -0.1f, 0.28f), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.024f, 0.03f, 0), 1, Vector3(-0.08f, -0.1f, 0.355f), ONE, NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.024f, 0.03f, 0), 1, Vector3(0.08f, -0.1f, 0.355f), ONE, NONE, ROLE_NONE },
				// The hooves hang on the body, not on the legs, so they stay on the ground while the legs
				// swing or fold.
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.075f, 0.46f, 0), 1, Vector3(-0.24f, 0.23f, 0.42f), ONE, NONE, ROLE_LEG0 },
				{ ON_BODY, SHAPE_BOX, Vector3(0.14f, 0.08f, 0.15f), 5, Vector3(-0.24f, 0.02f, 0.43f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.075f, 0.46f, 0), 0, Vector3(0.24f, 0.23f, 0.42f), ONE, NONE, ROLE_LEG1 },
				{ ON_BODY, SHAPE_BOX, Vector3(0.14f, 0.08f, 0.15f), 5, Vector3(0.24f, 0.02f, 0.43f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.075f, 0.46f, 0), 0, Vector3(-0.24f, 0.23f, -0.42f), ONE, NONE, ROLE_LEG2 },
				{ ON_BODY, SHAPE_BOX, Vector3(0.14f, 0.08f, 0.15f), 5, Vector3(-0.24f, 0.02f, -0.41f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.075f, 0.46f, 0), 1, Vector3(0.24f, 0.23f, -0.42f), ONE, NONE, ROLE_LEG3 },
				{ ON_BODY, SHAPE_BOX, Vector3(0.14f, 0.08f, 0.15f), 5, Vector3(0.24f, 0.02f, -0.41f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.035f, 0.52f, 0), 0, Vector3(0, 0.85f, -0.68f), ONE, Vector3(0.6f, 0, 0), ROLE_TAIL },
				{ ON_TAIL, SHAPE_SPHERE, Vector3(0.055f, 0.1f, 0), 1, Vector3(0, -0.28f, 0), ONE, NONE, ROLE_NONE },
		},
		Vector3(0, 1.21f, 0.02f),
		Vector3(0.52f, 0.11f, 0.85f),
		Vector3(0, 0.95f, 1.05f),
		0.44f,
		1.1f,
		Vector3(0, 0.6f, -0.05f),
		0.42f,
		Vector3(0, 0.92f, 0.7f),
	};
	// The wool is one sphere, 0.95 · 0.9 = 0.855 tall around y = 0.72, so it spans about 0.29 to
	// 1.15 and hides the tops of the legs, which reach 0.49.
	static const KindBody sheep{
		{ Color(0.92f, 0.9f, 0.86f), Color(0.28f, 0.26f, 0.25f) },
		{
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.55f, 0.95f, 0), 0, Vector3(0, 0.72f, 0), Vector3(1, 0.9f, 1.25f), NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_PIVOT, NONE, 0, Vector3(0, 0.78f, 0.62f), ONE, NONE, ROLE_HEAD },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.22f, 0.34f, 0), 1, Vector3(0, 0, 0.06f), Vector3(0.85f, 1, 1), NONE, ROLE_NONE },
				{ ON_HEAD, SHAPE_SPHERE, Vector3(0.1f, 0.16f, 0), 0, Vector3(0, 0.16f, -0.02f), ONE, NONE, ROLE_NONE },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.055f, 0.5f, 0), 1, Vector3(-0.26f, 0.24f, 0.32f), ONE, NONE, ROLE_LEG0 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.055f, 0.5f, 0), 1, Vector3(0.26f, 0.24f, 0.32f), ONE, NONE, ROLE_LEG1 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.055f, 0.5f, 0), 1, Vector3(-0.26f, 0.24f, -0.32f), ONE, NONE, ROLE_LEG2 },
				{ ON_BODY, SHAPE_CYLINDER, Vector3(0.055f, 0.5f, 0), 1, Vector3(0.26f, 0.24f, -0.32f), ONE, NONE, ROLE_LEG3 },
				{ ON_BODY, SHAPE_SPHERE, Vector3(0.09f, 0.15f, 0), 0, Vector3(0, 0.72f, -0.68f), ONE, NONE, ROLE_TAIL },
		},
		Vector3(0, 1.24f, 0.02f),
		Vector3(0.52f, 0.11f, 0.85f),
		Vector3(0, 0.78f, 0.95f),
		0.38f,
		0.85f,
		Vector3(0, 0.48f, -0.05f),
		0.34f,
		Vector3(0, 0.78f, 0.58f),
	};
	switch (p_kind) {
		case FarmAnimal::KIND_KITTEN:
			return kitten;
		case FarmAnimal::KIND_PUPPY:
			return puppy;
		case FarmAnimal::KIND_SHEEP:
			return sheep;
		default:
			return cow;
	}
}

Ref<StandardMaterial3D> farm_animal_body_make_material(const Color &p_colour) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_colour);
	material->set_roughness(0.95f);
	return material;
}

Ref<SphereMesh> farm_animal_body_make_sphere_mesh(float p_radius, float p_height) {
	return make_sphere_mesh(p_radius, p_height, 10, 6);
}

// A six-sided cylinder that narrows toward the top: the cow's leg of radius 0.075 ends at 0.06.
// The kitten's ears and the cow's horns get their thinner tips from the same taper.
Ref<CylinderMesh> farm_animal_body_make_cylinder_mesh(float p_radius, float p_height) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_bottom_radius(p_radius);
	mesh->set_top_radius(0.8f * p_radius);
	mesh->set_height(p_height);
	mesh->set_radial_segments(6);
	return mesh;
}

Ref<Mesh> make_part_mesh(const FarmAnimalBodyMeshPart &p_part) {
	switch (p_part.shape) {
		case SHAPE_SPHERE:
			return farm_animal_body_make_sphere_mesh(p_part.size.x, p_part.size.y);
		case SHAPE_CYLINDER:
			return farm_animal_body_make_cylinder_mesh(p_part.size.x, p_part.size.y);
		case SHAPE_BOX: {
			Ref<BoxMesh> box;
			box.instantiate();
			box->set_size(p_part.size);
			return box;
		}
		default:
			return Ref<Mesh>();
	}
}

// The parent takes ownership of the new node through add_child, so the returned pointer serves
// further setup and must not be freed by the caller. The material is set as an override on the
// node, so the mesh itself stays without one.
MeshInstance3D *farm_animal_body_add_mesh_part(Node3D *p_parent, const Ref<Mesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position, const Vector3 &p_scale) {
	MeshInstance3D *part = memnew(MeshInstance3D);
	part->set_mesh(p_mesh);
	part->set_material_override(p_material);
	part->set_position(p_position);
	part->set_scale(p_scale);
	p_parent->add_child(part);
	return part;
}

} // namespace

// Nothing here clears earlier nodes, so a second call would hang another body beside the first.
void FarmAnimal::build_model() {
	const KindBody &body = kind_body(kind);
	body_root = memnew(Node3D);
	add_child(body_root);

	std::vector<Ref<StandardMaterial3D>> materials;
	for (const Color &colour : body.colours) {
		materials.push_back(farm_animal_body_make_material(colour));
	}
	for (const FarmAnimalBodyMeshPart &part : body.parts) {
		Node3D *parent = part.parent == ON_HEAD ? head_pivot : (part.parent == ON_TAIL ? tail : body_root);
		// The parent is still null when its own row has not been reached yet; such a part is
		// skipped without a message.
		if (!parent) {
			continue;
		}
		Node3D *node = nullptr;
		if (part.shape == SHAPE_PIVOT) {
			node = memnew(Node3D);
			node->set_position(part.position);
			parent->add_child(node);
		} else {
			node = farm_animal_body_add_mesh_part(parent, make_part_mesh(part), materials[part.colour], part.position, part.scale);
			node->set_rotation(part.rotation);
		}
		switch (part.role) {
			case ROLE_HEAD:
				head_pivot = node;
				break;
			case ROLE_LEG0:
			case ROLE_LEG1:
			case ROLE_LEG2:
			case ROLE_LEG3:
				legs[part.role - ROLE_LEG0] = node;
				break;
			case ROLE_TAIL:
				tail = node;
				break;
			default:
				break;
		}
	}

	snow_cap = farm_animal_body_add_mesh_part(body_root, farm_animal_body_make_sphere_mesh(0.42f, 0.16f), farm_animal_body_make_material(Color(0.93f, 0.96f, 1.0f)), body.snow_cap_position, body.snow_cap_scale);
	snow_cap->set_name("SnowCap");
	snow_cap->set_visible(false);
	// _update_weather_effects scales from this base, so the cap's size follows the snow and does
	// not build up from frame to frame.
	snow_cap_base_scale = body.snow_cap_scale;

	// The kitten and puppy leave cold_breath null, which switches the breath off for them in
	// _update_weather_effects. The emitter hangs on body_root, so that node has to exist first.
	if (kind == KIND_COW || kind == KIND_SHEEP) {
		_build_cold_breath();
		cold_breath->set_position(body.breath_position);
	}
	if (tail) {
		tail_base_rotation = tail->get_rotation();
	}
	if (head_pivot) {
		head_base_position = head_pivot->get_position();
	}

	// Layer 2 only and an empty mask: the player bumps into the animal, while the animal's own ground
	// ray, which looks at layer 1, passes through it.
	collider = memnew(AnimatableBody3D);
	collider->set_name("Collider");
	// The collider rides on body_root, which the hop moves in process frames; with sync to physics
	// on, the physics step would drive its transform instead.
	collider->set_sync_to_physics(false);
	// A new body starts on layer 1, the ground ray's own layer, so the layers are cleared before
	// layer 2 is set.
	collider->set_collision_layer(0);
	collider->set_collision_layer_value(2, true);
	collider->set_collision_mask(0);
	body_shape = memnew(CollisionShape3D);
	body_shape->set_shape(cylinder_shape(body.body_radius, body.body_height));
	body_shape->set_position(body.body_position);
	collider->add_child(body_shape);
	// One upright cylinder cannot cover a long body: the cow's ends at z = -0.05 + 0.44 = 0.39,
	// and the head sphere covers the front from 0.28 to 1.12.
	head_shape = memnew(CollisionShape3D);
	head_shape->set_shape(sphere_shape(body.head_radius));
	head_shape->set_position(body.head_position);
	collider->add_child(head_shape);
	// Added once both shapes are in place, so the body enters the tree complete, and under
	// body_root so that it follows the hop.
	body_root->add_child(collider);
}

} // namespace godot
