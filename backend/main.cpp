// tivra-backend: the local backend that speaks the part of the hosted service's protocol the page
// uses (auth, REST procedures, the ask function, storage delete), over one SQLite file.
#include <sys/socket.h>

#include <csignal>
#include <iostream>

#include "backend.h"

namespace {

// The server with a longer queue of waiting connections than the library's own (5), so that a burst
// of clients is queued rather than turned away.
struct Server : httplib::Server {
  void widenBacklog() { ::listen(svr_sock_, 256); }
};

Server* running = nullptr;
void stop(int) {
  if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
  using namespace tivra::backend;
  std::string error;
  auto opt = readOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!opt) {
    std::cerr << "tivra-backend: " << error << "\n\n" << usage();
    return 2;
  }
  if (opt->help) {
    std::cout << usage();
    return 0;
  }
  if (!initSecrets()) {
    std::cerr << "tivra-backend: libsodium cannot start\n";
    return 1;
  }
  try {
    Server server;
    int port = opt->port;
    if (!opt->printAnonKey) {
      port = opt->port == 0 ? server.bind_to_any_port(opt->host) : (server.bind_to_port(opt->host, opt->port) ? opt->port : -1);
      if (port < 0) {
        std::cerr << "tivra-backend: cannot listen on " << opt->host << ":" << opt->port << "\n";
        return 1;
      }
    }
    std::string publicUrl = opt->publicUrl.empty() ? "http://" + opt->host + ":" + std::to_string(port) : opt->publicUrl;
    while (!publicUrl.empty() && publicUrl.back() == '/') publicUrl.pop_back();
    Backend backend(*opt, publicUrl);
    if (opt->printAnonKey) {
      std::cout << backend.anonKey << std::endl;
      return 0;
    }
    server.widenBacklog();
    setUpServer(server, backend);
    running = &server;
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::cout << "tivra-backend listening on " << publicUrl << std::endl;
    backend.log("database " + opt->db + (opt->confirmSignups ? ", new accounts confirmed at once" : ", codes in this log"));
    server.listen_after_bind();
    backend.log("stopped");
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tivra-backend: " << e.what() << "\n";
    return 1;
  }
}
