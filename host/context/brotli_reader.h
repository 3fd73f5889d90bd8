// One embedded brotli stream decompressed piece by piece as it is read, straight from the
// program's read-only table: a large file is never held whole, plain or compressed, in a copy.
#pragma once
#include <brotli/decode.h>

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace tivra::host {

class BrotliReader : public BodyReader {
 public:
  BrotliReader(std::string_view stream, size_t plain_size);
  ~BrotliReader() override;
  BrotliReader(const BrotliReader&) = delete;
  BrotliReader& operator=(const BrotliReader&) = delete;
  // Up to cap plain bytes into out: how many, 0 at the end, -1 when the stream is damaged or
  // does not give exactly its plain size (and for every read after that).
  long read(char* out, size_t cap) override;

 private:
  long fail();
  BrotliDecoderState* state_;
  const uint8_t* next_in_;
  size_t avail_in_;
  size_t plain_left_;
  bool failed_ = false;
  bool done_ = false;
};

}  // namespace tivra::host
