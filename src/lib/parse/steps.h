// The query parser's steps, in the order parseQuery runs them. Internal to the parser.
#pragma once
#include "lib/parse/patterns.h"
#include "lib/parse/query.h"

namespace tivra::parse {

// Chart headings, spaced syllables, spoken units, pregnancy, dialysis, glued values, durations,
// prescription and elapsed days, refill, chart labels, sex-age pairs, years and months.
void rewriteText(U16& q, ParsedQuery& pq);
// The chart labels of weight and age rewritten to values, leftover labels removed.
void rewriteLabels(U16& q);
// Weight, height and age.
void readPatient(U16& q, ParsedQuery& pq);
// Blood pressure, temperature, labs and vitals.
void readLabs(U16& q, ParsedQuery& pq);
// Overdose intent and sex.
void readIntentAndSex(U16& q, ParsedQuery& pq);
// Tokens, negation and fillers.
void cutTokens(const U16& q, ParsedQuery& pq);

}  // namespace tivra::parse
