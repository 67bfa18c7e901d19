// The object's defaults, setters, copying and assignment, as a host sees them.

#include <gtest/gtest.h>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo {
namespace {

using test::T;
using test::Text;

TEST(TextEditTest, NewObjectHasItsDefaults) {
  CTextEdit edit;
  EXPECT_EQ(edit.m_hWnd, nullptr);
  EXPECT_EQ(edit.m_strLineNoAddress, T("N"));
  EXPECT_EQ(edit.m_strLineNoFilterChar, T(""));
  EXPECT_EQ(edit.m_strSkipChar, T(""));
  EXPECT_EQ(edit.m_strGotoKeyWord, T(""));
  EXPECT_EQ(edit.m_nLineNoStart, 0);
  EXPECT_EQ(edit.m_nLineNoStep, 5);
  EXPECT_EQ(edit.m_nLineNoMax, 2147483647);
  EXPECT_EQ(edit.m_nLineNoMaxWidth, 10);
  EXPECT_EQ(edit.m_nLineNoDigitNumber, 0);
  EXPECT_TRUE(edit.m_bCommentEnd);
  EXPECT_EQ(edit.m_chCommentStart, WCHAR('('));
  EXPECT_EQ(edit.m_chCommentEnd, WCHAR(')'));
  EXPECT_EQ(edit.m_nCodeLienCount, 100);
  EXPECT_EQ(edit.m_pText, nullptr);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(edit.m_SkipLineNoChar[c], 0) << "flag " << c;
  EXPECT_TRUE(edit.m_LineMapTable.empty());
  EXPECT_TRUE(edit.m_GotoMapTable.empty());
}

TEST(TextEditTest, SetLineNoMaxStoresThePrintedWidth) {
  const struct {
    int max, width;
  } cases[] = {
      {0, 1}, {9, 1}, {10, 2}, {100, 3}, {99999, 5}, {-5, 2}, {-1, 2}, {2147483647, 10}, {-2147483647 - 1, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max);
    CTextEdit edit;
    edit.SetLineNoMax(c.max);
    EXPECT_EQ(edit.m_nLineNoMax, c.max);
    EXPECT_EQ(edit.m_nLineNoMaxWidth, c.width);
  }
}

TEST(TextEditTest, StringSettersCopyAndIgnoreNull) {
  CTextEdit edit;
  using Setter = void (CTextEdit::*)(const WCHAR*);
  const struct {
    const char* name;
    Setter set;
    Text CTextEdit::*field;
  } setters[] = {
      {"address", &CTextEdit::SetLineNoAddress, &CTextEdit::m_strLineNoAddress},
      {"filter", &CTextEdit::SetLineNoFilterChar, &CTextEdit::m_strLineNoFilterChar},
      {"keyword", &CTextEdit::SetGotoKeyWord, &CTextEdit::m_strGotoKeyWord},
      {"skip", &CTextEdit::SetSkipChar, &CTextEdit::m_strSkipChar},
  };
  for (const auto& s : setters) {
    SCOPED_TRACE(s.name);
    Text value = T("GOTO");
    (edit.*s.set)(value.c_str());
    value[0] = WCHAR('X');  // the object keeps no pointer to the argument
    EXPECT_EQ(edit.*s.field, T("GOTO"));
    (edit.*s.set)(nullptr);
    EXPECT_EQ(edit.*s.field, T("GOTO"));
    (edit.*s.set)(T("").c_str());
    EXPECT_EQ(edit.*s.field, T(""));
  }
}

TEST(TextEditTest, IntegerSettersStoreTheirValue) {
  CTextEdit edit;
  edit.SetLineNoStart(-7);
  edit.SetLineNoStep(0);
  edit.SetLineNoDigitNumber(-3);
  edit.SetCodeLienCount(-250);
  EXPECT_EQ(edit.m_nLineNoStart, -7);
  EXPECT_EQ(edit.m_nLineNoStep, 0);
  EXPECT_EQ(edit.m_nLineNoDigitNumber, -3);
  EXPECT_EQ(edit.m_nCodeLienCount, -250);
}

TEST(TextEditTest, CommentCharKeepsTheClosingCharWhenUnused) {
  CTextEdit edit;
  edit.SetCommentChar(WCHAR(';'), WCHAR('x'), false);
  EXPECT_EQ(edit.m_chCommentStart, WCHAR(';'));
  EXPECT_EQ(edit.m_chCommentEnd, WCHAR(')'));
  EXPECT_FALSE(edit.m_bCommentEnd);
  edit.SetCommentChar(WCHAR(';'), WCHAR(']'), true);
  EXPECT_EQ(edit.m_chCommentEnd, WCHAR(']'));
  EXPECT_TRUE(edit.m_bCommentEnd);
}

TEST(TextEditTest, SkipLineNoFlagsAccumulate) {
  CTextEdit edit;
  edit.SetSikpLineNoChar(T("/N").c_str());
  edit.SetSikpLineNoChar(T("%").c_str());
  edit.SetSikpLineNoChar(T("\xC4\x80").c_str());  // U+0100: above 255, ignored
  edit.SetSikpLineNoChar(nullptr);
  for (int c = 0; c < 256; ++c) {
    const bool named = c == '/' || c == 'N' || c == '%';
    ASSERT_EQ(edit.m_SkipLineNoChar[c], named ? 1 : 0) << "flag " << c;
  }
}

TEST(TextEditTest, LineEndCharIsAlwaysLineFeed) {
  CTextEdit edit;
  EXPECT_EQ(edit.GetLineEndChar(nullptr), WCHAR('\n'));
  EXPECT_EQ(edit.GetLineEndChar(T("").c_str()), WCHAR('\n'));
  EXPECT_EQ(edit.GetLineEndChar(T("A\r\nB").c_str()), WCHAR('\n'));
}

// An object configured in every field, with entries in both tables.
CTextEdit Configured(WCHAR* position) {
  CTextEdit edit;
  edit.SetHWnd(reinterpret_cast<HWND>(0x1234));
  edit.SetLineNoAddress(T("P").c_str());
  edit.SetLineNoFilterChar(T("%(").c_str());
  edit.SetLineNoStart(10);
  edit.SetLineNoStep(10);
  edit.SetLineNoMax(9999);
  edit.SetLineNoDigitNumber(4);
  edit.SetCommentChar(WCHAR(';'), WCHAR(']'), false);
  edit.SetSikpLineNoChar(T("/").c_str());
  edit.SetSkipChar(T("/1").c_str());
  edit.SetCodeLienCount(250);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.m_LineMapTable[5] = 10;
  edit.m_GotoMapTable[30].push_back(position);
  return edit;
}

void ExpectSameFields(const CTextEdit& a, const CTextEdit& b) {
  EXPECT_EQ(a.m_hWnd, b.m_hWnd);
  EXPECT_EQ(a.m_strLineNoAddress, b.m_strLineNoAddress);
  EXPECT_EQ(a.m_strLineNoFilterChar, b.m_strLineNoFilterChar);
  EXPECT_EQ(a.m_nLineNoStart, b.m_nLineNoStart);
  EXPECT_EQ(a.m_nLineNoStep, b.m_nLineNoStep);
  EXPECT_EQ(a.m_nLineNoMax, b.m_nLineNoMax);
  EXPECT_EQ(a.m_nLineNoMaxWidth, b.m_nLineNoMaxWidth);
  EXPECT_EQ(a.m_nLineNoDigitNumber, b.m_nLineNoDigitNumber);
  EXPECT_EQ(a.m_bCommentEnd, b.m_bCommentEnd);
  EXPECT_EQ(a.m_chCommentStart, b.m_chCommentStart);
  EXPECT_EQ(a.m_chCommentEnd, b.m_chCommentEnd);
  EXPECT_EQ(a.m_pText, b.m_pText);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(a.m_SkipLineNoChar[c], b.m_SkipLineNoChar[c]);
  EXPECT_EQ(a.m_strSkipChar, b.m_strSkipChar);
  EXPECT_EQ(a.m_nCodeLienCount, b.m_nCodeLienCount);
  EXPECT_EQ(a.m_strGotoKeyWord, b.m_strGotoKeyWord);
  EXPECT_EQ(a.m_LineMapTable, b.m_LineMapTable);
  EXPECT_EQ(a.m_GotoMapTable, b.m_GotoMapTable);
}

TEST(TextEditTest, CopyAndAssignmentCopyEveryFieldAndShareNothing) {
  Text text = T("GOTO 30");
  const CTextEdit source = Configured(&text[5]);

  CTextEdit copy(source);
  ExpectSameFields(copy, source);
  CTextEdit assigned;
  assigned = source;
  ExpectSameFields(assigned, source);

  // The copies own their tables: emptying one leaves the source as it was.
  copy.InitMapTables();
  assigned.m_GotoMapTable[30].push_back(&text[0]);
  EXPECT_TRUE(copy.m_LineMapTable.empty());
  EXPECT_TRUE(copy.m_GotoMapTable.empty());
  EXPECT_EQ(source.m_LineMapTable.at(5), 10);
  EXPECT_EQ(source.m_GotoMapTable.at(30), std::vector<WCHAR*>{&text[5]});
}

TEST(TextEditTest, SelfAssignmentChangesNothing) {
  Text text = T("GOTO 30");
  CTextEdit edit = Configured(&text[5]);
  const CTextEdit before(edit);
  CTextEdit& self = edit;
  edit = self;
  ExpectSameFields(edit, before);
}

}  // namespace
}  // namespace brenlo
