// check_update and install_update.
#include "update_commands.h"

#include "lib/data/json.h"

namespace tivra::update {
namespace {

// Answers the page's two commands by running a fresh client from the host through its check, then
// either describing the release as JSON or carrying on to download and install it. Failures come
// back as plain text with ok false, and outcomes worth keeping go to the host's update log.
CommandAnswer fail(std::string text) { return {false, std::move(text)}; }
CommandAnswer answer(std::string json) { return {true, std::move(json)}; }

}  // namespace

std::string updateInfoJson(const UpdateRecord& r) {
  std::string out = "{\"version\":" + json::quote(r.version);
  out += ",\"current\":" + json::quote(r.currentVersion);
  out += ",\"body\":" + (r.notes ? json::quote(*r.notes) : std::string("null"));
  out += ",\"date\":" + (r.date ? json::quote(dateText(*r.date)) : std::string("null"));
  out += "}";
  return out;
}

CommandAnswer checkUpdateCommand(UpdateHost& host) {
  auto updater = host.newUpdater();
  if (!updater) return fail(updater.error());
  auto found = updater.value()->check();
  if (!found) {
    host.logUpdate("check(manual) failed: " + found.error());
    return fail(found.error());
  }
  // Two layers are unwrapped: the outer result failed above, while an empty inner optional means
  // the check worked and there is nothing newer.
  if (!found.value()) {
    host.logUpdate("check(manual) latest");
    return answer("null");
  }
  const UpdateRecord& record = *found.value();
  host.logUpdate("check(manual) found " + record.version);
  return answer(updateInfoJson(record));
}

// Runs its own check instead of relying on an earlier check_update, so the record installed is the
// one the endpoints describe now.
std::optional<CommandAnswer> installUpdateCommand(UpdateHost& host) {
  auto updater = host.newUpdater();
  if (!updater) return fail(updater.error());
  auto found = updater.value()->check();
  if (!found) return fail(found.error());
  if (!found.value()) return answer("false");  // nothing to install: the page must not say it is installing
  const UpdateRecord& record = *found.value();
  Status step = downloadAndInstall(*updater.value(), record);
  if (!step) {
    host.logUpdate("install(manual) failed: " + step.error());
    return fail(step.error());
  }
  host.logUpdate("install(manual) ok — restart");
  host.restart();
  return std::nullopt;
}

}  // namespace tivra::update
