// feedback/: content reports about a wrong number, a missing item or an unwanted result.
// A report, the queue of reports kept on the device until sent, its copy text, and the cleaning of a
// query so that no patient value leaves the device.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/env/env.h"

namespace tivra {

inline constexpr std::string_view kFeedbackKey = "omsel.feedback.v1";
inline constexpr size_t kFeedbackMax = 50;
inline constexpr size_t kMemoMax = 300;

struct FeedbackItem {
  std::string screen, query, choice, memo, app, at;
  bool operator==(const FeedbackItem&) const = default;
};

struct FeedbackChoice {
  std::string_view key, label;
};
// FEEDBACK_CHOICES in their order: number, missing, other.
const std::vector<FeedbackChoice>& feedbackChoices();

// cleanTokens: the words of a text without those holding a digit and without the pregnancy,
// lactation and dialysis words.
std::vector<std::string> cleanTokens(std::string_view text);
// cleanQuery: the clean words joined by single spaces, cut to 80 characters.
std::string cleanQuery(std::string_view text);
// isoUtc: epoch milliseconds as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string isoUtc(double ms);
// makeFeedback: screen cut to 80, query cleaned, memo trimmed and cut to 300, `at` now.
FeedbackItem makeFeedback(std::string_view screen, std::string_view query, std::string_view choice, std::string_view memo,
                          std::string_view app, double nowMs);

// The queue: stored entries whose screen and choice are texts, at most the first 50.
std::vector<FeedbackItem> readQueue(Storage& store);
// Writes the queue (an empty queue removes the key).
void writeQueue(Storage& store, const std::vector<FeedbackItem>& items);
// enqueue: the report added at the end; the oldest dropped beyond 50. Answers the new queue.
std::vector<FeedbackItem> enqueue(Storage& store, FeedbackItem item);
// The queue as the JSON list the backend's insert takes.
std::string feedbackRowsJson(const std::vector<FeedbackItem>& items);
// feedbackText: the copy text ("" for an empty queue).
std::string feedbackText(const std::vector<FeedbackItem>& items);

}  // namespace tivra
