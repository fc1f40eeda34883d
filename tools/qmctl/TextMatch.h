// Matching the words a user types against the names qmctl knows (settings, list values,
// options, commands, ports), and showing text that came from a file on a terminal safely.
#pragma once

#include <string>
#include <vector>

namespace TextMatch {

// ASCII letters compared without case; every other byte as it is.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

// The index of the candidate equal to word (exactly first, then ignoring case when only one
// candidate matches that way); -1 when none does.
int FindIgnoringCase(const std::string& word, const std::vector<std::string>& candidates);

// The candidates closest to word in edits (insert, delete, change, swap of two neighbours,
// case ignored), at most three, best first; empty when none is close enough to be a likely
// slip (more than a third of the longer word changed).
std::vector<std::string> Nearest(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean A?)", " (did you mean A or B?)", or "" when nothing is near.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

// Text fit for one line on a terminal: printable ASCII and whole UTF-8 characters as they
// are, a backslash as \\, every other byte (controls, escape sequences, broken UTF-8) as \xNN;
// cut after maxCharacters with "..." so a long line stays one readable line.
constexpr std::size_t kShownCharacters = 80;
std::string Escaped(const std::string& text, std::size_t maxCharacters = kShownCharacters);

}  // namespace TextMatch
