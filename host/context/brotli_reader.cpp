// The piecewise brotli reader.
#include "context/brotli_reader.h"

#include <cstdint>

namespace tivra::host {

// Decompresses one brotli stream on demand, at most one caller's buffer per read, and holds it to
// its declared plain size. The decoder state, the input position and the count of plain bytes
// still due carry over between reads. The compressed bytes are only pointed to, so they must
// outlive the reader.
BrotliReader::BrotliReader(std::string_view stream, size_t plain_size)
    : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)),
      next_in_(reinterpret_cast<const uint8_t*>(stream.data())),
      avail_in_(stream.size()),
      plain_left_(plain_size) {
  if (!state_) failed_ = true;
}

BrotliReader::~BrotliReader() {
  if (state_) BrotliDecoderDestroyInstance(state_);
}

long BrotliReader::fail() {
  failed_ = true;
  return -1;
}

long BrotliReader::read(char* out, size_t cap) {
  if (failed_) return -1;
  if (done_ || cap == 0) return 0;
  uint8_t* next_out = reinterpret_cast<uint8_t*>(out);
  size_t avail_out = cap;
  BrotliDecoderResult r = BrotliDecoderDecompressStream(state_, &avail_in_, &next_in_, &avail_out, &next_out, nullptr);
  size_t produced = cap - avail_out;
  if (r == BROTLI_DECODER_RESULT_ERROR || produced > plain_left_) return fail();
  plain_left_ -= produced;
  // the stored stream ended before its plain size, or holds bytes past its end
  if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return fail();
  if (r == BROTLI_DECODER_RESULT_SUCCESS) {
    if (plain_left_ != 0 || avail_in_ != 0) return fail();
    // This read still returns the last bytes; the next one returns 0.
    done_ = true;
  }
  return long(produced);
}

}  // namespace tivra::host
