/*
 * Compares typed words with lists of known names and makes text printable on one line.
 * FindIgnoringCase looks for a match, while Nearest ranks likely slips by edit distance and
 * DidYouMean words them as a hint, passing each name through Escaped. Comparison works on bytes
 * and folds only ASCII letters, so it doesn't depend on the locale.
 */
#include "tools/qmctl/TextMatch.h"

#include <algorithm>
#include <cstdio>

namespace TextMatch {
namespace {

// Bytes of UTF-8 characters lie outside A to Z and pass unchanged, so lowering can't break a
// character or change a length.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(const std::string& text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

// Edits between a and b, neighbours swapped counting as one (optimal string alignment).
std::size_t EditDistance(const std::string& a, const std::string& b) {
  // Cell (i, j) holds the cost of turning the first i bytes of a into the first j bytes of b. The
  // extra row and column stand for empty text.
  const std::size_t rows = a.size() + 1, columns = b.size() + 1;
  std::vector<std::size_t> cost(rows * columns);
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return cost[i * columns + j]; };
  for (std::size_t i = 0; i < rows; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j < columns; ++j) at(0, j) = j;
  for (std::size_t i = 1; i < rows; ++i) {
    for (std::size_t j = 1; j < columns; ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
      // Takes a swap as one edit from two cells back. For "lfo" and "flo", cell (2, 2) becomes 0 +
      // 1, and the matching "o" keeps the total at 1 instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(rows - 1, columns - 1);
}

// Names longer than this are not compared: the table would grow with the square of the text.
constexpr std::size_t kLongestCompared = 64;

// Length of a whole UTF-8 character starting at text[i] that is safe to print (no C1
// controls, no surrogates, no overlong forms); 0 when the bytes there are not one.
std::size_t PrintableUtf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned long code = 0;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass 0x10FFFF. ASCII gives
  // 0 too, so Escaped handles it before calling here.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // Indexed by length, to catch overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that
  // three bytes must reach.
  const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls act on terminals like ESC sequences
  return length;
}

}  // namespace

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Lowered(a) == Lowered(b);
}

// The exact pass comes first so that names differing only in case can each still be picked by
// typing them exactly.
int FindIgnoringCase(const std::string& word, const std::vector<std::string>& candidates) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i] == word) return static_cast<int>(i);
  }
  int found = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!EqualsIgnoringCase(candidates[i], word)) continue;
    if (found >= 0) return -1;  // two differ only in case: the user must say which
    found = static_cast<int>(i);
  }
  return found;
}

std::vector<std::string> Nearest(const std::string& word, const std::vector<std::string>& candidates) {
  constexpr std::size_t kMostShown = 3;
  // The length limit keeps the table to 65 by 65 cells at most. An empty word would otherwise be
  // one edit from each one-letter name.
  if (word.empty() || word.size() > kLongestCompared) return {};
  const std::string lowered = Lowered(word);
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& candidate : candidates) {
    if (candidate.empty() || candidate.size() > kLongestCompared) continue;
    const std::size_t distance = EditDistance(lowered, Lowered(candidate));
    // A third of the longer length, rounded down, but at least 1 so short words can match: 5
    // letters allow 1 edit, 9 allow 3.
    const std::size_t allowed = std::max<std::size_t>(1, std::max(word.size(), candidate.size()) / 3);
    if (distance <= allowed) scored.emplace_back(distance, candidate);
  }
  // Stable, so equally distant names keep the order of the candidate list.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (const auto& entry : scored) {
    if (nearest.size() == kMostShown) break;
    // Repeated names are skipped here and don't use up one of the three places.
    if (std::find(nearest.begin(), nearest.end(), entry.second) == nearest.end()) nearest.push_back(entry.second);
  }
  return nearest;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
  const std::vector<std::string> nearest = Nearest(word, candidates);
  if (nearest.empty()) return std::string();
  std::string text = " (did you mean ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    // The last name is joined with "or", the ones before it with commas: "A, B or C".
    if (i > 0) text += i + 1 == nearest.size() ? " or " : ", ";
    text += Escaped(nearest[i]);
  }
  return text + "?)";
}

std::string Escaped(const std::string& text, std::size_t maxCharacters) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Tested before the next character is taken, so text of exactly maxCharacters gets no dots. An
    // escape counts as one character though it prints four.
    if (characters == maxCharacters) return shown + "...";
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ++characters;
    // Doubling keeps the output unambiguous: a typed \x1B shows as \\x1B, a real escape byte as
    // \x1B.
    if (c == '\\') {
      shown += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
      ++i;
    } else if (const std::size_t length = PrintableUtf8Length(text, i)) {
      shown.append(text, i, length);
      i += length;
    } else {
      // Room for the backslash, the x, two digits and the terminator.
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      shown += hex;
      ++i;
    }
  }
  return shown;
}

}  // namespace TextMatch
