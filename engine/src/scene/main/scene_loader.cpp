/*
 * Turns text scene files into node trees in two stages: one pass over the file fills a SceneData,
 * then that data is walked to build nodes, groups and signal connections. A PackedScene made here
 * holds a closure over the parsed data, so the file is read at load time and not again for each
 * instance. Malformed input stops the parse with a message carrying path and line, while problems
 * met during building are printed and the rest of the scene is still built. Order in the file
 * matters: resources come before the values that name them, and parents before their children.
 */
#include "scene/main/scene_loader.hpp"

#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"
#include "core/io/variant_parser.hpp"
#include "core/output.hpp"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace godot;

namespace standin {

namespace {

struct SceneNodeData {
	String name;
	String type;
	String parent;
	// Kept apart from the parent string because a missing attribute marks the root, which an empty
	// string alone could not tell.
	bool has_parent = false;
	Array groups;
	Ref<PackedScene> instance;
	// Set when the section assigns a transform. It only decides whether a placeholder is a Node3D
	// or a plain Node.
	bool has_transform = false;
	// In file order, which is also the order in which they are set on the node.
	std::vector<std::pair<String, Variant>> properties;
	int line = 0;
};

// One signal connection. The from and to paths stay text here because they can be looked up only
// once an instance's nodes exist.
struct SceneConnectionData {
	String signal;
	String from;
	String to;
	String method;
	int64_t flags = 0;
	Array binds;
};

// A parsed scene: nodes with their resolved property values, and the resources they share between
// instances (sub-resources are made once per loaded file, as the engine does).
struct SceneData {
	String resource_path;
	// Holds a reference to each external and sub-resource, so they live as long as the parsed
	// scene even when no property names them.
	std::vector<Variant> resources;
	std::vector<SceneNodeData> nodes;
	std::vector<SceneConnectionData> connections;
};

std::string scene_loader_to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Binary mode keeps the bytes and line endings as they are. An empty file counts as read and gives
// an empty text; only a failed open returns false.
bool read_text_file(const std::string &p_path, std::string &r_text) {
	std::ifstream file(p_path, std::ios::binary);
	if (!file) {
		return false;
	}
	std::stringstream buffer;
	buffer << file.rdbuf();
	r_text = buffer.str();
	return true;
}

void print_scene_error(const std::string &p_text) {
	report(p_text, "instantiate", __FILE__, __LINE__, false);
}

// An external path relative to the scene file's folder becomes a res:// path.
String resolve_external_path(const String &p_path, const String &p_scene_path) {
	// Paths with a scheme and absolute paths do not depend on the scene's folder.
	if (p_path.contains("://") || p_path.begins_with("/")) {
		return p_path;
	}
	String base = p_scene_path.get_base_dir();
	if (base.is_empty()) {
		return p_path;
	}
	return base.ends_with("/") ? base + p_path : base + "/" + p_path;
}

// Parses one text. The resolver given to the reader captures this, so a parser must stay where it
// was constructed: a copy or move would leave the reader calling the old object.
class SceneParser {
	VariantTextReader _reader;
	String _path;
	// Both tables are keyed by the id attribute and fill up as sections are read. A repeated id
	// replaces the earlier entry for later references.
	std::map<String, Variant> _external;
	std::map<String, Variant> _sub_resources;

	std::string _where(int p_line) const { return scene_loader_to_utf8(_path) + ":" + std::to_string(p_line) + ": "; }

	// The reader calls this for resource references inside values, in the middle of parse(). The
	// tables then hold just the sections read so far, so a reference to a later section fails.
	bool _resolve(const std::string &p_kind, const String &p_id, Variant &r_value, std::string &r_error) {
		const std::map<String, Variant> *table = nullptr;
		if (p_kind == "ExtResource") {
			table = &_external;
		} else if (p_kind == "SubResource") {
			table = &_sub_resources;
		} else {
			// Resource("res://…") loads directly.
			Ref<Resource> res = ResourceLoader::get_singleton()->load(resolve_external_path(p_id, _path));
			// Unlike a sub-resource that cannot be created, a direct load that fails is an error
			// for the value being read.
			if (res.is_null()) {
				r_error = "cannot load the resource " + scene_loader_to_utf8(p_id);
				return false;
			}
			r_value = res;
			return true;
		}
		auto it = table->find(p_id);
		if (it == table->end()) {
			r_error = p_kind + "(\"" + scene_loader_to_utf8(p_id) + "\") is not declared before its use";
			return false;
		}
		// The stored value may be null: a sub-resource whose class could not be created is still
		// declared, and its users get null.
		r_value = it->second;
		return true;
	}

public:
	SceneParser(const std::string &p_text, const String &p_path)
			: _reader(p_text), _path(p_path) {
		_reader.set_resolver([this](const std::string &p_kind, const String &p_id, Variant &r_value, std::string &r_error) {
			return _resolve(p_kind, p_id, r_value, r_error);
		});
	}

