/*
 * Allocation helpers that add two hooks around new and delete: for types derived from Object,
 * memnew makes a post-initialise call after construction and memdelete a pre-delete call before
 * destruction.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <new>
#include <type_traits>

namespace godot {

class Object;

void _standin_post_initialize(Object *p_object);
void _standin_pre_delete(Object *p_object);

template <class T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	if constexpr (std::is_base_of_v<Object, T>) {
		_standin_post_initialize(p_obj);
	}
	return p_obj;
}

template <class T>
void memdelete(T *p_class) {
	// A null pointer returns here, before the hook can receive it.
	if (!p_class) {
		return;
	}
	if constexpr (std::is_base_of_v<Object, T>) {
		_standin_pre_delete(p_class);
	}
	delete p_class;
}

} // namespace godot

#define memnew(m_class) ::godot::_post_initialize(new m_class)
#define memalloc(m_size) ::operator new(m_size)
#define memfree(m_ptr) ::operator delete(m_ptr)
#define memnew_arr(m_class, m_count) new m_class[m_count]
#define memdelete_arr(m_ptr) delete[] m_ptr
