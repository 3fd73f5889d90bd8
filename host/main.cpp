// The desktop host's program: the Linux back end, the embedded web files and the host's start-up.
#include "app/startup.h"
#include "context/embedded.h"
#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  // The application lives for the whole process: detached threads (update checks, commands) hold it.
  static auto* keep = new tivra::host::HostRun;
  tivra::host::GtkPlatform platform(argc, argv, "kr.omsel.desktop");
  return tivra::host::run(platform, tivra::host::program_embedded_files(), *keep);
}
