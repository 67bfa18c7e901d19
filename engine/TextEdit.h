// CTextEdit: whole-text transformations of NC part programs for an editor.
//
// This is the one header a host includes. A host creates a CTextEdit,
// configures it with the setters, and calls one whole-text operation at a
// time with a pointer to the complete NUL-terminated program text. Every
// operation builds a new text and hands it to the window set with SetHWnd in
// one WM_TEXTEDIT_RESULT message (wParam TEXTEDIT_RESULT_TEXT, lParam the
// address of the new text). The host copies the text while it handles that
// message: the library releases it as soon as the handler returns.
//
// Ownership:
//   * The host owns the object, its input texts and its window.
//   * The object owns its strings and its two tables.
//   * An operation owns its output from allocation until the host has handled
//     WM_TEXTEDIT_RESULT; it never changes or releases the host's text.
//
// Threads:
//   * AddLineNo, ResetLineNo, DeleteLineNo, AddSpaceChar, NormalMode and
//     CompactMode store the text in m_pText, start a detached worker thread
//     and return 0 at once; their messages come from the worker.
//   * Every other member runs on the caller's thread. A synchronous operation
//     has had its WM_TEXTEDIT_RESULT handled when it returns; called on a
//     thread other than the window's, it waits for the window's thread to
//     handle the message.
//   * From the call of an operation until its WM_TEXTEDIT_RESULT has arrived
//     the operation owns the object and the text: the host calls no member of
//     that object and neither changes nor releases the text. The window's
//     thread must keep dispatching messages meanwhile, since every message
//     but NormalMode's progress ticks is sent and waited for.
//   * Different objects share nothing and may run operations at once.
//
// Status codes: -1 for a null text (nothing happens, no message) or a
// failure; 0 when a worker has started or a synchronous result was sent.
#ifndef BRENLO_ENGINE_TEXTEDIT_H_
#define BRENLO_ENGINE_TEXTEDIT_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host_api.h"

#if defined(_WIN32)
#if defined(BRENLO_BUILDING_DLL)
#define BRENLO_API __declspec(dllexport)
#else
#define BRENLO_API __declspec(dllimport)
#endif
#else
#define BRENLO_API __attribute__((visibility("default")))
#endif

// Messages to the host window (WM_USER + 101, 102, 103).
#define WM_TEXTEDIT_BEGIN 1125     // numbering workers: once, before line 1
#define WM_TEXTEDIT_PROGRESS 1126  // numbering workers: sent; NormalMode: posted
#define WM_TEXTEDIT_RESULT 1127    // every operation: wParam 3, lParam text
#define TEXTEDIT_RESULT_TEXT 3     // the wParam of every WM_TEXTEDIT_RESULT

namespace brenlo::lineno {
class RunState;  // internal: one numbering or deleting run in progress
}  // namespace brenlo::lineno

class BRENLO_API CTextEdit {
 public:
  // Every field takes its default (see the field list below).
  CTextEdit();
  // Field by field; both tables are copied entry by entry (positions still
  // point into the same texts as the source's). The objects share no storage.
  CTextEdit(const CTextEdit& other);
  // Sends nothing; neither reads nor releases the host's text or window.
  ~CTextEdit();
  // As the copy constructor. Assigning an object to itself changes nothing.
  CTextEdit& operator=(const CTextEdit& other);

  // --- Settings --------------------------------------------------------
  // A setter takes effect for the next operation that reads its field.
  // String setters copy up to the NUL; a null argument leaves the field as it
  // was, an empty one empties it.
  void SetHWnd(HWND hWnd);
  void SetLineNoAddress(const WCHAR* address);
  void SetLineNoFilterChar(const WCHAR* filter);
  void SetLineNoStart(int start);
  void SetLineNoStep(int step);
  // Also stores the printed width of `max` ("%d") in m_nLineNoMaxWidth.
  void SetLineNoMax(int max);
  void SetLineNoDigitNumber(int digits);
  void SetCodeLienCount(int count);
  // The closing character is stored only when hasEnd is true.
  void SetCommentChar(WCHAR start, WCHAR end, bool hasEnd);
  void SetGotoKeyWord(const WCHAR* keyword);
  // Sets the flag of each character below 256; flags are never cleared.
  void SetSikpLineNoChar(const WCHAR* chars);
  void SetSkipChar(const WCHAR* skip);
  // Always '\n'; the argument is not read and may be null.
  WCHAR GetLineEndChar(const WCHAR* text);

