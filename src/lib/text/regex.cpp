/*
 * Gives JavaScript's regular expression behaviour on top of PCRE2's 16-bit library. A pattern is
 * converted to UTF-16, its white space escapes are rewritten, and it is compiled once into a Code
 * object. Test, matchAll and replace all go through exec, which copies the matched groups out of
 * PCRE2's buffers, while split runs its own anchored matches. Offsets and lengths count UTF-16
 * units, as in JavaScript, and the UTF-8 overloads convert on the way in and out.
 */
#include "lib/text/regex.h"

#include <cstdio>
#include <cstdlib>

#include <pcre2.h>

#include "lib/text/utf16.h"

namespace tivra {

// Owns the compiled pattern, which is freed together with this object; the regex holds it through
// a shared pointer.
struct JsRegex::Code {
  pcre2_code* code = nullptr;
  uint32_t groups = 0;
  std::vector<std::pair<std::string, int>> names;
  ~Code() { pcre2_code_free(code); }
};

namespace {
PCRE2_SPTR16 sp(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

// JavaScript's \s is wider than PCRE2's without UCP (which would also widen \d and \w): spell it out.
constexpr char16_t kJsSpaces[] = u"\\t\\n\\u000b\\f\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff";

// \s and \S as JavaScript means them (\S inside a character class is left to PCRE2).
std::u16string jsSpaces(const std::u16string& p) {
  std::u16string out;
  bool inClass = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t c = p[i];
    if (c == u'\\' && i + 1 < p.size()) {
      // The escape is consumed as a pair, so "\[" does not open a class and the "s" in "\\s" is
      // not taken for white space.
      char16_t e = p[++i];
      // Inside a class the bare list joins the other members, as in "[\s,]"; outside it needs
      // brackets of its own.
      if (e == u's') out += inClass ? std::u16string(kJsSpaces) : u"[" + std::u16string(kJsSpaces) + u"]";
      else if (e == u'S' && !inClass) out += u"[^" + std::u16string(kJsSpaces) + u"]";
      else out += {c, e};
      continue;
    }
    if (!inClass && c == u'[') {
      inClass = true;
      out += c;
      if (i + 1 < p.size() && p[i + 1] == u'^') out += p[++i];
      // In JavaScript "[]" and "[^]" are complete classes, so the "]" closes them here instead of
      // counting as a member.
      if (i + 1 < p.size() && p[i + 1] == u']') out += p[++i], inClass = false;  // [] and [^]
      continue;
    }
    if (inClass && c == u']') inClass = false;
    out += c;
  }
  return out;
}

struct MatchData {
  pcre2_match_data* md;
  explicit MatchData(const pcre2_code* c) : md(pcre2_match_data_create_from_pattern(c, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(md); }
};
}  // namespace

std::string RegexMatch::u8(size_t i) const {
  // A group that took no part in the match and an index beyond the last group both read as empty
  // text.
  if (i >= groups.size() || !groups[i]) return {};
  return toU8(*groups[i]);
}

std::optional<std::u16string> RegexMatch::named(std::string_view name) const {
  for (auto& [n, idx] : names)
    if (n == name && static_cast<size_t>(idx) < groups.size()) return groups[idx];
  return std::nullopt;
}

std::optional<JsRegex> JsRegex::compile(std::string_view pattern, std::string_view flags, std::string* error) {
  uint32_t opts = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                  PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY;
  JsRegex r;
  for (char f : flags) {
    switch (f) {
      case 'g': r.global_ = true; break;
      case 'i': opts |= PCRE2_CASELESS; break;
      case 'm': opts |= PCRE2_MULTILINE; opts &= ~PCRE2_DOLLAR_ENDONLY; break;
      case 's': opts |= PCRE2_DOTALL; break;
      case 'u': r.unicode_ = true; break;
      case 'y': r.sticky_ = true; break;
      default:
        if (error) *error = std::string("invalid flag ") + f;
        return std::nullopt;
    }
  }
  std::u16string p = jsSpaces(toU16(pattern));
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  uint32_t extra = 0;
  if (r.unicode_) extra |= PCRE2_EXTRA_ALT_BSUX;
  pcre2_set_compile_extra_options(ctx, extra);
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* code = pcre2_compile(sp(p), p.size(), opts, &err, &off, ctx);
  pcre2_compile_context_free(ctx);
  if (!code) {
    if (error) {
      PCRE2_UCHAR16 buf[256];
      int n = pcre2_get_error_message(err, buf, 256);
      *error = n > 0 ? toU8(std::u16string_view(reinterpret_cast<char16_t*>(buf), n)) : "invalid pattern";
    }
    return std::nullopt;
  }
  auto c = std::make_shared<Code>();
  c->code = code;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &c->groups);
  uint32_t nameCount = 0, entry = 0;
  PCRE2_SPTR16 table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &nameCount);
  if (nameCount) {
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < nameCount; ++i) {
      // Each table entry holds the group number in its first unit and then the zero-terminated
      // name; the entry size also counts 16-bit units.
      PCRE2_SPTR16 e = table + i * entry;
      int num = e[0];
      std::u16string nm(reinterpret_cast<const char16_t*>(e + 1));
      c->names.emplace_back(toU8(nm), num);
    }
  }
  r.code_ = std::move(c);
  return r;
}

