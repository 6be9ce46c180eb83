/*
 * Writes text scenes into a fresh directory, loads them and checks the node trees, property
 * values, shared resources, signal connections and error messages that result. Two small
 * registered classes make the loading visible: a resource that can hold another resource, and a
 * node that logs its setters as they are called. Most tests go through the fixture's load, which
 * expects success, while the malformed files call the harness directly and expect a null node with
 * a message. Loaded roots are outside any tree, so each test frees its own.
 */
#include "scene/main/scene_loader.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include "test_util.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace godot;
using test_util::u8;

namespace {

// A resource with a plain value and a nested resource, as scenes nest materials in meshes.
class SceneTestResource : public Resource {
	GDCLASS(SceneTestResource, Resource)

	int64_t _amount = 0;
	Ref<Resource> _inner;

protected:
	// The accessors have to be bound before ADD_PROPERTY refers to them by name. The scene text
	// then reaches them through the property names amount and inner.
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &SceneTestResource::set_amount);
		ClassDB::bind_method(D_METHOD("get_amount"), &SceneTestResource::get_amount);
		ClassDB::bind_method(D_METHOD("set_inner", "inner"), &SceneTestResource::set_inner);
		ClassDB::bind_method(D_METHOD("get_inner"), &SceneTestResource::get_inner);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "amount"), "set_amount", "get_amount");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "inner"), "set_inner", "get_inner");
	}

public:
	void set_amount(int64_t p_amount) { _amount = p_amount; }
	int64_t get_amount() const { return _amount; }
	void set_inner(const Ref<Resource> &p_inner) { _inner = p_inner; }
	Ref<Resource> get_inner() const { return _inner; }
};

// Records each property as it is set, with what the node could see at that moment.
class SceneTestNode : public Node3D {
	GDCLASS(SceneTestNode, Node3D)

public:
	struct SetCall {
		std::string property;
		bool inside_tree = false;
		Vector3 position;
	};

private:
	NodePath _target;
	Ref<Resource> _resource;
	double _speed = 0.0;
	int64_t _pinged = 0;

	// Called after the new value is stored. The position tells whether the transform had been
	// applied by then; the transform itself isn't logged, because its setter belongs to Node3D.
	void _record(const char *p_property) { calls.push_back({ p_property, is_inside_tree(), get_position() }); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_target", "target"), &SceneTestNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &SceneTestNode::get_target);
		ClassDB::bind_method(D_METHOD("set_resource", "resource"), &SceneTestNode::set_resource);
		ClassDB::bind_method(D_METHOD("get_resource"), &SceneTestNode::get_resource);
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &SceneTestNode::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &SceneTestNode::get_speed);
		ClassDB::bind_method(D_METHOD("on_pinged", "value"), &SceneTestNode::on_pinged);
		ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "target"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "resource"), "set_resource", "get_resource");
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "speed"), "set_speed", "get_speed");
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
	}

public:
	std::vector<SetCall> calls;

	void set_target(const NodePath &p_target) {
		_target = p_target;
		_record("target");
	}
	NodePath get_target() const { return _target; }
	void set_resource(const Ref<Resource> &p_resource) {
		_resource = p_resource;
		_record("resource");
	}
	Ref<Resource> get_resource() const { return _resource; }
	void set_speed(double p_speed) {
		_speed = p_speed;
		_record("speed");
	}
	double get_speed() const { return _speed; }
	// Adds up instead of storing the last value, so a connection made twice would show: one signal
	// with 4 would give 8.
	void on_pinged(int64_t p_value) { _pinged += p_value; }
	int64_t get_pinged() const { return _pinged; }
};

class SceneLoaderTest : public ::testing::Test {
protected:
	std::string _dir;

	static void SetUpTestSuite() {
		standin::initialize_engine();
		// Registration lasts for the whole process, so the check keeps a repeated run of the suite
		// from registering again. One name is enough, as both classes are registered together.
		if (!ClassDB::class_exists("SceneTestResource")) {
			ClassDB::register_class<SceneTestResource>();
			ClassDB::register_class<SceneTestNode>();
		}
	}

