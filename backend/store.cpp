// SQLite access and the schema.
#include "store.h"

#include <stdexcept>

#include <sqlite3.h>

namespace tivra::backend {
namespace {

// Runs SQL on one SQLite connection and hands results back as plain strings, so no statement
// handle reaches a caller. Query and exec both go through prepare, step and finalize. Tx is built
// on exec and acts on the whole connection, so a statement from another thread would join an open
// transaction; nothing here takes the mutex, and callers must hold lock() across the whole Tx. IF
// NOT EXISTS lets the schema run at every start, but leaves an existing table unaltered, so a
// column added here does not reach older files.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  pw_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  confirmed_at INTEGER,
  last_sign_in INTEGER,
  status TEXT NOT NULL DEFAULT 'new',
  is_admin INTEGER NOT NULL DEFAULT 0,
  nickname TEXT, specialty TEXT, verified_at TEXT, requested_at TEXT, reject_reason TEXT
);
CREATE TABLE IF NOT EXISTS codes (
  email TEXT NOT NULL,
  kind TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  sent_at INTEGER NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (email, kind)
);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ai_usage (
  day TEXT NOT NULL,
  subject TEXT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (day, subject)
);
CREATE TABLE IF NOT EXISTS ai_month (month TEXT PRIMARY KEY, asked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS usage_pings (
  day TEXT NOT NULL, install TEXT NOT NULL, kind TEXT NOT NULL, version TEXT NOT NULL,
  PRIMARY KEY (day, install)
);
CREATE TABLE IF NOT EXISTS usage_events (
  day TEXT NOT NULL, event TEXT NOT NULL, item TEXT NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY (day, event, item)
);
CREATE TABLE IF NOT EXISTS noresult_terms (
  day TEXT NOT NULL, term TEXT NOT NULL, version TEXT NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY (day, term)
);
CREATE TABLE IF NOT EXISTS feedback (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  screen TEXT NOT NULL, query TEXT NOT NULL, choice TEXT NOT NULL, memo TEXT NOT NULL,
  app_version TEXT NOT NULL, made_at TEXT NOT NULL, received_at INTEGER NOT NULL
);
)sql";

}  // namespace

// NULL and a column past the end both give 0, and "42" gives 42; text that does not start with a
// number makes std::stoll throw.
int64_t Row::integer(size_t i) const {
  auto t = text(i);
  return t ? std::stoll(*t) : 0;
}

Store::Store(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle that holds the message, so the text is copied before
    // the close. The destructor does not run when a constructor throws, hence the close here and
    // below.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the database " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
  char* err = nullptr;
  std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; BEGIN; ") + kSchema + " COMMIT;";
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : "unknown";
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot make the schema in " + path + ": " + why);
  }
}

Store::~Store() { sqlite3_close(db_); }

sqlite3_stmt* Store::prepare(const std::string& sql, const std::vector<Arg>& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sql: ") + sqlite3_errmsg(db_));
  for (size_t i = 0; i < args.size(); ++i) {
    // SQLite numbers parameters from 1, so args[0] fills the first one; a parameter without an
    // argument stays NULL.
    int at = static_cast<int>(i + 1);
    const Arg& a = args[i];
    if (a.kind == Arg::Kind::Int) sqlite3_bind_int64(st, at, a.i);
    else if (a.kind == Arg::Kind::Text) sqlite3_bind_text(st, at, a.s.data(), static_cast<int>(a.s.size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(st, at);
  }
  return st;
}

std::vector<Row> Store::query(const std::string& sql, const std::vector<Arg>& args) {
  sqlite3_stmt* st = prepare(sql, args);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row r;
    int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      // NULL is tested first because column_text would give a null pointer, which std::string
      // cannot take.
      if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        r.cols.emplace_back(std::nullopt);
      } else {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // The byte count is asked for after column_text, so it measures the text form, and
        // embedded zero bytes survive.
        r.cols.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))));
      }
    }
    rows.push_back(std::move(r));
  }
  // Finalized before the throw, so a failed step leaks no statement.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("sql: ") + sqlite3_errmsg(db_));
  return rows;
}

int Store::exec(const std::string& sql, const std::vector<Arg>& args) {
  sqlite3_stmt* st = prepare(sql, args);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(std::string("sql: ") + sqlite3_errmsg(db_));
  // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so after BEGIN or COMMIT it
  // says nothing about that statement.
  return sqlite3_changes(db_);
}

// IMMEDIATE takes the write lock now rather than at the first write. SQLite does not nest
// transactions, so a second Tx on the same store throws.
Store::Tx::Tx(Store& s) : store_(s) { store_.exec("BEGIN IMMEDIATE"); }

Store::Tx::~Tx() {
  if (!done_) {
    try {
      store_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Store::Tx::commit() {
  store_.exec("COMMIT");
  // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace tivra::backend
