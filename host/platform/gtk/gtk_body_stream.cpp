// The input stream over a BodyReader. It says it is always readable, so the web view's
// asynchronous reads run on the event loop one piece at a time, with no thread per piece.
#include "platform/gtk/gtk_body_stream.h"

namespace tivra::host {
namespace {

// Wraps a BodyReader in a GObject type that GIO can read as an input stream. body_stream_new makes
// the object and hands it the reader; the plain read and the non-blocking one both end in
// read_piece, and finalize lets the reader go. Because the type is pollable and says it is
// readable at all times, GIO can serve asynchronous reads from the loop.
struct BodyStream {
  GInputStream parent;
  // A pointer, since GObject hands out zeroed memory and runs no C++ constructor or destructor:
  // body_stream_new allocates it and finalize deletes it.
  std::shared_ptr<BodyReader>* reader;
};
struct BodyStreamClass {
  GInputStreamClass parent_class;
};

void body_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(BodyStream, body_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, body_stream_pollable_init))

gssize read_piece(BodyStream* s, void* buffer, gsize count, GError** error) {
  // Above 0 is the number of bytes put in buffer, 0 tells GIO the stream has ended, and a negative
  // count becomes a GError with -1.
  long n = (*s->reader)->read(static_cast<char*>(buffer), count);
  if (n < 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "damaged embedded file");
    return -1;
  }
  return n;
}

gssize body_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  return read_piece(reinterpret_cast<BodyStream*>(stream), buffer, count, error);
}

gboolean body_stream_is_readable(GPollableInputStream*) { return TRUE; }

GSource* body_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  // always readable: a source that is ready at once
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  // The pollable source holds its own reference to its child, so this one must be dropped or the
  // timer leaks.
  g_source_unref(ready);
  return source;
}

gssize body_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  return read_piece(reinterpret_cast<BodyStream*>(stream), buffer, count, error);
}

void body_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->is_readable = body_stream_is_readable;
  iface->create_source = body_stream_create_source;
  iface->read_nonblocking = body_stream_read_nonblocking;
}

void body_stream_finalize(GObject* object) {
  delete reinterpret_cast<BodyStream*>(object)->reader;
  G_OBJECT_CLASS(body_stream_parent_class)->finalize(object);
}

void body_stream_class_init(BodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = body_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = body_stream_read;
}

void body_stream_init(BodyStream* s) { s->reader = nullptr; }

}  // namespace

GInputStream* body_stream_new(std::shared_ptr<BodyReader> reader) {
  auto* s = static_cast<BodyStream*>(g_object_new(body_stream_get_type(), nullptr));
  s->reader = new std::shared_ptr<BodyReader>(std::move(reader));
  return G_INPUT_STREAM(s);
}

}  // namespace tivra::host
