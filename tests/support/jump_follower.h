// Test helpers for the jump forms: follow every jump of a program to the
// line it lands on, so that a test can check that renumbering or deleting
// numbers sends every jump to the same line as before.
//
// The follower reads programs its own simple way, written for the test
// programs (ASCII, comments in parentheses, line numbers with address N):
//   * a line carries the number of the ‹N› word it begins with, after the
//     block-skip mark when one is given;
//   * a jump is the digits after the first ‹GOTO› and its spaces, and, in a
//     line holding a declared block word outside comments, every one-letter
//     word with one of the form's addresses and a value of plain digits.
#ifndef BRENLO_TESTS_SUPPORT_JUMP_FOLLOWER_H_
#define BRENLO_TESTS_SUPPORT_JUMP_FOLLOWER_H_

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo::test {

struct FormDeclaration {
  const char* blockWord;  // e.g. "M97"
  const char* addresses;  // e.g. "P"
};

// The jump forms of the usual configurations.
inline const std::vector<FormDeclaration> kMillForms = {{"M97", "P"}, {"M99", "P"}};
inline const std::vector<FormDeclaration> kLatheForms = {
    {"M99", "P"}, {"G70", "PQ"}, {"G71", "PQ"}, {"G72", "PQ"}, {"G73", "PQ"}};

inline void DeclareForms(CTextEdit& edit, const std::vector<FormDeclaration>& forms) {
  for (const FormDeclaration& f : forms) ASSERT_EQ(edit.AddJumpForm(T(f.blockWord).c_str(), T(f.addresses).c_str()), 0);
}

// The lines of a text that ends with '\n'.
inline std::vector<std::string> SplitLines(const Text& text) {
  std::vector<std::string> lines;
  const std::string all = U8(text);
  std::size_t begin = 0;
  for (std::size_t nl; (nl = all.find('\n', begin)) != std::string::npos; begin = nl + 1)
    lines.push_back(all.substr(begin, nl - begin));
  EXPECT_EQ(begin, all.size()) << "the text must end with a newline";
  return lines;
}

class JumpFollower {
 public:
  // Where a jump lands: a line index, or one of these.
  static constexpr int kNowhere = -1;    // no line carries the number
  static constexpr int kAmbiguous = -2;  // several lines do

  JumpFollower(std::vector<FormDeclaration> forms, std::string skipMark = "")
      : forms_(std::move(forms)), mark_(std::move(skipMark)) {}

  // For every line, where each of its jumps lands, left to right (the
  // keyword's jump first).
  std::vector<std::vector<int>> Follow(const std::vector<std::string>& lines) const {
    std::map<long long, int> carrier;  // number -> line index, or kAmbiguous
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const long long n = CarriedNumber(lines[i]);
      if (n < 0) continue;
      const auto [it, inserted] = carrier.emplace(n, static_cast<int>(i));
      if (!inserted) it->second = kAmbiguous;
    }
    std::vector<std::vector<int>> landings;
    for (const std::string& line : lines) {
      std::vector<int> lands;
      for (long long target : Targets(line)) {
        const auto it = carrier.find(target);
        lands.push_back(it == carrier.end() ? kNowhere : it->second);
      }
      landings.push_back(lands);
    }
    return landings;
  }

  // Every jump of `before` and `after` (the same program, renumbered or
  // stripped) lands on the same line; returns how many jumps landed on a
  // line at all, so that a test can tell it followed real jumps.
  int ExpectSameLandings(const Text& before, const Text& after) const {
    const std::vector<std::string> in = SplitLines(before);
    const std::vector<std::string> out = SplitLines(after);
    EXPECT_EQ(in.size(), out.size());
    if (in.size() != out.size()) return 0;
    const std::vector<std::vector<int>> was = Follow(in);
    const std::vector<std::vector<int>> is = Follow(out);
    int landed = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      EXPECT_EQ(is[i], was[i]) << "line " << i + 1 << ": " << in[i] << " -> " << out[i];
      for (int l : was[i]) landed += l >= 0;
    }
    return landed;
  }

 private:
  long long CarriedNumber(const std::string& line) const {
    const std::size_t p = !mark_.empty() && line.compare(0, mark_.size(), mark_) == 0 ? mark_.size() : 0;
    if (p >= line.size() || line[p] != 'N') return -1;
    std::size_t e = p + 1;
    while (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) ++e;
    return e > p + 1 ? std::stoll(line.substr(p + 1, e - p - 1)) : -1;
  }

  struct Word {
    std::string letters, value;
  };

  static bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }

  std::vector<long long> Targets(const std::string& line) const {
    std::vector<long long> targets;
    const std::size_t keyword = line.find("GOTO");
    if (keyword != std::string::npos) {
      std::size_t d = keyword + 4;
      while (d < line.size() && line[d] == ' ') ++d;
      std::size_t e = d;
      while (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) ++e;
      if (e > d) targets.push_back(std::stoll(line.substr(d, e - d)));
    }
    // Words outside comments.
    std::vector<Word> words;
    bool inComment = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (inComment) {
        inComment = c != ')';
        continue;
      }
      if (c == '(') {
        inComment = true;
        continue;
      }
      if (!std::isalpha(static_cast<unsigned char>(c)) ||
          (i > 0 && std::isalpha(static_cast<unsigned char>(line[i - 1]))))
        continue;
      Word w;
      std::size_t j = i;
      while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j]))) w.letters += line[j++];
      while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'))
        w.value += line[j++];
      words.push_back(w);
      i = j - 1;
    }
    std::string addresses;
    for (const Word& w : words)
      for (const FormDeclaration& f : forms_)
        if (IsBlockWord(w, f)) addresses += f.addresses;
    for (const Word& w : words) {
      if (w.letters.size() != 1 || addresses.find(w.letters) == std::string::npos || !AllDigits(w.value)) continue;
      bool blockWord = false;
      for (const FormDeclaration& f : forms_) blockWord = blockWord || IsBlockWord(w, f);
      if (!blockWord) targets.push_back(std::stoll(w.value));
    }
    return targets;
  }

  static bool IsBlockWord(const Word& w, const FormDeclaration& f) {
    const std::string declared = f.blockWord;
    const std::size_t digits = declared.find_first_of("0123456789");
    return w.letters == declared.substr(0, digits) && AllDigits(w.value) &&
           std::stoll(w.value) == std::stoll(declared.substr(digits));
  }

  std::vector<FormDeclaration> forms_;
  std::string mark_;
};

}  // namespace brenlo::test

#endif  // BRENLO_TESTS_SUPPORT_JUMP_FOLLOWER_H_