	// A single pass in which section says where the next assignments go. On failure r_scene may be
	// partly filled, so the caller has to discard it.
	bool parse(SceneData &r_scene, std::string &r_error) {
		r_scene.resource_path = _path;
		enum Section {
			// Assignments are an error here, both before the first tag and directly under
			// [gd_scene].
			SECTION_NONE,
			// Assignments are read and dropped, as after ext_resource, connection and editable
			// tags.
			SECTION_IGNORED,
			SECTION_SUB_RESOURCE,
			SECTION_NODE,
		};
		Section section = SECTION_NONE;
		// Borrowed pointer to the sub-resource being filled; r_scene.resources keeps it alive. It
		// is null when the object could not be created, and the section's assignments are then
		// skipped.
		Object *sub_resource = nullptr;
		bool seen_header = false;

		while (true) {
			VariantTextReader::EntryType type;
			TextTag tag;
			std::string key;
			Variant value;
			ParseError error;
			if (!_reader.next_entry(type, tag, key, value, error)) {
				r_error = _where(error.line) + error.message;
				return false;
			}
			if (type == VariantTextReader::ENTRY_END) {
				break;
			}

			if (type == VariantTextReader::ENTRY_ASSIGN) {
				if (section == SECTION_NONE) {
					r_error = _where(_reader.get_line()) + "property '" + key + "' outside a resource or node section";
					return false;
				}
				if (section == SECTION_SUB_RESOURCE && sub_resource) {
					sub_resource->set(StringName(String::utf8(key.c_str())), value);
				} else if (section == SECTION_NODE) {
					// SECTION_NODE is set only right after a node is pushed, so back() is the node
					// this assignment belongs to.
					SceneNodeData &node = r_scene.nodes.back();
					if (key == "transform") {
						node.has_transform = true;
					}
					node.properties.emplace_back(String::utf8(key.c_str()), value);
				}
				continue;
			}

			// The first tag has to be the header. A second [gd_scene] later on ends up in the
			// unknown section branch.
			if (!seen_header) {
				if (tag.name != "gd_scene") {
					r_error = _where(tag.line) + "a scene file starts with [gd_scene], not [" + tag.name + "]";
					return false;
				}
				// A header without a format attribute is accepted; a stated format has to be 3.
				if (tag.has("format") && int64_t(tag.get("format")) != 3) {
					r_error = _where(tag.line) + "unsupported scene format " + scene_loader_to_utf8(String(tag.get("format"))) + " (expected 3)";
					return false;
				}
				seen_header = true;
				section = SECTION_NONE;
				continue;
			}

			// Cleared at each new section, so later assignments cannot land on the previous
			// sub-resource.
			sub_resource = nullptr;
			if (tag.name == "ext_resource") {
				String path = tag.get("path", String());
				String id = String(tag.get("id", String()));
				if (path.is_empty() || id.is_empty()) {
					r_error = _where(tag.line) + "[ext_resource] needs a path and an id";
					return false;
				}
				// External resources are loaded during the parse, so one missing dependency fails
				// the whole scene before any node is made.
				path = resolve_external_path(path, _path);
				Ref<Resource> res = ResourceLoader::get_singleton()->load(path, tag.get("type", String()));
				if (res.is_null()) {
					r_error = _where(tag.line) + "[ext_resource] refers to a missing or unreadable resource at " + scene_loader_to_utf8(path);
					return false;
				}
				_external[id] = res;
				r_scene.resources.push_back(res);
				section = SECTION_IGNORED;
			} else if (tag.name == "sub_resource") {
				String class_name = tag.get("type", String());
				String id = String(tag.get("id", String()));
				if (class_name.is_empty() || id.is_empty()) {
					r_error = _where(tag.line) + "[sub_resource] needs a type and an id";
					return false;
				}
				Object *object = ClassDB::can_instantiate(class_name) ? ClassDB::instantiate(class_name) : nullptr;
				Resource *resource = Object::cast_to<Resource>(object);
				if (!resource) {
					// A class that can be created but is not a Resource, such as Node, leaves an
					// object that no Ref owns, so it is freed here.
					if (object) {
						memdelete(object);
					}
					// The scene still loads; whatever refers to this resource gets null.
					print_scene_error(_where(tag.line) + "cannot create a sub-resource of class " + scene_loader_to_utf8(class_name) + ".");
					// The null entry keeps the id declared. Without it, each later reference would
					// stop the parse as undeclared.
					_sub_resources[id] = Variant();
				} else {
					// This Ref takes the first reference; the copies in the table and in r_scene
					// keep the object alive after the block ends.
					Ref<Resource> ref(resource);
					resource->set_scene_unique_id(id);
					_sub_resources[id] = ref;
					r_scene.resources.push_back(ref);
					sub_resource = resource;
				}
				section = SECTION_SUB_RESOURCE;
			} else if (tag.name == "node") {
				SceneNodeData node;
				node.line = tag.line;
				node.name = tag.get("name", String());
				node.type = tag.get("type", String());
				node.has_parent = tag.has("parent");
				node.parent = tag.get("parent", String());
				node.groups = tag.get("groups", Array());
				if (tag.has("instance")) {
					// The Ref is null when the value is a resource of another type or null, and
					// the parse stops instead of falling back to a placeholder.
					node.instance = Ref<PackedScene>(tag.get("instance"));
					if (node.instance.is_null()) {
						r_error = _where(tag.line) + "node " + scene_loader_to_utf8(node.name) + " instances something that is not a scene";
						return false;
					}
				}
				if (node.name.is_empty()) {
					r_error = _where(tag.line) + "[node] without a name";
					return false;
				}
				// This check and the next one together make nodes[0] the only node without a
				// parent, which instantiate_scene relies on.
				if (r_scene.nodes.empty() && node.has_parent) {
					r_error = _where(tag.line) + "the first node is the scene's root and has no parent";
					return false;
				}
				if (!r_scene.nodes.empty() && !node.has_parent) {
					r_error = _where(tag.line) + "node " + scene_loader_to_utf8(node.name) + " has no parent; a scene has one root";
					return false;
				}
				// With both given, the instance wins: make_node looks at the type only when there
				// is no instance.
				if (node.type.is_empty() && node.instance.is_null()) {
					r_error = _where(tag.line) + "node " + scene_loader_to_utf8(node.name) + " has neither a type nor an instance";
					return false;
				}
				r_scene.nodes.push_back(node);
				section = SECTION_NODE;
			} else if (tag.name == "connection") {
				SceneConnectionData connection;
				connection.signal = tag.get("signal", String());
				connection.from = tag.get("from", String());
				connection.to = tag.get("to", String());
				connection.method = tag.get("method", String());
				connection.flags = tag.get("flags", 0);
				connection.binds = tag.get("binds", Array());
				// Empty from and to are allowed, as find_scene_node reads an empty path as the
				// root.
				if (connection.signal.is_empty() || connection.method.is_empty()) {
					r_error = _where(tag.line) + "[connection] needs a signal and a method";
					return false;
				}
				r_scene.connections.push_back(connection);
				section = SECTION_IGNORED;
			} else if (tag.name == "editable") {
				section = SECTION_IGNORED;
			} else {
				r_error = _where(tag.line) + "unknown section [" + tag.name + "]";
				return false;
			}
		}

		// Reached only when the text held no entries at all, since a leading assignment or another
		// first tag has already failed above.
		if (!seen_header) {
			r_error = _where(_reader.get_line()) + "not a scene file: [gd_scene] is missing";
			return false;
		}
		if (r_scene.nodes.empty()) {
			r_error = _where(_reader.get_line()) + "the scene has no nodes";
			return false;
		}
		return true;
	}
};

// Looks a path up relative to the root, first among the nodes made from this file. Returns null
// when neither the table nor the tree knows it.
Node *find_scene_node(const std::map<String, Node *> &p_paths, Node *p_root, const String &p_path) {
	if (p_path == "." || p_path.is_empty()) {
		return p_root;
	}
	auto it = p_paths.find(p_path);
	if (it != p_paths.end()) {
		return it->second;
	}
	// Nodes inside an instanced sub-scene are not in the table.
	return p_root->get_node_or_null(NodePath(p_path));
}

// Never returns null: when the instance or class fails, it prints the reason and falls back to a
// placeholder, so children and connections still find a node at this path. The caller owns the
// result.
Node *make_node(const SceneNodeData &p_data, const SceneData &p_scene) {
	if (p_data.instance.is_valid()) {
		// Runs the other scene's own instancer, so nested scenes are built recursively.
		Node *node = p_data.instance->instantiate();
		if (node) {
			return node;
		}
		print_scene_error(scene_loader_to_utf8(p_scene.resource_path) + ":" + std::to_string(p_data.line) + ": the scene instanced by node " + scene_loader_to_utf8(p_data.name) + " cannot be instantiated; using a placeholder.");
	} else {
		// Instantiation is attempted only for classes that ClassDB can create; an unknown or
		// abstract one goes straight to the placeholder.
		Object *object = ClassDB::can_instantiate(p_data.type) ? ClassDB::instantiate(p_data.type) : nullptr;
		Node *node = Object::cast_to<Node>(object);
		if (node) {
			return node;
		}
		if (object) {
			memdelete(object);
		}
		print_scene_error(scene_loader_to_utf8(p_scene.resource_path) + ":" + std::to_string(p_data.line) + ": cannot create node " + scene_loader_to_utf8(p_data.name) + " of class " + scene_loader_to_utf8(p_data.type) + "; using a " + (p_data.has_transform ? "Node3D" : "Node") + " placeholder.");
	}
	if (p_data.has_transform) {
		return memnew(Node3D);
	}
	return memnew(Node);
}

// Builds a fresh set of nodes on each call and returns the root, which the caller owns. The parser
// guarantees at least one node, so root is set before the connections are made.
Node *instantiate_scene(const SceneData &p_scene) {
	Node *root = nullptr;
	std::map<String, Node *> paths;
	for (const SceneNodeData &data : p_scene.nodes) {
		Node *parent = nullptr;
		// True from the second node on. When a parent is missing, the nodes below it fail the same
		// lookup and are left out too, each with its own message.
		if (root) {
			parent = find_scene_node(paths, root, data.parent);
			if (!parent) {
				print_scene_error(scene_loader_to_utf8(p_scene.resource_path) + ":" + std::to_string(data.line) + ": the parent " + scene_loader_to_utf8(data.parent) + " of node " + scene_loader_to_utf8(data.name) + " does not exist; the node is left out.");
				continue;
			}
		}
		Node *node = make_node(data, p_scene);
		node->set_name(data.name);
		for (const auto &property : data.properties) {
			// The prefix is 9 characters long, so metadata/speed becomes the meta entry speed.
			if (property.first.begins_with("metadata/")) {
				node->set_meta(StringName(property.first.substr(9)), property.second);
			} else {
				node->set(StringName(property.first), property.second);
			}
		}
		for (int64_t i = 0; i < data.groups.size(); i++) {
			// The true marks the membership as persistent, as it comes from the scene file.
			node->add_to_group(StringName(String(data.groups[i])), true);
		}
		if (!root) {
			root = node;
			root->set_scene_file_path(p_scene.resource_path);
			// The root gets no parent or owner and no table entry; find_scene_node handles its
			// path itself.
			continue;
		}
		parent->add_child(node);
		// An owner has to be an ancestor, so this comes after add_child. For an instanced scene
		// only its top node is given this owner here.
		node->set_owner(root);
		// Keys match how children write their parent: Arm under "." is stored as Arm, and Hand
		// under Arm as Arm/Hand. If two nodes share a path, emplace keeps the first.
		const String key = data.parent == "." ? data.name : data.parent + "/" + data.name;
		paths.emplace(key, node);
	}

	// Connections wait until all nodes exist, because either end may be declared late in the file.
	for (const SceneConnectionData &connection : p_scene.connections) {
		Node *from = find_scene_node(paths, root, connection.from);
		Node *to = find_scene_node(paths, root, connection.to);
		if (!from || !to) {
			print_scene_error(scene_loader_to_utf8(p_scene.resource_path) + ": the connection of signal " + scene_loader_to_utf8(connection.signal) + " names a node that does not exist.");
			continue;
		}
		Callable callable(to, StringName(connection.method));
		if (!connection.binds.is_empty()) {
			callable = callable.bindv(connection.binds);
		}
		// The persist flag is added whatever the file says; flags defaults to 0 when the attribute
		// is absent.
		from->connect(StringName(connection.signal), callable, uint32_t(connection.flags) | Object::CONNECT_PERSIST);
	}
	return root;
}

// Returns null on failure and fills r_error unless it is null. The result is shared so that a
// PackedScene's closure can keep it alive.
std::shared_ptr<SceneData> parse_scene_file(const std::string &p_absolute_path, const String &p_resource_path, std::string *r_error) {
	std::string text;
	if (!read_text_file(p_absolute_path, text)) {
		if (r_error) {
			*r_error = "cannot open the scene file " + p_absolute_path;
		}
		return nullptr;
	}
	auto scene = std::make_shared<SceneData>();
	SceneParser parser(text, p_resource_path);
	std::string error;
	if (!parser.parse(*scene, error)) {
		if (r_error) {
			*r_error = error;
		}
		return nullptr;
	}
	return scene;
}

// The loader callback has no way to pass an error text back, so the message is printed here and
// the caller just gets null.
Ref<Resource> load_scene_format(const String &p_path, const std::string &p_absolute_path) {
	std::string error;
	Ref<PackedScene> scene = load_scene_file(p_absolute_path, p_path, &error);
	if (scene.is_null()) {
		print_scene_error("Failed loading scene " + scene_loader_to_utf8(p_path) + ": " + error);
	}
	return scene;
}

Ref<Resource> load_model_format(const String &p_path, const std::string &p_absolute_path) {
	// Opened only to find out whether the file can be read; its contents are not used.
	std::ifstream file(p_absolute_path, std::ios::binary);
	if (!file) {
		return Ref<Resource>();
	}
	return make_model_placeholder_scene(p_path);
}

} // namespace

Node *instantiate_scene_file(const std::string &p_absolute_path, std::string *r_error) {
	std::shared_ptr<SceneData> scene = parse_scene_file(p_absolute_path, localize_path(p_absolute_path), r_error);
	if (!scene) {
		return nullptr;
	}
	// The parsed data is released on return. The nodes keep what they need through the values set
	// on them.
	return instantiate_scene(*scene);
}

Ref<PackedScene> load_scene_file(const std::string &p_absolute_path, const String &p_resource_path, std::string *r_error) {
	std::shared_ptr<const SceneData> scene = parse_scene_file(p_absolute_path, p_resource_path, r_error);
	if (!scene) {
		return Ref<PackedScene>();
	}
	Ref<PackedScene> packed;
	packed.instantiate();
	// The closure shares ownership of the parsed data, so it outlives this call and serves each
	// later instantiate. Instances get separate nodes but the same resource objects.
	packed->_set_instancer([scene]() { return instantiate_scene(*scene); });
	return packed;
}

Ref<PackedScene> make_model_placeholder_scene(const String &p_resource_path) {
	const String name = p_resource_path.get_file().get_basename();
	Ref<PackedScene> packed;
	packed.instantiate();
	// Captured by value, because the closure runs long after this call's arguments are gone.
	packed->_set_instancer([name, p_resource_path]() {
		Node3D *node = memnew(Node3D);
		node->set_name(name);
		node->set_scene_file_path(p_resource_path);
		return static_cast<Node *>(node);
	});
	return packed;
}

} // namespace standin

namespace godot {

void PackedScene::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, DEFVAL(GEN_EDIT_STATE_DISABLED));
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
	BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN_INHERITED);
}

void PackedScene::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const PackedScene *source = Object::cast_to<PackedScene>(&p_source);
	if (source) {
		// The copy shares the source's instancer and, through it, the same parsed data; nothing is
		// read again.
		_instancer = source->_instancer;
	}
}

// The edit state is accepted for the interface but has no effect. A PackedScene without an
// instancer prints an error and returns null.
Node *PackedScene::instantiate(GenEditState) const {
	ERR_FAIL_COND_V_MSG(!_instancer, nullptr, "This PackedScene holds no scene.");
	return _instancer();
}

} // namespace godot

namespace standin {

// Connects file extensions to the loaders above. Until this has run, the extensions are not routed
// to these functions.
void register_scene_formats() {
	add_builtin_resource_format("tscn", "PackedScene", &load_scene_format);
	add_builtin_resource_format("glb", "PackedScene", &load_model_format);
	add_builtin_resource_format("gltf", "PackedScene", &load_model_format);
}

} // namespace standin