JsRegex JsRegex::literal(std::string_view pattern, std::string_view flags) {
  std::string err;
  auto r = compile(pattern, flags, &err);
  if (!r) {
    std::fprintf(stderr, "bad built-in pattern /%.*s/: %s\n", (int)pattern.size(), pattern.data(), err.c_str());
    // A built-in pattern that does not compile is a programming error, so the program ends;
    // patterns that may be invalid go through compile.
    std::abort();
  }
  return *r;
}

std::optional<RegexMatch> JsRegex::exec(std::u16string_view s, size_t start) const {
  if (start > s.size()) return std::nullopt;
  MatchData m(code_->code);
  uint32_t mopts = PCRE2_NO_UTF_CHECK | (sticky_ ? PCRE2_ANCHORED : 0);
  // The whole text is passed with an offset, not a substring, so \b, "^" and lookbehind still see
  // what comes before start.
  int rc = pcre2_match(code_->code, sp(s), s.size(), start, mopts, m.md, nullptr);
  if (rc < 0) return std::nullopt;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m.md);
  RegexMatch out;
  out.index = ov[0];
  out.groups.resize(code_->groups + 1);
  for (uint32_t i = 0; i <= code_->groups; ++i) {
    // rc is one more than the highest group that was set, so later groups are unset, and a lower
    // one can be unset too, as in "(a)|(b)" matching "b".
    if (static_cast<int>(i) < rc && ov[2 * i] != PCRE2_UNSET)
      out.groups[i] = std::u16string(s.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
  }
  out.names = code_->names;
  return out;
}

bool JsRegex::test(std::u16string_view s) const { return exec(s, 0).has_value(); }
bool JsRegex::test(std::string_view utf8) const { return test(std::u16string_view(toU16(utf8))); }
std::optional<RegexMatch> JsRegex::exec(std::string_view utf8) const {
  std::u16string u = toU16(utf8);
  return exec(std::u16string_view(u), 0);
}

namespace {
size_t advance(std::u16string_view s, size_t i, bool unicode) {
  // With the u flag a surrogate pair counts as one character, so an empty match does not lead to a
  // second one between its halves.
  if (unicode && i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
    return i + 2;
  return i + 1;
}
}  // namespace

std::vector<RegexMatch> JsRegex::matchAll(std::u16string_view s) const {
  std::vector<RegexMatch> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    auto m = exec(s, pos);
    if (!m) break;
    size_t end = m->index + m->str().size();
    // An empty match must move on by a character or the loop would never end. "a*" on "baa"
    // matches empty at 0, "aa" at 1 and empty at 3, then pos becomes 4 and the loop stops.
    pos = (end == m->index) ? advance(s, end, unicode_) : end;
    out.push_back(std::move(*m));
  }
  return out;
}

std::u16string JsRegex::replace(std::u16string_view s,
                                const std::function<std::u16string(const RegexMatch&)>& fn) const {
  std::u16string out;
  size_t last = 0, pos = 0;
  while (pos <= s.size()) {
    auto m = exec(s, pos);
    if (!m) break;
    size_t end = m->index + m->str().size();
    out.append(s.substr(last, m->index - last));
    out.append(fn(*m));
    // After an empty match pos runs one character ahead of last, so the character stepped over is
    // still copied with the next stretch.
    last = end;
    if (!global_) break;
    pos = (end == m->index) ? advance(s, end, unicode_) : end;
  }
  out.append(s.substr(std::min(last, s.size())));
  return out;
}