	void SetUp() override {
		standin::reset_process_state();
		_dir = test_util::fresh_test_dir("scene_loader");
		standin::set_res_root(_dir);
	}

	// Replaces any file of that name and returns its full path. The stream closes on return, so
	// the text is on disk before the caller loads it.
	std::string write(const std::string &p_name, const std::string &p_text) {
		const std::string path = _dir + "/" + p_name;
		std::ofstream file(path, std::ios::binary | std::ios::trunc);
		file << p_text;
		return path;
	}

	// A failed load is recorded as a test failure, but the null node is still returned, so callers
	// assert on it before use. The caller owns the root and must free it.
	Node *load(const std::string &p_name, const std::string &p_text, std::string *r_error = nullptr) {
		std::string error;
		Node *node = standin::instantiate_scene_file(write(p_name, p_text), &error);
		EXPECT_NE(node, nullptr) << error;
		if (r_error) {
			*r_error = error;
		}
		return node;
	}
};

// Parent paths start from the root, which is written as a dot. Res_b uses Res_a, which is declared
// above it, while the target of Mover names a node that comes later in the text. The connection at
// the end joins two nodes that exist by then.
const char *const MAIN_SCENE = R"([gd_scene load_steps=3 format=3]

[sub_resource type="SceneTestResource" id="Res_a"]
amount = 3

[sub_resource type="SceneTestResource" id="Res_b"]
amount = 5
inner = SubResource("Res_a")

[node name="Main" type="Node3D"]

[node name="Mover" type="SceneTestNode" parent="." groups=["movers", "saved"]]
transform = Transform3D(0.866025, -0.383022, 0.321394, 0, 0.642788, 0.766044, -0.5, -0.663414, 0.55667, 1, 2, 3)
target = NodePath("../Home/Chest")
resource = SubResource("Res_b")
speed = 2.5

[node name="Home" type="Node3D" parent="."]

[node name="Chest" type="Node" parent="Home"]

[node name="Lid" type="Node3D" parent="Home/Chest"]

[node name="Sibling" type="SceneTestNode" parent="."]

[connection signal="pinged" from="Mover" to="Sibling" method="on_pinged"]
)";

TEST_F(SceneLoaderTest, BuildsTheTreeWithTypesNamesParentsAndOwners) {
	Node *root = load("main.tscn", MAIN_SCENE);
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(u8(root->get_name()), "Main");
	EXPECT_EQ(u8(root->get_class()), "Node3D");
	EXPECT_EQ(root->get_owner(), nullptr);
	// Instantiating only builds the nodes; putting them in a tree is left to the caller.
	EXPECT_FALSE(root->is_inside_tree());

	struct Expected {
		const char *path;
		const char *type;
		const char *parent;
	};
	const Expected expected[] = {
		{ "Mover", "SceneTestNode", "Main" },
		{ "Home", "Node3D", "Main" },
		{ "Home/Chest", "Node", "Home" },
		{ "Home/Chest/Lid", "Node3D", "Chest" },
		{ "Sibling", "SceneTestNode", "Main" },
	};
	for (const Expected &e : expected) {
		Node *node = root->get_node_or_null(NodePath(e.path));
		ASSERT_NE(node, nullptr) << e.path;
		EXPECT_EQ(u8(node->get_class()), e.type) << e.path;
		EXPECT_EQ(u8(node->get_parent()->get_name()), e.parent) << e.path;
		// Every node below the scene root belongs to it, however deep.
		EXPECT_EQ(node->get_owner(), root) << e.path;
	}
	// Five nodes lie below the root, but only three directly. They keep the order of the file even
	// though Chest and Lid stand between Home and Sibling.
	ASSERT_EQ(root->get_child_count(), 3);
	EXPECT_EQ(u8(root->get_child(0)->get_name()), "Mover");
	EXPECT_EQ(u8(root->get_child(1)->get_name()), "Home");
	EXPECT_EQ(u8(root->get_child(2)->get_name()), "Sibling");
	memdelete(root);
}

