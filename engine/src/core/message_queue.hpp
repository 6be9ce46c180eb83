#pragma once

#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <deque>

namespace standin {

// Deferred calls, run in queue order at the next flush; calls queued during a flush run in that flush.
class MessageQueue {
	struct Message {
		godot::Callable callable;
		godot::Array args;
	};
	std::deque<Message> _messages;
	bool _flushing = false;

public:
	static MessageQueue &get();
	void push(const godot::Callable &p_callable, const godot::Array &p_args);
	void flush();
	void clear() { _messages.clear(); }
	bool is_empty() const { return _messages.empty(); }
};

} // namespace standin