std::u16string JsRegex::replace(std::u16string_view s, std::u16string_view rep) const {
  return replace(s, [&](const RegexMatch& m) {
    std::u16string r;
    for (size_t i = 0; i < rep.size(); ++i) {
      char16_t c = rep[i];
      if (c != u'$' || i + 1 >= rep.size()) { r.push_back(c); continue; }
      char16_t d = rep[i + 1];
      if (d == u'$') { r.push_back(u'$'); ++i; }
      else if (d == u'&') { r += m.str(); ++i; }
      else if (d == u'`') { r.append(s.substr(0, m.index)); ++i; }
      else if (d == u'\'') { r.append(s.substr(std::min(s.size(), m.index + m.str().size()))); ++i; }
      else if (d >= u'0' && d <= u'9') {
        size_t n = d - u'0', used = 1;
        if (i + 2 < rep.size() && rep[i + 2] >= u'0' && rep[i + 2] <= u'9') {
          size_t n2 = n * 10 + (rep[i + 2] - u'0');
          // Two digits count only if such a group exists: with three groups, "$12" is group 1
          // followed by a plain "2".
          if (n2 >= 1 && n2 < m.groups.size()) { n = n2; used = 2; }
        }
        if (n >= 1 && n < m.groups.size()) {
          if (m.groups[n]) r += *m.groups[n];
          i += used;
        } else {
          // With no such group the "$" stays, and the digits follow as ordinary text.
          r.push_back(c);
        }
      } else if (d == u'<' && !m.names.empty()) {
        size_t close = rep.find(u'>', i + 2);
        // Without a closing ">" the "$" is literal, and the loop goes on with the "<".
        if (close == std::u16string_view::npos) { r.push_back(c); continue; }
        auto g = m.named(toU8(rep.substr(i + 2, close - i - 2)));
        if (g) r += *g;
        i = close;
      } else {
        r.push_back(c);
      }
    }
    return r;
  });
}

std::string JsRegex::replace(std::string_view s, std::string_view replacement) const {
  std::u16string u = toU16(s), r = toU16(replacement);
  return toU8(replace(std::u16string_view(u), std::u16string_view(r)));
}

std::string JsRegex::replaceFn(std::string_view s, const std::function<std::string(const RegexMatch&)>& fn) const {
  std::u16string u = toU16(s);
  return toU8(replace(std::u16string_view(u), [&](const RegexMatch& m) { return toU16(fn(m)); }));
}

std::vector<std::u16string> JsRegex::split(std::u16string_view s) const {
  std::vector<std::u16string> out;
  if (s.empty()) {
    // Empty text gives no pieces if the pattern matches it, and otherwise one empty piece.
    if (!exec(s, 0)) out.emplace_back();
    return out;
  }
  // p is where the current piece begins and q the place where a separator is tried, anchored
  // there.
  size_t p = 0, q = 0;
  while (q < s.size()) {
    MatchData md(code_->code);
    int rc = pcre2_match(code_->code, sp(s), s.size(), q, PCRE2_NO_UTF_CHECK | PCRE2_ANCHORED, md.md, nullptr);
    if (rc < 0) { q = advance(s, q, unicode_); continue; }
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.md);
    size_t e = ov[1];
    // A match ending where the piece begins would make no progress, so it is passed over.
    // Splitting "ab" by an empty pattern skips q = 0, cuts off "a" at q = 1, skips that place
    // again and leaves "b".
    if (e == p) { q = advance(s, q, unicode_); continue; }
    out.emplace_back(s.substr(p, q - p));
    // Captured groups are put between the pieces, an unset one as empty text, so a pattern with
    // groups yields more than the pieces alone.
    for (uint32_t i = 1; i <= code_->groups; ++i) {
      if (static_cast<int>(i) < rc && ov[2 * i] != PCRE2_UNSET)
        out.emplace_back(s.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
      else
        out.emplace_back();
    }
    p = e;
    q = p;
  }
  out.emplace_back(s.substr(std::min(p, s.size())));
  return out;
}

}  // namespace tivra
