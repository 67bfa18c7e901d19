// The line map and the jump map through their public members.

#include <gtest/gtest.h>

#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(LineMapTest, InitMapTablesEmptiesBothTables) {
  CTextEdit edit;
  Text buffer = T("ABCDEFGHIJ");
  edit.InsertLineMapTable(10, 20);
  edit.InsertGotoMapTable(30, &buffer[0]);
  edit.InitMapTables();
  EXPECT_EQ(edit.FindLineMapLineNo(10), -1);
  EXPECT_EQ(edit.FindGotoMapLine(30), 0);
  EXPECT_TRUE(edit.FindGotoMapPos(30).empty());
  EXPECT_EQ(buffer, T("ABCDEFGHIJ"));  // emptying never touches the text
  // A number entered after emptying is filled in as usual.
  edit.InsertGotoMapTable(30, &buffer[0]);
  edit.InsertLineMapTable(30, 7);
  EXPECT_EQ(buffer, T("7         "));
}

TEST(LineMapTest, JumpMapKeepsPositionsInOrderAndSkipsNull) {
  CTextEdit edit;
  Text buffer = T("abc");
  WCHAR* a = &buffer[0];
  WCHAR* b = &buffer[1];
  edit.InsertGotoMapTable(7, nullptr);
  EXPECT_EQ(edit.FindGotoMapLine(7), 0);
  edit.InsertGotoMapTable(20, a);
  edit.InsertGotoMapTable(20, b);
  edit.InsertGotoMapTable(20, a);
  EXPECT_EQ(edit.FindGotoMapLine(20), 1);
  EXPECT_EQ(edit.FindGotoMapPos(20), (std::vector<WCHAR*>{a, b, a}));

  std::vector<WCHAR*> copy = edit.FindGotoMapPos(20);
  copy.clear();  // the answer is the caller's
  EXPECT_EQ(edit.FindGotoMapPos(20).size(), 3u);
}

TEST(LineMapTest, FirstValueStaysAndEveryCallRewritesTheWaitingFields) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);  // W = 4
  Text buffer = T("....|");
  edit.InsertGotoMapTable(10, &buffer[0]);
  edit.InsertLineMapTable(10, 25);
  EXPECT_EQ(buffer, T("25  |"));
  edit.InsertLineMapTable(10, 30);
  EXPECT_EQ(edit.FindLineMapLineNo(10), 25);
  EXPECT_EQ(buffer, T("30  |"));
  EXPECT_EQ(edit.FindGotoMapLine(10), 1);  // the entry remains
}

TEST(LineMapTest, StoredMinusOneReadsAsMissing) {
  CTextEdit edit;
  edit.InsertLineMapTable(3, -1);
  EXPECT_EQ(edit.FindLineMapLineNo(3), -1);
  EXPECT_EQ(edit.FindGotoMapLine(3), 0);  // no jump map entry is made
}

// Writing a new number into a waiting field: exactly W characters, the
// number left-aligned and cut at W, then spaces; nothing after the field.
TEST(LineMapTest, FillsWaitingFieldsWithExactlyWidthCharacters) {
  struct Case {
    int max;  // sets W
    int newNo;
    const char* after;
  };
  const Case cases[] = {
      {9999, 5, "5   ####"},       {9999, -5, "-5  ####"},     {99, 123, "12######"},
      {9, 0, "0#######"},          {99999999, 42, "42      "}, {2147483647, 2147483647, "2147483647"},
      {-5, -2147483647, "-2####"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    SCOPED_TRACE(c.newNo);
    CTextEdit edit;
    edit.SetLineNoMax(c.max);
    Text buffer(T(c.after).size(), WCHAR(u'#'));
    edit.InsertGotoMapTable(10, &buffer[0]);
    edit.InsertLineMapTable(10, c.newNo);
    EXPECT_EQ(Show(buffer), Show(T(c.after)));
  }
}

TEST(LineMapTest, WidthZeroStoresThePairAndWritesNothing) {
  CTextEdit edit;
  edit.m_nLineNoMaxWidth = 0;
  Text buffer = T("####");
  edit.InsertGotoMapTable(10, &buffer[0]);
  edit.InsertLineMapTable(10, 5);
  EXPECT_EQ(edit.FindLineMapLineNo(10), 5);
  EXPECT_EQ(buffer, T("####"));
}

// Positions the host put in the public map itself (not through the members)
// are the host's, and are written as usual.
TEST(LineMapTest, PositionsAddedToThePublicMapDirectlyAreWritten) {
  CTextEdit edit;
  edit.SetLineNoMax(999);
  Text buffer = T("aaa|bbb|ccc");
  edit.InsertGotoMapTable(4, &buffer[0]);
  edit.m_GotoMapTable[4].push_back(&buffer[4]);
  edit.m_GotoMapTable[5] = {&buffer[8]};
  edit.InsertLineMapTable(4, 1);
  edit.InsertLineMapTable(5, 2);
  EXPECT_EQ(buffer, T("1  |1  |2  "));
}

TEST(LineMapTest, CopiesHoldTheSameEntriesAndShareNoStorage) {
  CTextEdit source;
  Text buffer = T("xyz");
  source.InsertLineMapTable(1, 2);
  source.InsertGotoMapTable(3, &buffer[0]);
  CTextEdit copy(source);
  EXPECT_EQ(copy.FindLineMapLineNo(1), 2);
  EXPECT_EQ(copy.FindGotoMapPos(3), (std::vector<WCHAR*>{&buffer[0]}));
  copy.InitMapTables();
  EXPECT_EQ(source.FindLineMapLineNo(1), 2);
  EXPECT_EQ(source.FindGotoMapLine(3), 1);
}

}  // namespace
}  // namespace brenlo::test