TEST_F(SceneLoaderTest, PropertiesArriveInFileOrderBeforeTheTree) {
	Node *root = load("main.tscn", MAIN_SCENE);
	ASSERT_NE(root, nullptr);
	SceneTestNode *mover = Object::cast_to<SceneTestNode>(root->get_node_or_null(NodePath("Mover")));
	ASSERT_NE(mover, nullptr);

	// The transform lists the basis row by row, then the origin.
	Transform3D t = mover->get_transform();
	// The second of the twelve numbers. Reading the basis by columns would put the fourth one, 0,
	// here.
	EXPECT_FLOAT_EQ(t.basis.rows[0].y, -0.383022f);
	EXPECT_FLOAT_EQ(t.basis.rows[1].z, 0.766044f);
	EXPECT_FLOAT_EQ(t.basis.rows[2].x, -0.5f);
	EXPECT_EQ(t.origin, Vector3(1, 2, 3));

	EXPECT_EQ(mover->get_target(), NodePath("../Home/Chest"));
	// The path is relative to Mover: up to Main, then down to Home and Chest. It resolves although
	// the scene isn't inside a tree.
	EXPECT_EQ(mover->get_node_or_null(mover->get_target()), root->get_node_or_null(NodePath("Home/Chest")));
	EXPECT_DOUBLE_EQ(mover->get_speed(), 2.5);

	ASSERT_EQ(mover->calls.size(), 3u);
	const char *const order[] = { "target", "resource", "speed" };
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(mover->calls[i].property, order[i]);
		EXPECT_FALSE(mover->calls[i].inside_tree) << order[i];
		// The transform line came first, so it was already applied.
		EXPECT_EQ(mover->calls[i].position, Vector3(1, 2, 3)) << order[i];
	}

	EXPECT_TRUE(mover->is_in_group("movers"));
	EXPECT_TRUE(mover->is_in_group("saved"));
	// Groups stay with the node that lists them and don't spread to its parent.
	EXPECT_FALSE(root->is_in_group("movers"));
	memdelete(root);
}

TEST_F(SceneLoaderTest, SubResourcesAreFilledAndSharedBetweenInstances) {
	// Loads the packed scene itself instead of calling load, because the test needs two instances
	// from one resource.
	write("main.tscn", MAIN_SCENE);
	Ref<PackedScene> packed = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(packed.is_valid());
	EXPECT_TRUE(packed->can_instantiate());

	Node *first = packed->instantiate();
	Node *second = packed->instantiate();
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	ASSERT_NE(first, second);
	EXPECT_EQ(u8(first->get_scene_file_path()), "res://main.tscn");

	SceneTestNode *a = Object::cast_to<SceneTestNode>(first->get_node_or_null(NodePath("Mover")));
	SceneTestNode *b = Object::cast_to<SceneTestNode>(second->get_node_or_null(NodePath("Mover")));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	// The conversion to the derived type gives null for a resource of another class, so the
	// validity check also proves the type.
	Ref<SceneTestResource> outer = a->get_resource();
	ASSERT_TRUE(outer.is_valid());
	EXPECT_EQ(outer->get_amount(), 5);
	Ref<SceneTestResource> inner = outer->get_inner();
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->get_amount(), 3);
	// Compares the objects, not their contents: both instances hold the same resource, so a change
	// through one is seen by the other.
	EXPECT_EQ(a->get_resource(), b->get_resource());

	memdelete(first);
	memdelete(second);
}

TEST_F(SceneLoaderTest, ConnectionsAreMadeBetweenSceneNodes) {
	Node *root = load("main.tscn", MAIN_SCENE);
	ASSERT_NE(root, nullptr);
	Node *mover = root->get_node_or_null(NodePath("Mover"));
	SceneTestNode *sibling = Object::cast_to<SceneTestNode>(root->get_node_or_null(NodePath("Sibling")));
	ASSERT_NE(sibling, nullptr);
	// The signal's value reaches the other node exactly once, through the connection that only the
	// scene text describes.
	mover->emit_signal("pinged", 4);
	EXPECT_EQ(sibling->get_pinged(), 4);
	memdelete(root);
}

