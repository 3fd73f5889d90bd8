// The application context: the embedded-file table (perfect hash, brotli, script hashes),
// serving with its fallbacks and content types (large files through a piecewise reader), and
// the permission table's admission.
#include <gtest/gtest.h>

#include <sodium.h>

#include "context/app_context.h"
#include "context/brotli_reader.h"
#include "context/generator/table_builder.h"
#include "context/permissions.h"
#include "context/serve.h"

namespace tivra::host {
namespace {

std::vector<SourceFile> fixture() {
  // The font and the wasm file hold zero bytes, so both strings are given their length, 7 and 8.
  // Built from the bare literal they would stop at the first zero, which in the wasm file is the
  // very first byte.
  std::vector<SourceFile> f = {
      {"/index.html", "<!doctype html><title>티브라</title>"},
      {"/styles.css", "body{margin:0}"},
      {"/dict.json", "{}"},
      {"/data/drugs.json", "[1,2,3]"},
      {"/fonts/PretendardVariable.woff2", std::string("wOF2\0\1\2", 7)},
      {"/js/tivra.wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/js/boot.js", "import './app.js';"},
      {"/js/boot.js.map", "{\"version\":3}"},
      {"/js/app.mjs", "export const x = 1;"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/about.html", "<p>about</p>"},
      {"/empty.txt", ""},
  };
  for (int i = 0; i < 40; ++i) f.push_back({"/data/extra" + std::to_string(i) + ".json", std::to_string(i)});
  return f;
}

// Looks a key up and decompresses its bytes with the entry's own plain_size. A missing key gives
// "(none)", which no fixture file contains, so the caller sees a failed lookup as a mismatch
// instead of reading through a null entry.
std::string plain_of(const EmbeddedFiles& files, const std::string& key) {
  const EmbeddedEntry* e = files.files.find(key);
  if (!e) return "(none)";
  std::string out;
  EXPECT_TRUE(brotli_decompress(files.files.bytes(*e), e->plain_size, out));
  return out;
}

TEST(EmbeddedTable, EveryKeyFoundExactlyAndDecompressesToItsBytes) {
  auto src = fixture();
  BuiltTable t = build_table(src, 5);
  EmbeddedFiles files = t.view();
  EXPECT_EQ(files.files.entry_count, src.size());
  // Integer division rounded up: 52 keys give 56 / 5 = 11 pairs.
  EXPECT_EQ(files.files.disp_count, (src.size() + 4) / 5) << "one displacement pair per bucket of five";
  for (const auto& f : src) {
    EXPECT_EQ(plain_of(files, f.key), f.plain) << f.key;
    EXPECT_EQ(files.files.find(f.key)->plain_size, f.plain.size());
  }
  // A perfect hash sends an unknown key to some slot as well, so find has to compare the stored
  // key with the one asked for. A key in another case and one cut a letter short must both miss.
  EXPECT_EQ(files.files.find("/INDEX.HTML"), nullptr) << "keys are compared exactly";
  EXPECT_EQ(files.files.find("/js/boot.j"), nullptr);
  EXPECT_NE(files.files.find("/js/boot.js"), files.files.find("/js/boot.js.map"));
  // The pages table is apart from the files table and stays empty, though the fixture has HTML
  // files. A lookup in a table without entries must still give nullptr.
  EXPECT_EQ(files.pages.entry_count, 0u);
  EXPECT_EQ(files.pages.find("/index.html"), nullptr);
}

TEST(EmbeddedTable, ReproducibleWhateverTheInputOrder) {
  auto a = fixture(), b = fixture();
  std::reverse(b.begin(), b.end());
  BuiltTable ta = build_table(a, 5), tb = build_table(b, 5);
  EXPECT_GE(ta.hash_key, kEmbedHashKey) << "the fixed key, or the next that gives a perfect hash";
  EXPECT_EQ(ta.hash_key, tb.hash_key);
  EXPECT_EQ(ta.blob, tb.blob);
  EXPECT_EQ(ta.keys, tb.keys);
  ASSERT_EQ(ta.disps.size(), tb.disps.size());
  for (size_t i = 0; i < ta.disps.size(); ++i) EXPECT_EQ(ta.disps[i].d1, tb.disps[i].d1);
}

TEST(EmbeddedTable, ScriptHashesForModulesOnly) {
  auto src = fixture();
  BuiltTable t = build_table(src, 5);
  ASSERT_EQ(t.view().hash_count, 2u) << "boot.js and app.mjs; no source map, data or page";
  std::set<std::string> texts;
  for (size_t i = 0; i < t.view().hash_count; ++i) {
    EXPECT_EQ(t.view().hashes[i].kind, 0);
    texts.insert(t.view().hashes[i].text);
  }
  for (const char* module : {"import './app.js';", "export const x = 1;"}) {
    // The digest is worked out here with libsodium, apart from the table builder. The wanted text
    // is 8 characters of prefix with its opening quote, 44 of padded base64 for 32 bytes, and a
    // closing quote: 8 + 44 + 1 = 53. A Content-Security-Policy source is written with those
    // quotes.
    unsigned char d[32];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(module), strlen(module));
    char b64[64];
    sodium_bin2base64(b64, sizeof b64, d, 32, sodium_base64_VARIANT_ORIGINAL);
    std::string want = std::string("'sha256-") + b64 + "'";
    EXPECT_EQ(want.size(), 53u);
    EXPECT_EQ(texts.count(want), 1u) << module;
  }
  // a known digest: SHA-256 of the empty text
  EXPECT_EQ(script_hash_text(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

// Without entries the fallback from "/" to /index.html misses too, so the answer is 404.
TEST(EmbeddedTable, EmptyFolderGivesAnEmptyTable) {
  BuiltTable t = build_table({});
  EXPECT_EQ(t.view().files.find("/index.html"), nullptr);
  EXPECT_EQ(serve_embedded(t.view(), "/").status, 404);
}

TEST(Serving, PathFallbacksAndDataMisses) {
  BuiltTable t = build_table(fixture(), 5);
  EmbeddedFiles files = t.view();
  // The query and fragment are cut off and percent escapes decoded before the lookup, so
  // /js/boot%2Ejs finds /js/boot.js. A path without an exact match may gain .html or /index.html,
  // and otherwise ends at the start page, as /STYLES.CSS does because case counts. Paths under
  // /data/ get no such fallback: a caller asking for missing data must see a 404, not an HTML page
  // with status 200.
  struct Case {
    const char* request;
    const char* key;  // nullptr: 404
  } cases[] = {
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html?v=2#top", "/index.html"},
      {"/about", "/about.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/no/such/page", "/index.html"},
      {"/STYLES.CSS", "/index.html"},
      {"/data/drugs.json", "/data/drugs.json"},
      {"/data/drugs.json?x=1", "/data/drugs.json"},
      {"/data/missing.json", nullptr},
      {"/data/", nullptr},
      {"/js/boot.js.map", "/js/boot.js.map"},
      {"/js/boot%2Ejs", "/js/boot.js"},
  };
  for (const auto& c : cases) {
    const EmbeddedEntry* e = resolve_request(files.files, c.request);
    if (!c.key) {
      EXPECT_EQ(e, nullptr) << c.request;
      EXPECT_EQ(serve_embedded(files, c.request).status, 404) << c.request;
    } else {
      ASSERT_NE(e, nullptr) << c.request;
      EXPECT_STREQ(e->key, c.key) << c.request;
    }
  }
}

TEST(Serving, ContentTypesAndBodies) {
  BuiltTable t = build_table(fixture(), 5);
  EmbeddedFiles files = t.view();
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},          {"/styles.css", "text/css"},
      {"/js/boot.js", "text/javascript"},    {"/js/app.mjs", "text/javascript"},
      {"/js/tivra.wasm", "application/wasm"}, {"/data/drugs.json", "application/json"},
      {"/js/boot.js.map", "application/json"}, {"/fonts/PretendardVariable.woff2", "font/woff2"},
      {"/empty.txt", "text/plain"},
  };
  for (const auto& c : cases) {
    ServedFile f = serve_embedded(files, c.path);
    EXPECT_EQ(f.status, 200) << c.path;
    EXPECT_EQ(f.content_type, c.type) << c.path;
  }
  EXPECT_EQ(serve_embedded(files, "/js/tivra.wasm").body, std::string("\0asm\1\0\0\0", 8));
  EXPECT_EQ(serve_embedded(files, "/empty.txt").body, "");
  EXPECT_EQ(content_type_for("/x.bin"), "application/octet-stream");
}

TEST(Serving, DamagedStreamAnswers500) {
  // The table holds one file, so the first and last bytes of the blob belong to its stream. They
  // are changed before the view is taken, and serving must then answer with an error instead of a
  // 200 with wrong or missing bytes.
  BuiltTable t = build_table({{"/index.html", "hello hello hello"}}, 5);
  t.blob[0] = char(t.blob[0] ^ 0x55);
  t.blob.back() = char(t.blob.back() ^ 0x55);
  EmbeddedFiles files = t.view();
  EXPECT_EQ(serve_embedded(files, "/index.html").status, 500);
}

// Everything a reader gives, read in pieces of `piece` bytes; "(failed)" when a read fails.
std::string read_all(BodyReader& r, size_t piece) {
  std::string out, buf(piece, '\0');
  for (;;) {
    // read gives the number of bytes written, 0 at the end and a negative value on failure. It may
    // give fewer than asked for, so n bytes are appended and not the whole buffer. On failure the
    // earlier bytes are dropped, so a stream that breaks late can't pass for a shorter good one.
    long n = r.read(buf.data(), buf.size());
    if (n < 0) return "(failed)";
    if (n == 0) return out;
    out.append(buf.data(), size_t(n));
  }
}

// A plain text of n bytes that does not repeat in short runs.
std::string large_text(size_t n) {
  std::string s;
  s.reserve(n);
  // The seed is fixed and unsigned arithmetic wraps at 32 bits, so each call gives the same
  // sequence, and a shorter text is a prefix of a longer one.
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "{\"id\":" + std::to_string(x % 100000) + ",\"name\":\"약물 " + std::to_string(x >> 20) + "\"},";
  }
  s.resize(n);
  return s;
}

TEST(Serving, LargeFilesComeThroughAReaderInPieces) {
  const std::string big = large_text(kStreamedFileBytes * 3 + 17);
  const std::string edge = large_text(kStreamedFileBytes);
  const std::string over = large_text(kStreamedFileBytes + 1);
  BuiltTable t = build_table({{"/data/labels.json", big}, {"/data/edge.json", edge}, {"/data/over.json", over}}, 5);
  EmbeddedFiles files = t.view();

  ServedFile f = serve_embedded(files, "/data/labels.json");
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.content_type, "application/json");
  EXPECT_EQ(f.size, big.size());
  EXPECT_TRUE(f.body.empty()) << "no whole copy of a large file";
  ASSERT_TRUE(f.reader);
  EXPECT_EQ(read_all(*f.reader, 8192), big);
  char c;
  EXPECT_EQ(f.reader->read(&c, 1), 0) << "the end stays the end";
  // A reader runs through once, so each piece size gets a new one. The temporary ServedFile that
  // holds it lives until the comparison is done. One-byte pieces make the reader stop and resume
  // at every byte of the text.
  for (size_t piece : {size_t(1000), size_t(1), size_t(1) << 20})
    EXPECT_EQ(read_all(*serve_embedded(files, "/data/labels.json").reader, piece), big) << piece;

