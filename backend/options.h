// The backend's settings from command-line flags and the environment (a flag wins). No secret is
// built in: the signing key lives in a key file made on first start, or named by a setting.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tivra::backend {

struct Options {
  std::string host = "127.0.0.1";
  int port = 54321;              // 0: any free port
  std::string db = "tivra-backend.sqlite";
  std::string keyFile;           // empty: the database path followed by ".key"
  std::string mailbox;           // folder the mails go to; empty: the database path followed by ".mail"
  std::string anonKey;           // the public key accepted; empty: the anon token of the signing key
  std::string publicUrl;         // the address the page uses; empty: http://HOST:PORT
  long tokenLifetime = 3600;     // seconds an access token lives
  bool confirmSignups = false;   // new accounts are confirmed at once (no mail here)
  std::set<std::string> admins;  // e-mail addresses with operator rights
  long monthCap = 0;             // AI questions a month for the whole service; 0: none
  bool printAnonKey = false;     // print the accepted public key and stop
  bool help = false;
};

// Reads the environment (TIVRA_BACKEND_*) and then the flags; nullopt and *error on a bad value.
std::optional<Options> readOptions(const std::vector<std::string>& args, std::string* error);
std::string usage();

}  // namespace tivra::backend