TEST_F(SceneLoaderTest, UnknownClassesBecomeEnginePlaceholders) {
	// Moved has a transform, so its unknown class falls back to Node3D, while Plain has nothing
	// spatial and falls back to Node. NotANode names a class that is registered but isn't a node,
	// and is handled like an unknown one.
	const char *text = R"([gd_scene format=3]

[node name="Main" type="Node3D"]

[node name="Moved" type="NoSuchGameClass" parent="."]
transform = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6)

[node name="Plain" type="NoSuchGameClass" parent="."]

[node name="NotANode" type="SceneTestResource" parent="."]

[node name="Child" type="Node" parent="Moved"]

[node name="Orphan" type="Node" parent="Missing/Parent"]

[node name="After" type="Node" parent="."]
)";
	standin::begin_capture();
	Node *root = load("unknown.tscn", text);
	standin::Captured captured = standin::end_capture();
	ASSERT_NE(root, nullptr);

	Node3D *moved = Object::cast_to<Node3D>(root->get_node_or_null(NodePath("Moved")));
	ASSERT_NE(moved, nullptr) << "a node whose text has a transform gets a Node3D";
	EXPECT_EQ(u8(moved->get_class()), "Node3D");
	EXPECT_EQ(moved->get_position(), Vector3(4, 5, 6));
	EXPECT_EQ(moved->get_owner(), root);
	// Children attach to a placeholder just as they would to the real class.
	EXPECT_NE(root->get_node_or_null(NodePath("Moved/Child")), nullptr);

	for (const char *path : { "Plain", "NotANode" }) {
		Node *node = root->get_node_or_null(NodePath(path));
		ASSERT_NE(node, nullptr) << path;
		EXPECT_EQ(u8(node->get_class()), "Node") << path;
	}
	// A node whose parent is missing is left out; the rest of the scene still loads.
	EXPECT_EQ(root->get_node_or_null(NodePath("Orphan")), nullptr);
	EXPECT_NE(root->get_node_or_null(NodePath("After")), nullptr);

	// Each problem is reported by name although the load as a whole succeeds, so the messages are
	// the only sign of what was replaced or left out.
	EXPECT_NE(captured.err.find("NoSuchGameClass"), std::string::npos) << captured.err;
	EXPECT_NE(captured.err.find("SceneTestResource"), std::string::npos) << captured.err;
	EXPECT_NE(captured.err.find("Missing/Parent"), std::string::npos) << captured.err;
	EXPECT_NE(captured.err.find("ERROR: "), std::string::npos) << captured.err;
	memdelete(root);
}

