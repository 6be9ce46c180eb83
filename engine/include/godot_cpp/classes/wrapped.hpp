/*
 * Supplies what a class needs to join the object system: the GDCLASS macro and a compile-time scan
 * for overridden engine callbacks. GDCLASS gives a class its name, its link to the parent,
 * one-time method binding and notification dispatch along the inheritance chain. ClassDB drives
 * both parts when a class is registered, calling initialize_class first and _register_virtuals
 * after it. The scan compares the class with its direct parent and passes each override it finds
 * to _standin_add_virtual_override.
 */
#pragma once

#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/godot.hpp>

#include <type_traits>

namespace godot {

class ClassDB;
class Object;

// Engine virtuals a class may override; GDCLASS reports the ones a class overrides itself. An override
// declared protected or private does not compile, as with the binding layer, instead of never being called.
void _standin_add_virtual_override(const StringName &p_class, const char *p_virtual);
// Called by initialize_class just before a class's own _bind_methods runs, and not for a class
// that merely inherits its parent's.
void _standin_note_bind_methods(const StringName &p_class);

// Makes a trait and a check for one callback. The trait is true if &T::m_name can be formed. The
// check then relies on the type of that pointer naming the class that declares the member: if
// Player derives from Node and has its own _ready, the types are void (Player::*)() and void
// (Node::*)(), which differ, so it is reported. If Player only inherits _ready, both are void
// (Node::*)() and nothing happens. A callback that the parent lacks is skipped. The comparison
// covers the whole type, so a member with the same name but another signature also counts as
// different.
#define STANDIN_VIRTUAL_DETECTOR(m_name)                                                   \
	template <class T, class = void>                                                       \
	struct _standin_has##m_name : std::false_type {};                                      \
	template <class T>                                                                     \
	struct _standin_has##m_name<T, std::void_t<decltype(&T::m_name)>> : std::true_type {}; \
	template <class T, class B>                                                            \
	void _standin_check##m_name(const StringName &p_class) {                               \
		if constexpr (_standin_has##m_name<B>::value) {                                    \
			if constexpr (!std::is_same_v<decltype(&T::m_name), decltype(&B::m_name)>) {   \
				_standin_add_virtual_override(p_class, #m_name);                           \
			}                                                                              \
		}                                                                                  \
	}

// The leading underscore of the name completes the pasted identifiers, here _standin_has_process
// and _standin_check_process. A new callback needs a line here and a call in
// _standin_register_virtuals; with the line alone it compiles but is never reported.
STANDIN_VIRTUAL_DETECTOR(_process)
STANDIN_VIRTUAL_DETECTOR(_physics_process)
STANDIN_VIRTUAL_DETECTOR(_input)
STANDIN_VIRTUAL_DETECTOR(_unhandled_input)
STANDIN_VIRTUAL_DETECTOR(_unhandled_key_input)
STANDIN_VIRTUAL_DETECTOR(_ready)
STANDIN_VIRTUAL_DETECTOR(_enter_tree)
STANDIN_VIRTUAL_DETECTOR(_exit_tree)

template <class T, class B>
void _standin_register_virtuals(const StringName &p_class) {
	// B is the direct parent, so each class reports only what it declares itself. If Player
	// overrides _process and Boss derives from Player without doing so, the report names Player
	// and not Boss.
	_standin_check_process<T, B>(p_class);
	_standin_check_physics_process<T, B>(p_class);
	_standin_check_input<T, B>(p_class);
	_standin_check_unhandled_input<T, B>(p_class);
	_standin_check_unhandled_key_input<T, B>(p_class);
	_standin_check_ready<T, B>(p_class);
	_standin_check_enter_tree<T, B>(p_class);
	_standin_check_exit_tree<T, B>(p_class);
}

} // namespace godot

// Expects a _bind_methods and a _notification to be reachable in the class or a parent. A class
// without its own inherits the parent's, so the pointers compare equal and the call is skipped;
// otherwise the parent's function would run twice. initialize_class binds the parent first, and
// its static flag makes later calls return at once. Notifications go from base to derived, or from
// derived to base when p_reversed is true: Control before TextureRect, or TextureRect before
// Control. The macro ends in a private section, so members that follow are private until another
// access specifier.
#define GDCLASS(m_class, m_inherits)                                                  \
private:                                                                              \
	void operator=(const m_class &) = delete;                                         \
	friend class ::godot::ClassDB;                                                    \
                                                                                      \
public:                                                                               \
	typedef m_class self_type;                                                        \
	typedef m_inherits parent_type;                                                   \
	static const ::godot::StringName &get_class_static() {                            \
		static const ::godot::StringName string_name(#m_class);                       \
		return string_name;                                                           \
	}                                                                                 \
	static const ::godot::StringName &get_parent_class_static() {                     \
		return m_inherits::get_class_static();                                        \
	}                                                                                 \
	static void initialize_class() {                                                  \
		static bool initialized = false;                                              \
		if (initialized) {                                                            \
			return;                                                                   \
		}                                                                             \
		m_inherits::initialize_class();                                               \
		if (m_class::_get_bind_methods() != m_inherits::_get_bind_methods()) {        \
			::godot::_standin_note_bind_methods(m_class::get_class_static());         \
			_bind_methods();                                                          \
		}                                                                             \
		initialized = true;                                                           \
	}                                                                                 \
	STANDIN_INTERNAL()                                                                \
	const ::godot::StringName &_get_class_namev() const override {                    \
		return m_class::get_class_static();                                           \
	}                                                                                 \
	static void _register_virtuals() {                                                \
		::godot::_standin_register_virtuals<m_class, m_inherits>(get_class_static()); \
	}                                                                                 \
                                                                                      \
protected:                                                                            \
	static void (*_get_bind_methods())() {                                            \
		return &m_class::_bind_methods;                                               \
	}                                                                                 \
	static void (::godot::Object::*_get_notification())(int) {                        \
		return (void(::godot::Object::*)(int)) & m_class::_notification;              \
	}                                                                                 \
	bool _standin_inherits(const ::godot::StringName &p_class) const override {       \
		if (p_class == m_class::get_class_static()) {                                 \
			return true;                                                              \
		}                                                                             \
		return m_inherits::_standin_inherits(p_class);                                \
	}                                                                                 \
	void _notificationv(int p_what, bool p_reversed) override {                       \
		if (!p_reversed) {                                                            \
			m_inherits::_notificationv(p_what, p_reversed);                           \
		}                                                                             \
		if (m_class::_get_notification() != m_inherits::_get_notification()) {        \
			_notification(p_what);                                                    \
		}                                                                             \
		if (p_reversed) {                                                             \
			m_inherits::_notificationv(p_what, p_reversed);                           \
		}                                                                             \
	}                                                                                 \
                                                                                      \
private:
