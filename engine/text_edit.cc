// CTextEdit's lifecycle and settings: construction, copying, the setters.
// The operations live with their subsystems (lineno/, transforms/); the
// tables' members in lineno/.

#include <cstring>

#include "engine/TextEdit.h"
#include "engine/decimal.h"

namespace {

void AssignIfNotNull(std::basic_string<WCHAR>& field, const WCHAR* value) {
  if (value != nullptr) field.assign(value);
}

}  // namespace

CTextEdit::CTextEdit()
    : m_hWnd(nullptr),
      m_strLineNoAddress(1, WCHAR('N')),
      m_nLineNoStart(0),
      m_nLineNoStep(5),
      m_nLineNoMax(2147483647),
      m_nLineNoMaxWidth(10),
      m_nLineNoDigitNumber(0),
      m_bCommentEnd(true),
      m_chCommentStart(WCHAR('(')),
      m_chCommentEnd(WCHAR(')')),
      m_pText(nullptr),
      m_SkipLineNoChar{},
      m_nCodeLienCount(100) {}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextEdit() { CopyFrom(other); }

CTextEdit::~CTextEdit() {
  m_pText = nullptr;
  InitMapTables();
}

CTextEdit& CTextEdit::operator=(const CTextEdit& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// REQUIRES: &other != this. Copies every field, the tables entry by entry
// (their positions still point into the same texts as the source's).
void CTextEdit::CopyFrom(const CTextEdit& other) {
  m_hWnd = other.m_hWnd;
  m_strLineNoAddress = other.m_strLineNoAddress;
  m_strLineNoFilterChar = other.m_strLineNoFilterChar;
  m_nLineNoStart = other.m_nLineNoStart;
  m_nLineNoStep = other.m_nLineNoStep;
  m_nLineNoMax = other.m_nLineNoMax;
  m_nLineNoMaxWidth = other.m_nLineNoMaxWidth;
  m_nLineNoDigitNumber = other.m_nLineNoDigitNumber;
  m_bCommentEnd = other.m_bCommentEnd;
  m_chCommentStart = other.m_chCommentStart;
  m_chCommentEnd = other.m_chCommentEnd;
  m_pText = other.m_pText;
  std::memcpy(m_SkipLineNoChar, other.m_SkipLineNoChar, sizeof m_SkipLineNoChar);
  m_strSkipChar = other.m_strSkipChar;
  m_nCodeLienCount = other.m_nCodeLienCount;
  m_strGotoKeyWord = other.m_strGotoKeyWord;
  m_LineMapTable = other.m_LineMapTable;
  m_GotoMapTable = other.m_GotoMapTable;
  m_GotoMapTags = other.m_GotoMapTags;  // where each position came from
  m_JumpForms = other.m_JumpForms;
  m_bSkipFirst = other.m_bSkipFirst;
  m_bFailureNotice = other.m_bFailureNotice;
  m_bWorkerOnCaller = other.m_bWorkerOnCaller;
  m_bProgramAware = other.m_bProgramAware;
  m_NumberedLines = other.m_NumberedLines;
  m_bNumberAcrossPrograms = other.m_bNumberAcrossPrograms;
  m_pCancel = other.m_pCancel;
  m_bLineMapSkipped = other.m_bLineMapSkipped;
  m_bRunFindings = other.m_bRunFindings;
  m_RunFindings = other.m_RunFindings;
  m_bResultLengthNoted = other.m_bResultLengthNoted;
  m_nResultLength = other.m_nResultLength;
  m_pToldText = other.m_pToldText;
  m_nToldLength = other.m_nToldLength;
}

void CTextEdit::SetHWnd(HWND hWnd) { m_hWnd = hWnd; }
void CTextEdit::SetLineNoAddress(const WCHAR* address) { AssignIfNotNull(m_strLineNoAddress, address); }
void CTextEdit::SetLineNoFilterChar(const WCHAR* filter) { AssignIfNotNull(m_strLineNoFilterChar, filter); }
void CTextEdit::SetLineNoStart(int start) { m_nLineNoStart = start; }
void CTextEdit::SetLineNoStep(int step) { m_nLineNoStep = step; }

void CTextEdit::SetLineNoMax(int max) {
  m_nLineNoMax = max;
  m_nLineNoMaxWidth = brenlo::DecimalLength(max);  // what "%d" prints
}

void CTextEdit::SetLineNoDigitNumber(int digits) { m_nLineNoDigitNumber = digits; }
void CTextEdit::SetCodeLienCount(int count) { m_nCodeLienCount = count; }

void CTextEdit::SetCommentChar(WCHAR start, WCHAR end, bool hasEnd) {
  m_chCommentStart = start;
  m_bCommentEnd = hasEnd;
  // Without a closing character the old one stays stored, unused.
  if (hasEnd) m_chCommentEnd = end;
}

void CTextEdit::SetGotoKeyWord(const WCHAR* keyword) { AssignIfNotNull(m_strGotoKeyWord, keyword); }

void CTextEdit::SetSikpLineNoChar(const WCHAR* chars) {
  if (chars == nullptr) return;
  for (; *chars != 0; ++chars) {
    const unsigned c = static_cast<unsigned>(*chars);
    if (c < 256) m_SkipLineNoChar[c] = 1;
  }
}

void CTextEdit::SetSkipChar(const WCHAR* skip) { AssignIfNotNull(m_strSkipChar, skip); }

void CTextEdit::SetFailureNotice(bool on) { m_bFailureNotice = on; }
void CTextEdit::SetWorkerOnCaller(bool on) { m_bWorkerOnCaller = on; }
void CTextEdit::SetProgramAware(bool on) { m_bProgramAware = on; }
void CTextEdit::SetNumberedLines(NumberedLines lines) { m_NumberedLines = lines; }
void CTextEdit::SetNumberAcrossPrograms(bool on) { m_bNumberAcrossPrograms = on; }
void CTextEdit::SetCancelFlag(const std::atomic<bool>* flag) { m_pCancel = flag; }
void CTextEdit::SetLineMapSkipped(bool on) { m_bLineMapSkipped = on; }
void CTextEdit::SetRunFindings(bool on) { m_bRunFindings = on; }
void CTextEdit::SetResultLengthNoted(bool on) { m_bResultLengthNoted = on; }
void CTextEdit::SetTextLength(const WCHAR* text, std::size_t length) {
  m_pToldText = text;
  m_nToldLength = text != nullptr ? length : 0;
}

WCHAR CTextEdit::GetLineEndChar(const WCHAR* /*text*/) { return WCHAR('\n'); }
