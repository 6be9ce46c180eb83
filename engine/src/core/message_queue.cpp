#include "core/message_queue.hpp"

namespace standin {

MessageQueue &MessageQueue::get() {
	static MessageQueue queue;
	return queue;
}

void MessageQueue::push(const godot::Callable &p_callable, const godot::Array &p_args) {
	_messages.push_back(Message{ p_callable, p_args });
}

void MessageQueue::flush() {
	if (_flushing) {
		return;
	}
	_flushing = true;
	while (!_messages.empty()) {
		Message message = _messages.front();
		_messages.pop_front();
		// A call whose target was freed meanwhile is dropped without a word.
		if (message.callable.get_object_id() != 0 && message.callable.get_object() == nullptr) {
			continue;
		}
		message.callable.callv(message.args);
	}
	_flushing = false;
}

} // namespace standin
