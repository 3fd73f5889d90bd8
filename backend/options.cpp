// Flags and environment of the backend.
#include "options.h"

#include <cctype>
#include <cstdlib>

namespace tivra::backend {
namespace {

// Accepts a whole number in plain decimal within lo to hi, both ends included. *out is written
// only on success, so a caller's earlier value survives a refusal.
bool toLong(const std::string& s, long lo, long hi, long* out) {
  // More than 12 characters is refused before parsing; a number too large for long is clamped by
  // strtol and then fails the range check.
  if (s.empty() || s.size() > 12) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // *end is the first character strtol did not use, so "80x" is refused here although strtol reads
  // 80 from it.
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A variable that is unset and one that is empty both come back as "", so an empty variable leaves
// the default in place.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Splits the list at commas and lower-cases A to Z, so "A,,b" inserts "a" and "b" and skips the
// empty piece. Entries add up over the environment and repeated flags, and the set drops
// duplicates.
void addAdmins(std::set<std::string>& out, const std::string& list) {
  size_t at = 0;
  // The test is <= because a list ending in a comma puts at equal to the size; that last round
  // finds an empty piece and breaks.
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    std::string one = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    for (char& c : one)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!one.empty()) out.insert(one);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

// One setting by name, from the environment or a flag.
bool apply(Options& o, const std::string& name, const std::string& value, std::string* error) {
  long n = 0;
  // Fills *error and returns false, so a branch can refuse a value in one return statement.
  auto bad = [&](const char* what) {
    *error = "--" + name + ": " + what;
    return false;
  };
  // Text settings are stored as given; only the numeric ones are checked here.
  if (name == "host") o.host = value;
  else if (name == "port") {
    if (!toLong(value, 0, 65535, &n)) return bad("a port from 0 to 65535");
    o.port = static_cast<int>(n);
  } else if (name == "db") o.db = value;
  else if (name == "key-file") o.keyFile = value;
  else if (name == "mailbox") o.mailbox = value;
  else if (name == "anon-key") o.anonKey = value;
  else if (name == "public-url") o.publicUrl = value;
  else if (name == "token-lifetime") {
    if (!toLong(value, 60, 86400 * 7, &n)) return bad("seconds from 60 to 604800");
    o.tokenLifetime = n;
  } else if (name == "admin") addAdmins(o.admins, value);
  else if (name == "month-cap") {
    if (!toLong(value, 0, 100'000'000, &n)) return bad("a count of 0 or more");
    o.monthCap = n;
  } else {
    *error = "unknown setting --" + name;
    return false;
  }
  return true;
}

}  // namespace

// The defaults in square brackets are typed by hand, so they must be changed together with the
// initial values in Options and the ranges in apply.
std::string usage() {
  return "tivra-backend: the local backend of Tivra (accounts, AI allowance and quoted answers, usage counts,\n"
         "content reports) in one SQLite file.\n\n"
         "  --port N            port on the host (0: any free port; the first line of output names it)  [54321]\n"
         "  --host ADDR         address to listen on                                   [127.0.0.1]\n"
         "  --db PATH           the database file, made with its schema on first start [tivra-backend.sqlite]\n"
         "  --mailbox DIR       where mails (sign-up and recovery codes) are written, one file each,\n"
         "                      readable by the user only; never the log [the database path + .mail]\n"
         "  --key-file PATH     the signing key (made on first start, owner-only)      [DB.key]\n"
         "  --anon-key KEY      the public key accepted from the page   [the signing key's anon token]\n"
         "  --public-url URL    the address the page uses; tokens name URL/auth/v1    [http://HOST:PORT]\n"
         "  --token-lifetime S  seconds an access token lives                          [3600]\n"
         "  --confirm-signups   confirm new accounts at once (there is no mail server)\n"
         "  --admin EMAIL       give an account operator rights (repeatable, or a comma list)\n"
         "  --month-cap N       AI questions a month for the whole service (0: none)   [0]\n"
         "  --print-anon-key    print the public key the page needs and stop\n\n"
         "Each setting can also come from the environment: TIVRA_BACKEND_PORT, _HOST, _DB, _KEY_FILE, _ANON_KEY,\n"
         "_PUBLIC_URL, _TOKEN_LIFETIME, _CONFIRM_SIGNUPS=1, _ADMINS, _MONTH_CAP. A flag wins.\n";
}

// Later writes win: the defaults in Options come first, then the environment, then the flags from
// left to right. The first bad value ends the reading with nullopt.
std::optional<Options> readOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  const char* names[] = {"port", "host", "db", "key-file", "anon-key", "public-url", "token-lifetime", "admin", "month-cap"};
  for (const char* n : names) {
    std::string var = "TIVRA_BACKEND_";
    // Builds the variable's name from the flag's name: "key-file" becomes TIVRA_BACKEND_KEY_FILE.
    for (const char* p = n; *p; ++p) var.push_back(*p == '-' ? '_' : static_cast<char>(std::toupper(*p)));
    // The variable is plural because it holds a list, while the flag names one account at a time.
    if (var == "TIVRA_BACKEND_ADMIN") var = "TIVRA_BACKEND_ADMINS";
    std::string v = env(var.c_str());
    if (!v.empty() && !apply(o, n, v, error)) return std::nullopt;
  }
  if (env("TIVRA_BACKEND_CONFIRM_SIGNUPS") == "1") o.confirmSignups = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--confirm-signups") o.confirmSignups = true;
    else if (a == "--print-anon-key") o.printAnonKey = true;
    else if (a.starts_with("--")) {
      // Both "--port=8080" and "--port 8080" are taken. The split is at the first '=', so a value
      // may itself contain one.
      std::string name = a.substr(2), value;
      size_t eq = name.find('=');
      if (eq != std::string::npos) {
        // The value must be cut out before name is shortened, since both come from the same
        // string.
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      } else if (i + 1 < args.size()) {
        // Moves i on, so the value is not read again as an argument of its own.
        value = args[++i];
      } else {
        *error = a + " needs a value";
        return std::nullopt;
      }
      if (!apply(o, name, value, error)) return std::nullopt;
    } else {
      *error = "unexpected argument " + a;
      return std::nullopt;
    }
  }
  // Derived only after all the flags are read, because --db may come after other flags. With the
  // default database this gives "tivra-backend.sqlite.key"; an empty --key-file= ends up here too.
  if (o.keyFile.empty()) o.keyFile = o.db + ".key";
  if (o.mailbox.empty()) o.mailbox = o.db + ".mail";
  return o;
}

}  // namespace tivra::backend