  ServedFile at = serve_embedded(files, "/data/edge.json");
  EXPECT_FALSE(at.reader) << "a file of exactly the limit is served whole";
  EXPECT_EQ(at.body, edge);
  EXPECT_EQ(at.size, edge.size());
  ServedFile past = serve_embedded(files, "/data/over.json");
  ASSERT_TRUE(past.reader);
  EXPECT_EQ(read_all(*past.reader, 8192), over);
}

TEST(Serving, AReaderFailsOnAStreamThatDoesNotGiveItsSize) {
  const std::string big = large_text(kStreamedFileBytes * 2);
  const std::string stream = brotli_compress(big, 5);
  // Each row breaks the agreement between stream and plain_size in one way. ServedFile states the
  // size beside the reader, so one byte too many is as much a failure as one too few.
  struct Case {
    const char* what;
    std::string stream;
    size_t plain_size;
  } cases[] = {
      {"cut short", stream.substr(0, stream.size() / 2), big.size()},
      {"plain size larger than the stream gives", stream, big.size() + 1},
      {"plain size smaller than the stream gives", stream, big.size() - 1},
      {"bytes past the stream's end", stream + "xx", big.size()},
      {"not brotli", std::string(4096, '\xff'), big.size()},
  };
  for (const auto& c : cases) {
    // The reader may give good bytes before it meets the fault, as with the stream cut in half;
    // read_all reports the failure whenever it comes.
    BrotliReader r(c.stream, c.plain_size);
    EXPECT_EQ(read_all(r, 8192), "(failed)") << c.what;
    char buf[16];
    EXPECT_EQ(r.read(buf, sizeof buf), -1) << c.what << ": a failed reader stays failed";
  }
  BrotliReader whole(stream, big.size());
  EXPECT_EQ(read_all(whole, 8192), big);
  BrotliReader empty(brotli_compress("", 5), 0);
  EXPECT_EQ(read_all(empty, 8192), "");
}

TEST(Permissions, GrantedTableShape) {
  const auto& t = granted_commands();
  EXPECT_EQ(t.size(), 128u);
  size_t grants = 0;
  for (const auto& g : t) grants += g.grants.size();
  EXPECT_EQ(grants, 129u) << "is_always_on_top is granted twice";
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](auto& a, auto& b) { return a.key < b.key; }));
}

