#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/tls_options.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The stand-in keeps HTTPClient for its enums, which HTTPRequest's API uses; the requests themselves are
// made by HTTPRequest.
class HTTPClient : public RefCounted {
	GDCLASS(HTTPClient, RefCounted)

public:
	enum Method {
		METHOD_GET,
		METHOD_HEAD,
		METHOD_POST,
		METHOD_PUT,
		METHOD_DELETE,
		METHOD_OPTIONS,
		METHOD_TRACE,
		METHOD_CONNECT,
		METHOD_PATCH,
		METHOD_MAX,
	};
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_RESOLVING,
		STATUS_CANT_RESOLVE,
		STATUS_CONNECTING,
		STATUS_CANT_CONNECT,
		STATUS_CONNECTED,
		STATUS_REQUESTING,
		STATUS_BODY,
		STATUS_CONNECTION_ERROR,
		STATUS_TLS_HANDSHAKE_ERROR,
	};

protected:
	static void _bind_methods();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::HTTPClient::Method);
VARIANT_ENUM_CAST(godot::HTTPClient::Status);
