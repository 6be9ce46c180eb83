#include "props/bookshelf.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int Bookshelf::get_book_count() const {
	return BOOK_COUNT;
}

int Bookshelf::get_read_count() const {
	return read_count;
}

int Bookshelf::get_last_index() const {
	return last_index;
}

void Bookshelf::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_book_count"), &Bookshelf::get_book_count);
	ClassDB::bind_method(D_METHOD("get_read_count"), &Bookshelf::get_read_count);
	ClassDB::bind_method(D_METHOD("get_last_index"), &Bookshelf::get_last_index);
}

} // namespace godot
