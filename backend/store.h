// The backend's one SQLite file: opened (schema made on first start), one connection shared by the
// request threads under a lock, every write inside a transaction.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tivra::backend {

// A bound value of a statement.
struct Arg {
  enum class Kind { Null, Int, Text } kind = Kind::Null;
  int64_t i = 0;
  std::string s;
  Arg() = default;
  Arg(int64_t v) : kind(Kind::Int), i(v) {}
  Arg(int v) : kind(Kind::Int), i(v) {}
  Arg(std::string v) : kind(Kind::Text), s(std::move(v)) {}
  Arg(const char* v) : kind(Kind::Text), s(v) {}
  Arg(std::optional<std::string> v) : kind(v ? Kind::Text : Kind::Null), s(v.value_or("")) {}
};

// One result row: columns as text (none for NULL).
struct Row {
  std::vector<std::optional<std::string>> cols;
  std::optional<std::string> text(size_t i) const { return i < cols.size() ? cols[i] : std::nullopt; }
  int64_t integer(size_t i) const;
};

class Store {
 public:
  // Opens (creating when absent) the database file and its schema; throws std::runtime_error on failure.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Held for every use of the connection.
  std::mutex& lock() { return mutex_; }

  std::vector<Row> query(const std::string& sql, const std::vector<Arg>& args = {});
  // Runs a statement; answers the number of rows it changed.
  int exec(const std::string& sql, const std::vector<Arg>& args = {});

  // A write transaction: begun at once, rolled back unless committed.
  class Tx {
   public:
    explicit Tx(Store& s);
    ~Tx();
    void commit();

   private:
    Store& store_;
    bool done_ = false;
  };

 private:
  sqlite3_stmt* prepare(const std::string& sql, const std::vector<Arg>& args);
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace tivra::backend
