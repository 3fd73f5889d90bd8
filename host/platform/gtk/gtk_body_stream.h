// A GIO input stream over a BodyReader: the web view reads a large embedded file through it
// piece by piece, each piece decompressed as it is asked for.
#pragma once
#include <gio/gio.h>

#include <memory>

#include "platform/platform.h"

namespace tivra::host {

// A new stream (owned by the caller) that reads `reader` to its end; a failed read is an error
// of the stream.
GInputStream* body_stream_new(std::shared_ptr<BodyReader> reader);

}  // namespace tivra::host
