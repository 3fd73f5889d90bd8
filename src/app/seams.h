// The places where screens and features of their own plug into the controller. Each seam has a
// neutral default here; the feature that owns it replaces the default when it exists.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "lib/data/records.h"
#include "lib/rx/rx.h"
#include "lib/search/hit.h"

namespace tivra {

struct View;

// The answer on screen: what the copy buttons and the copy keys copy, each text from the screen that
// shows it (empty when the screen has none).
struct CopyAnswer {
  std::string text;  // the prescription line ("복사", Enter copy, Ctrl+Enter)
  std::string emr;   // the chart text ("EMR 처방명")
  std::string care;  // the caregiver leaflet ("보호자 안내")
};

// What the drug-utilisation data says about a drug in pregnancy: nothing is known without the data
// (no file, or no entry for the drug), which screens must say as missing data, never as "not tagged".
struct PregFact {
  bool data = false;    // the data covers this drug
  bool tagged = false;  // it carries the pregnancy contraindication
  std::vector<std::string> texts;
};
// The lactation level of a drug's licensed label; nothing is known without the data.
struct LactFact {
  bool data = false;
  std::string level = "none";  // contra, caution, transfer, info, none
  std::vector<std::string> sentences;
  std::string fromName;  // the product whose label the sentences come from
};

// The safety facts and product pieces that the drug and set screens show beside a product; each is
// empty (or no data) until the feature that reads its data file exists.
struct SafetySeams {
  std::function<PregFact(const Drug&)> pregnancy;
  std::function<LactFact(const Drug&)> lactation;
  // HTML: the DUR tag row of a drug for an age, the DUR panel with the shown product.
  std::function<std::string(const Drug&, std::optional<double> ageMonths)> durTags;
  std::function<std::string(const Drug&, const Product*, std::optional<double> ageMonths)> durPanel;
  // HTML: the recall badge and the recall lines of a product.
  std::function<std::string(const Product&)> recallBadge, recallFacts;
  // HTML: the domestic supply line of a drug.
  std::function<std::string(const Drug&)> supplyLine;
};
// Product choice pieces: the chip that shows (and later chooses) the product, the brand row, the
// per-product millilitre block and the same-amount brand row of an answer line.
struct ProductSeams {
  std::function<std::string(const Drug&, const Product&)> chip, brandRow;
  std::function<std::string(const Drug&, const RxLine&)> prodMl, sameRow;
};

// One row of a weight-dose table (the card screen's row, also drawn by the paediatric sheets): the
// row, the weight columns, the entered weight, the preferred concentration, extra HTML after the
// label, the personal-sheet key and the situation-sheet key.
struct WeightRowArgs {
  const WeightDose* row = nullptr;
  std::vector<double> cols;
  std::optional<double> weight, preferConc;
  std::string extra;
  std::optional<std::string> mineKey, v2Key;
  bool block = false;  // block layout (the compact window)
};

// The AI chat as the keys, the shown event and the command list reach it.
struct ChatSeams {
  std::function<bool()> isOpen;
  std::function<void()> close;
  // Opens the chat on a screen (null: the free question).
  std::function<void(const View* on)> open;
};

struct Seams {
  ChatSeams chat;
  // HTML of a settings page another feature owns ("acct", "ops") or of its section ("reports").
  std::function<std::string(const std::string& page)> settingsPage;
  // HTML of the product picker's dialog for a drug (empty: nothing to show).
  std::function<std::string(const std::string& drugId)> pickerHtml;
  // Opens the account page's sign-up form.
  std::function<void()> signupForm;
  // The situation-sheet view claims the query (Enter then stays silent: the sheet is the answer).
  std::function<bool(const std::string& query)> claims;
  // The text reads as a question for the AI assistant.
  std::function<bool(const std::string& text)> isQuestionLike;
  // The content-report link under the list (wrong result) and under the no-result screen (missing item).
  std::function<std::string()> wrongResultHtml;
  std::function<std::string(const std::string& query)> missingItemHtml;
  // The abbreviation and near-topic chips of the no-result screen.
  std::function<std::string(const std::string& query)> noResultChips;
  // The set preview button above the rows when the first row is a set (none: no preview).
  std::function<std::optional<std::string>(const Hit& first)> setPreview;
  // The HTML of an open screen (none: the plain titled screen).
  std::function<std::optional<std::string>(const View& view)> screenHtml;
  // The answer of the open screen (none: nothing to copy).
  std::function<std::optional<CopyAnswer>(const View& view)> answer;
  SafetySeams safety;
  ProductSeams products;
  // HTML: the infusion calculator of a drug with infusion units; the content-report line and the AI
  // box under a screen ("drug:<id>"); the report link of the meta line.
  std::function<std::string(const Drug&)> infusion;
  std::function<std::string(const std::string& screenKey)> reportLine, aiBox;
  // The review-policy page the evidence lines link to (empty: no link); the address share links of a
  // screen start from (none: no "링크" button).
  std::string reviewUrl;
  std::function<std::optional<std::string>(const View& view)> shareLink;
  // The weight-dose table row (none: the paediatric sheets draw their own) and the personal-sheet
  // star of a row key (the personal sheet fills it; empty until then).
  std::function<std::string(const WeightRowArgs&)> weightRow;
  // The body of one set item (drug, regimen, label) as the set screen draws it (none: the
  // antibiotic sheet draws a plain item).
  std::function<std::string(const std::string& drugId, const std::string& regimenId, const std::string& label)> setItem;
  std::function<std::string(const std::string& key)> mineStar;
};

// The defaults: "nothing" for every seam.
Seams defaultSeams();

}  // namespace tivra