  // --- Whole-text operations -------------------------------------------
  // Workers: return 0 once started, -1 for a null text.
  int AddLineNo(const WCHAR* text);
  int ResetLineNo(const WCHAR* text);
  int DeleteLineNo(const WCHAR* text);
  int AddSpaceChar(const WCHAR* text);
  int NormalMode(const WCHAR* text);
  int CompactMode(const WCHAR* text);
  // AddSpaceChar on the caller's thread: 0 once the result was handled, -1
  // for a null text or when nothing was sent.
  int AddSpaceChar_NOMT(const WCHAR* text);
  // Synchronous: 0 once the result was handled, -1 for a null text.
  // Storage exhausted: nothing is sent and std::bad_alloc leaves the call,
  // except in the case operations, which return -1.
  int AddComment(const WCHAR* text);
  int DeleteComment(const WCHAR* text);
  int AddSkipChar(const WCHAR* text);
  int DeleteSkipChar(const WCHAR* text);
  int DeleteEmptyLine(const WCHAR* text);
  int MakeUpperChar(const WCHAR* text);
  int MakeLowerChar(const WCHAR* text);

  // --- Tables and scanners (caller's thread, no messages) --------------
  // REQUIRES: no operation runs on this object.
  void InitMapTables();
  void InsertLineMapTable(int oldNo, int newNo);
  void InsertGotoMapTable(int no, WCHAR* pos);
  int FindLineMapLineNo(int oldNo);
  std::vector<WCHAR*> FindGotoMapPos(int no);
  int FindGotoMapLine(int no);
  int GetLineNo(WCHAR* begin, WCHAR* end);
  void FindGotoLineToTable(WCHAR* begin, WCHAR* end);
  WCHAR* FindGotoLineNo(WCHAR* begin, WCHAR* end);
  // Writes the spaced form of `src` into `dst`, which holds at least
  // n + ceil(n/2) + 1 characters. -1 (nothing written) when either is null.
  int InternalAddSpaceChar(const WCHAR* src, WCHAR* dst);

  // --- Fields, shared with the host in this order -----------------------
  HWND m_hWnd;                               // null
  std::basic_string<WCHAR> m_strLineNoAddress;     // "N"
  std::basic_string<WCHAR> m_strLineNoFilterChar;  // empty
  int m_nLineNoStart;                        // 0
  int m_nLineNoStep;                         // 5
  int m_nLineNoMax;                          // 2147483647
  int m_nLineNoMaxWidth;                     // 10
  int m_nLineNoDigitNumber;                  // 0
  bool m_bCommentEnd;                        // true
  WCHAR m_chCommentStart;                    // '('
  WCHAR m_chCommentEnd;                      // ')'
  const WCHAR* m_pText;                      // null; the current operation's text
  unsigned short m_SkipLineNoChar[256];      // all 0
  std::basic_string<WCHAR> m_strSkipChar;          // empty
  int m_nCodeLienCount;                      // 100
  std::basic_string<WCHAR> m_strGotoKeyWord;       // empty
  std::unordered_map<int, int> m_LineMapTable;     // old number -> new number
  std::unordered_map<int, std::vector<WCHAR*>> m_GotoMapTable;  // target -> positions

 private:
  friend unsigned LineNoThreadProc(void* object);
  friend unsigned DeleteLineNoThreadProc(void* object);
  friend unsigned AddSpaceCharThreadProc(void* object);
  friend unsigned NormalModeThreadProc(void* object);
  friend unsigned CompactModeThreadProc(void* object);

  void CopyFrom(const CTextEdit& other);

  // Where a jump-map position came from. A numbering or deleting run has a
  // process-wide unique id (never 0); every position the library records is
  // tagged with the id of the run that recorded it, or 0 outside any run.
  // InsertLineMapTable writes only through positions tagged 0 or with the id
  // of the run now in progress, so no run writes into an earlier run's freed
  // output or into a host text that a deleting run scanned, even when a new
  // buffer sits at a freed one's address.
  struct GotoPositionTag {
    WCHAR* pos;
    unsigned long long run;  // 0: recorded outside any run
    int digits;              // old digits at a reserved field; 0 if none
  };

  // Appends `pos` under `no` to m_GotoMapTable and its tag, with the
  // current run's id. A null position records nothing.
  void RecordGotoPosition(int no, WCHAR* pos, int digits);
  // The tags of `no`, rebuilt when needed so that entry i describes entry i
  // of `positions` (the host may have edited m_GotoMapTable directly).
  std::vector<GotoPositionTag>& SyncGotoTags(int no, const std::vector<WCHAR*>& positions);

  // Parallel to m_GotoMapTable; copied and emptied with it.
  std::unordered_map<int, std::vector<GotoPositionTag>> m_GotoMapTags;
  // The numbering or deleting run in progress, owned by its worker; null
  // between runs. Not copied.
  brenlo::lineno::RunState* m_pRun = nullptr;
  // The id of the run in progress, or 0.
  unsigned long long RunId() const;
};

#endif  // BRENLO_ENGINE_TEXTEDIT_H_