TEST(Permissions, Admission) {
  // A command passes when its key is in the table, the window label fits and the caller is local;
  // the first three rows change the label and the origin one at a time. A key without a grant,
  // such as plugin:window|close, is refused, and so is one that differs in case.
  struct Case {
    const char* key;
    const char* label;
    bool local;
    bool admitted;
  } cases[] = {
      {"plugin:window|hide", "main", true, true},
      {"plugin:window|hide", "other", true, false},
      {"plugin:window|hide", "main", false, false},
      {"plugin:window|close", "main", true, false},
      {"plugin:window|set_always_on_top", "main", true, true},
      {"plugin:window|is_always_on_top", "main", true, true},
      {"plugin:window|start_dragging", "main", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:clipboard-manager|read_text", "main", true, false},
      {"plugin:window-state|save_window_state", "main", true, false},
      {"plugin:global-shortcut|register", "main", true, true},
      {"plugin:global-shortcut|unregister_all", "main", true, false},
      {"plugin:Window|hide", "main", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(admit(c.key, c.label, c.local), c.admitted) << c.key << " " << c.label;
}

// The pattern has to cover the whole label: main doesn't fit main2, while the star in ma* takes
// the rest, in2. A question mark stands for one character.
TEST(Permissions, Glob) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("ma*", "main2"));
  EXPECT_TRUE(glob_match("m?in", "main"));
  EXPECT_FALSE(glob_match("", "main"));
}

TEST(AppContextTest, IdentityUpdateSettingsAndBridge) {
  BuiltTable t = build_table({{"/index.html", "x"}}, 5);
  auto ctx = build_application_context(t.view());
  EXPECT_EQ(ctx->product_name, "Tivra");
  EXPECT_EQ(ctx->version, "0.6.5");
  EXPECT_EQ(ctx->semver.minor, 6u);
  EXPECT_EQ(ctx->identifier, "kr.omsel.desktop");
  ASSERT_EQ(ctx->updater.endpoints.size(), 1u);
  EXPECT_EQ(ctx->updater.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_NE(ctx->updater.endpoints[0].find("/download/latest.json"), std::string::npos);
  EXPECT_EQ(ctx->updater.install_mode, "passive");
  ASSERT_EQ(ctx->injected_scripts.size(), 1u);
  EXPECT_NE(ctx->injected_scripts[0].find("@@BRIDGE_TOKEN@@"), std::string::npos);
  EXPECT_NE(ctx->injected_scripts[0].find("@@WINDOW_LABEL@@"), std::string::npos);
  EXPECT_NE(ctx->files.files.find("/index.html"), nullptr);
  EXPECT_FALSE(parse_semver("0.6").has_value());
  EXPECT_FALSE(parse_semver("0.6.5x").has_value());
}

TEST(AppContextTest, IconAlphaFollowsTheMaskWhenAllClear) {
  // two pixels, BGRA, every alpha 0; mask: first opaque (0), second transparent
  std::vector<uint8_t> bgra = {1, 2, 3, 0, 4, 5, 6, 0};
  // The mask has four bytes per pixel, and the fourth is 0 in both, so the colour bytes decide: 0
  // becomes alpha 255 and 255 becomes alpha 0. Blue and red change places, turning 1, 2, 3 into 3,
  // 2, 1.
  std::vector<uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0};
  RgbaImage img = icon_to_rgba(bgra, mask, 2, 1);
  EXPECT_EQ(img.rgba, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 0}));
  // with any alpha set, the mask is not looked at
  bgra[3] = 7;
  // A single alpha of 7 makes the whole image keep its own values: the first pixel stays at 7
  // instead of 255, and the second keeps its 0.
  img = icon_to_rgba(bgra, mask, 2, 1);
  EXPECT_EQ(img.rgba, (std::vector<uint8_t>{3, 2, 1, 7, 6, 5, 4, 0}));
}

}  // namespace
}  // namespace tivra::host
