/*
 * Implements the engine's Object base: identity, calls by name, properties, signals and metadata.
 * The constructor enters each object in a locked table under a fresh id and the destructor takes
 * it out, so a kept id tells whether its object still lives. Property access and callv go through
 * call_with, which finds the method in ClassDB and hands over to its MethodBind. Signal emission
 * uses the id table to drop connections to freed targets, then calls each handler directly or
 * queues it on MessageQueue for the next flush.
 */
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/message_queue.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace godot {

namespace {

// Live objects by id, looked up many times a frame (every node reference the game keeps): open
// addressing with linear probing from a Fibonacci hash of the id, erasing by moving the rest of the
// run back, so a lookup is a few loads. Id 0 marks an empty slot; no object has it.
class ObjectTable {
	struct Slot {
		uint64_t id = 0;
		Object *object = nullptr;
	};
	std::vector<Slot> _slots = std::vector<Slot>(size_t(1) << 12);
	int _bits = 12;
	size_t _count = 0;

	// Takes the top _bits bits of the product, so with 12 bits the shift is 52 and the result lies
	// in 0 to 4095. _bits must stay the base-2 logarithm of the slot count.
	size_t _home(uint64_t p_id) const { return size_t((p_id * 0x9E3779B97F4A7C15ull) >> (64 - _bits)); }
	size_t _mask() const { return _slots.size() - 1; }

	// Homes depend on _bits, so after doubling, each entry is placed again from its id rather than
	// copied to its old index. _count is unchanged, as the entries are the same.
	void _grow() {
		std::vector<Slot> old;
		old.swap(_slots);
		_bits++;
		_slots.assign(size_t(1) << _bits, Slot());
		for (const Slot &slot : old) {
			if (slot.id) {
				_place(slot);
			}
		}
	}

	// Needs at least one empty slot to end its loop, and does not look for an existing entry with
	// the same id; callers pass ids not yet in the table.
	void _place(const Slot &p_slot) {
		size_t i = _home(p_slot.id);
		while (_slots[i].id) {
			i = (i + 1) & _mask();
		}
		_slots[i] = p_slot;
	}

public:
	void insert(uint64_t p_id, Object *p_object) {
		// At most half full, so the runs stay short.
		if ((_count + 1) * 2 > _slots.size()) {
			// With 4096 slots, the 2049th entry triggers growth to 8192. The empty slots this
			// leaves also end the probing loops in find and erase.
			_grow();
		}
		_place(Slot{ p_id, p_object });
		_count++;
	}

	// An empty slot ends the search, because insertion would have used it before going further.
	// This holds only as long as erase leaves no gap inside a run.
	Object *find(uint64_t p_id) const {
		for (size_t i = _home(p_id); _slots[i].id; i = (i + 1) & _mask()) {
			if (_slots[i].id == p_id) {
				return _slots[i].object;
			}
		}
		return nullptr;
	}

	void erase(uint64_t p_id) {
		size_t hole = _home(p_id);
		while (_slots[hole].id != p_id) {
			if (!_slots[hole].id) {
				return;
			}
			hole = (hole + 1) & _mask();
		}
		// Each later entry of the run whose home is not between the hole and itself moves into the hole.
		for (size_t j = (hole + 1) & _mask(); _slots[j].id; j = (j + 1) & _mask()) {
			const size_t home = _home(_slots[j].id);
			// The second form handles a run that wraps past the table's end. With the hole at 5
			// and an entry at 7, home 6 stays but home 5 moves. With the hole at 4095 and an entry
			// at 1, home 0 stays but home 4094 moves.
			const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
			if (!stays) {
				_slots[hole] = _slots[j];
				// The moved entry leaves a new hole, which later entries of the run are then
				// tested against.
				hole = j;
			}
		}
		_slots[hole] = Slot();
		_count--;
	}
};

// Held for a few loads at a time and contended only when another thread makes objects, so spinning
// costs less than a mutex on the many lookups of a frame.
class SpinLock {
	std::atomic_flag _flag = ATOMIC_FLAG_INIT;

public:
	// The acquire here pairs with the release in unlock, so a thread sees the table changes of the
	// previous holder. The lock is not reentrant: code holding it must not create, destroy or look
	// up an Object.
	void lock() {
		if (_flag.test_and_set(std::memory_order_acquire)) {
			_wait();
		}
	}
	// Out of line, so that an uncontended lookup needs no stack frame.
	__attribute__((noinline)) void _wait() {
		do {
			std::this_thread::yield();
		} while (_flag.test_and_set(std::memory_order_acquire));
	}
	void unlock() { _flag.clear(std::memory_order_release); }
};

SpinLock object_db_lock;
// Inlined into every lookup: a call here cost as much as the lookup itself.
inline __attribute__((always_inline)) ObjectTable &object_db() {
	// Built on first use, so an Object constructed during static initialisation already finds a
	// table. Callers hold object_db_lock around each use of the returned reference.
	static ObjectTable db;
	return db;
}
// Ids only count upward and are not handed out again, so an old id does not resolve to a newer
// object at the same address. Starting above zero keeps 0 free as the empty mark.
std::atomic<uint64_t> next_instance_id{ 0x100000001ull };

String signal_text(const StringName &p_name) {
	return String(p_name);
}

// Bound to an object that no longer exists (custom callables without an object never are).
bool target_freed(const Callable &p_callable) {
	uint64_t id = p_callable.get_object_id();
	return id != 0 && ObjectDB::get_instance(id) == nullptr;
}

} // namespace

Object *ObjectDB::get_instance(uint64_t p_object_id) {
	if (p_object_id == 0) {
		return nullptr;
	}
	// The lock covers the lookup only; it does not keep the returned object alive afterwards.
	std::lock_guard<SpinLock> lock(object_db_lock);
	return object_db().find(p_object_id);
}

const StringName &Object::get_class_static() {
	static const StringName name("Object");
	return name;
}

const StringName &Object::get_parent_class_static() {
	static const StringName name;
	return name;
}

void Object::initialize_class() {
	static bool initialized = false;
	// Later calls return here, so the methods are bound once.
	if (initialized) {
		return;
	}
	_standin_note_bind_methods(get_class_static());
	_bind_methods();
	initialized = true;
}

Object::Object() {
	_instance_id = next_instance_id.fetch_add(1);
	std::lock_guard<SpinLock> lock(object_db_lock);
	// The object can be found by id from here on, before any derived constructor body has run.
	object_db().insert(_instance_id, this);
}

// Base destructors run last, so the id still resolves while derived destructors run.
Object::~Object() {
	std::lock_guard<SpinLock> lock(object_db_lock);
	object_db().erase(_instance_id);
}

void _standin_post_initialize(Object *p_object) {
	// Sent apart from the constructor, during which the object is still only an Object.
	p_object->notification(Object::NOTIFICATION_POSTINITIALIZE);
}

void _standin_pre_delete(Object *p_object) {
	if (p_object->_predeleted) {
		return;
	}
	// Set before notifying, so a handler that leads back here does not send the notification
	// twice.
	p_object->_predeleted = true;
	p_object->notification(Object::NOTIFICATION_PREDELETE, true);
}

String Object::get_class() const {
	return String(_get_class_namev());
}

bool Object::is_class(const String &p_class) const {
	StringName target(p_class);
	StringName c = _get_class_namev();
	// Walks from the object's own class up through its parents and stops at the empty name that
	// follows the root.
	while (c != StringName()) {
		if (c == target) {
			return true;
		}
		c = ClassDB::get_parent_class(c);
	}
	return false;
}

String Object::to_string() {
	return String("<") + get_class() + String("#") + itos(int64_t(_instance_id)) + String(">");
}

void Object::notification(int p_what, bool p_reversed) {
	_notificationv(p_what, p_reversed);
}

void Object::set(const StringName &p_property, const Variant &p_value) {
	StringName setter, getter;
	int index = -1;
	// An unknown property, or one without a setter, is ignored without an error.
	if (!ClassDB::get_property_accessors(_get_class_namev(), p_property, setter, getter, &index) || setter == StringName()) {
		return;
	}
	// Properties with an index share one accessor that takes the index as its first argument, so
	// index 2 becomes setter(2, value).
	if (index >= 0) {
		Variant index_value(index);
		const Variant *args[2] = { &index_value, &p_value };
		call_with(setter, args, 2);
		return;
	}
	const Variant *args[1] = { &p_value };
	call_with(setter, args, 1);
}

Variant Object::get(const StringName &p_property) const {
	StringName setter, getter;
	int index = -1;
	if (!ClassDB::get_property_accessors(_get_class_namev(), p_property, setter, getter, &index) || getter == StringName()) {
		return Variant();
	}
	if (index >= 0) {
		Variant index_value(index);
		const Variant *args[1] = { &index_value };
		return const_cast<Object *>(this)->call_with(getter, args, 1);
	}
	// call_with is not const, since it can run any bound method, hence the cast.
	return const_cast<Object *>(this)->call_with(getter, nullptr, 0);
}

bool Object::has_method(const StringName &p_method) const {
	return ClassDB::get_method(_get_class_namev(), p_method) != nullptr;
}

bool Object::has_signal(const StringName &p_signal) const {
	return ClassDB::has_signal(_get_class_namev(), p_signal);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	std::vector<const Variant *> ptrs;
	for (int64_t i = 0; i < p_args.size(); i++) {
		ptrs.push_back(&p_args[i]);
	}
	return call_with(p_method, ptrs.data(), int(ptrs.size()));
}

Variant Object::call_with(const StringName &p_method, const Variant **p_args, int p_argcount, bool *r_ok) {
	CallError error;
	Variant result = call_with(p_method, p_args, p_argcount, error);
	if (r_ok) {
		*r_ok = error.error == CallError::CALL_OK;
	}
	return result;
}

Variant Object::call_with(const StringName &p_method, const Variant **p_args, int p_argcount, CallError &r_error) {
	r_error = CallError();
	// The lookup uses the object's actual class, so a method bound on a derived class is found
	// through an Object pointer.
	MethodBind *bind = ClassDB::get_method(_get_class_namev(), p_method);
	if (!bind) {
		r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	return bind->call(this, p_args, p_argcount, r_error);
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	if (p_callable.is_null()) {
		ERR_PRINT("Cannot connect to a null callable.");
		return ERR_INVALID_PARAMETER;
	}
	if (!has_signal(p_signal)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("In Object of type '") + get_class() + "': Attempt to connect nonexistent signal '" + signal_text(p_signal) + "' to callable '" + String(p_callable.get_method()) + "'.");
		return ERR_INVALID_PARAMETER;
	}
	// Creates the list on the first connection. It comes after the has_signal check, so a
	// nonexistent signal leaves no entry behind.
	std::vector<Connection> &list = _connections[p_signal];
	for (Connection &c : list) {
		if (c.callable == p_callable) {
			// Connecting the same callable twice is an error unless this call asks for reference
			// counting, which raises the count instead of adding a second entry.
			if (p_flags & CONNECT_REFERENCE_COUNTED) {
				c.reference_count++;
				return OK;
			}
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Signal '") + signal_text(p_signal) + "' is already connected to given callable '" + String(p_callable.get_method()) + "' in that object.");
			return ERR_INVALID_PARAMETER;
		}
	}
	list.push_back(Connection{ p_callable, p_flags, 1 });
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	auto it = _connections.find(p_signal);
	if (it != _connections.end()) {
		std::vector<Connection> &list = it->second;
		for (size_t i = 0; i < list.size(); i++) {
			if (list[i].callable == p_callable) {
				// A reference-counted connection made twice has count 2: the first disconnect
				// lowers it to 1 and returns, the second reaches 0 and removes it.
				if ((list[i].flags & CONNECT_REFERENCE_COUNTED) && --list[i].reference_count > 0) {
					return;
				}
				list.erase(list.begin() + i);
				return;
			}
		}
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Attempt to disconnect a nonexistent connection from '") + to_string() + "'. Signal: '" + signal_text(p_signal) + "', callable: '" + String(p_callable.get_method()) + "'.");
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	auto it = _connections.find(p_signal);
	if (it == _connections.end()) {
		return false;
	}
	for (const Connection &c : it->second) {
		// A connection whose callable is no longer valid counts as absent, even while its entry is
		// still in the list.
		if (c.callable == p_callable && c.callable.is_valid()) {
			return true;
		}
	}
	return false;
}

TypedArray<Dictionary> Object::get_signal_connection_list(const StringName &p_signal) const {
	TypedArray<Dictionary> result;
	auto it = _connections.find(p_signal);
	if (it == _connections.end()) {
		return result;
	}
	for (const Connection &c : it->second) {
		if (!c.callable.is_valid()) {
			continue;
		}
		Dictionary d;
		d["signal"] = Signal(const_cast<Object *>(this), p_signal);
		d["callable"] = c.callable;
		d["flags"] = int64_t(c.flags);
		result.push_back(d);
	}
	return result;
}

Error Object::emit_signalv(const StringName &p_signal, const Variant **p_args, int p_argcount) {
	if (!has_signal(p_signal)) {
		return ERR_UNAVAILABLE;
	}
	auto it = _connections.find(p_signal);
	if (it != _connections.end()) {
		// The engine drops a connection when its target is freed, so such a signal may have none left.
		std::vector<Connection> &live = it->second;
		// Pruned before the emptiness test below, so a signal whose targets are all freed reports
		// ERR_UNAVAILABLE like one never connected.
		live.erase(std::remove_if(live.begin(), live.end(), [](const Connection &c) { return target_freed(c.callable); }), live.end());
	}
	if (it == _connections.end() || it->second.empty()) {
		return ERR_UNAVAILABLE;
	}
	// Handlers may connect or disconnect while we emit; work on a copy.
	std::vector<Connection> list = it->second;
	// A handler may free this object too, so the loop relies on locals and looks the emitter up by
	// id instead of touching members.
	uint64_t self_id = _instance_id;
	for (const Connection &c : list) {
		// An earlier handler may have freed this one's target.
		if (target_freed(c.callable)) {
			continue;
		}
		// Disconnected before the handler runs, so emitting the signal again from inside it does
		// not find a plain one-shot connection. For a deferred one this happens now, not at the
		// flush.
		if (c.flags & CONNECT_ONE_SHOT) {
			Object *self = ObjectDB::get_instance(self_id);
			if (self && self->is_connected(p_signal, c.callable)) {
				self->disconnect(p_signal, c.callable);
			}
		}
		if (c.flags & CONNECT_DEFERRED) {
			// The argument pointers belong to the caller and may be gone by the flush, so the
			// values are gathered into an array.
			Array args;
			for (int i = 0; i < p_argcount; i++) {
				args.push_back(*p_args[i]);
			}
			standin::MessageQueue::get().push(c.callable, args);
		} else {
			c.callable.call_with(p_args, p_argcount);
		}
	}
	return OK;
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	// Setting null removes the entry, the same as remove_meta.
	if (p_value.get_type() == Variant::NIL) {
		_meta.erase(p_name);
		return;
	}
	_meta[p_name] = p_value;
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	return _meta.get(p_name, p_default);
}

bool Object::has_meta(const StringName &p_name) const {
	return _meta.has(p_name);
}

void Object::remove_meta(const StringName &p_name) {
	_meta.erase(p_name);
}

// DEFVAL values fill trailing arguments that a call by name omits, so get_meta with just a name
// falls back to null.
void Object::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::get_instance_id);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::set);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::get);
	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, DEFVAL(false));
}

RefCounted::RefCounted() {
	_standin_is_ref_counted = true;
}

RefCounted::~RefCounted() {
	// The Object part outlives this destructor, and from here on it is no longer marked as
	// reference counted.
	_standin_is_ref_counted = false;
}

void RefCounted::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_reference_count"), &RefCounted::get_reference_count);
}

} // namespace godot