TEST_F(SceneLoaderTest, ExternalScenesAndModelsAreInstanced) {
	// Four bytes are enough here, because the tests look only at the type and name of the root,
	// not at any geometry.
	write("ship.glb", "glTF");
	write("child.tscn", R"([gd_scene format=3]

[node name="ChildRoot" type="Node3D"]

[node name="Inner" type="Node" parent="."]
)");
	const char *text = R"([gd_scene load_steps=3 format=3]

[ext_resource type="PackedScene" path="res://child.tscn" id="1_child"]
[ext_resource type="PackedScene" path="ship.glb" id="2_ship"]

[node name="Main" type="Node3D"]

[node name="Renamed" parent="." instance=ExtResource("1_child")]
position = Vector3(0, 1, 0)

[node name="Ship" parent="." instance=ExtResource("2_ship")]
)";
	Node *root = load("main.tscn", text);
	ASSERT_NE(root, nullptr);
	Node3D *child = Object::cast_to<Node3D>(root->get_node_or_null(NodePath("Renamed")));
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(child->get_position(), Vector3(0, 1, 0));
	// The root of an instanced scene belongs to the outer scene, while the node below it doesn't.
	EXPECT_EQ(child->get_owner(), root);
	Node *inner = root->get_node_or_null(NodePath("Renamed/Inner"));
	ASSERT_NE(inner, nullptr);
	// Nodes of an instanced scene keep belonging to that scene's root.
	EXPECT_EQ(inner->get_owner(), child);

	Node *ship = root->get_node_or_null(NodePath("Ship"));
	ASSERT_NE(ship, nullptr);
	EXPECT_EQ(u8(ship->get_class()), "Node3D");
	memdelete(root);

	Ref<PackedScene> model = ResourceLoader::get_singleton()->load("res://ship.glb");
	ASSERT_TRUE(model.is_valid());
	Node *model_root = model->instantiate();
	ASSERT_NE(model_root, nullptr);
	// Loaded on its own, a model takes its name from the file without the extension; in the scene
	// above, the instancing node called it Ship.
	EXPECT_EQ(u8(model_root->get_name()), "ship");
	EXPECT_NE(Object::cast_to<Node3D>(model_root), nullptr);
	memdelete(model_root);

	// The error is expected, so it is captured to keep it out of the test output. Failure shows as
	// a null reference.
	standin::begin_capture();
	Ref<Resource> missing = ResourceLoader::get_singleton()->load("res://no_such_model.glb");
	standin::end_capture();
	EXPECT_TRUE(missing.is_null());
}

TEST_F(SceneLoaderTest, MalformedFilesFailWithTheirLine) {
	struct Case {
		const char *name;
		std::string text;
		// A piece of text that the error must contain, in most cases the line number between
		// colons.
		const char *expected;
	};
	const std::vector<Case> cases = {
		{ "empty", "", ":1:" },
		{ "no_header", "[node name=\"Main\" type=\"Node\"]\n", ":1:" },
		{ "old_format", "[gd_scene format=2]\n\n[node name=\"Main\" type=\"Node\"]\n", ":1:" },
		{ "no_nodes", "[gd_scene format=3]\n", "no nodes" },
		{ "bad_value", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node3D\"]\ntransform = Transform3D(1, 0, 0)\n", ":4:" },
		{ "bad_tag", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"\n", ":4:" },
		{ "property_first", "[gd_scene format=3]\nspeed = 1\n", ":2:" },
		{ "two_roots", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\"]\n[node name=\"B\" type=\"Node\"]\n", ":3:" },
		{ "root_with_parent", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\" parent=\".\"]\n", ":2:" },
		{ "no_name", "[gd_scene format=3]\n[node type=\"Node\"]\n", ":2:" },
		{ "no_type", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\"]\n[node name=\"B\" parent=\".\"]\n", ":3:" },
		{ "undeclared_sub_resource", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\"]\n\nres = SubResource(\"nope\")\n", ":4:" },
		{ "missing_ext_resource", "[gd_scene format=3]\n[ext_resource type=\"PackedScene\" path=\"res://nope.tscn\" id=\"1\"]\n[node name=\"A\" type=\"Node\"]\n", ":2:" },
		{ "unknown_section", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\"]\n[mystery]\n", ":3:" },
		{ "unterminated_string", "[gd_scene format=3]\n[node name=\"A\" type=\"Node\"]\nname_text = \"open\n", ":4:" },
	};
	for (const Case &c : cases) {
		std::string error;
		standin::begin_capture();
		// Bypasses the fixture's load, which would count the expected null as a failure.
		Node *node = standin::instantiate_scene_file(write(std::string(c.name) + ".tscn", c.text), &error);
		standin::end_capture();
		EXPECT_EQ(node, nullptr) << c.name;
		// Runs only when a malformed file was accepted after all, so that the failed check doesn't
		// also leak the node.
		if (node) {
			memdelete(node);
		}
		EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
	}
	std::string error;
	// There is no text and so no line to point to; the message only has to be there.
	EXPECT_EQ(standin::instantiate_scene_file(_dir + "/does_not_exist.tscn", &error), nullptr);
	EXPECT_FALSE(error.empty());
}

} // namespace
