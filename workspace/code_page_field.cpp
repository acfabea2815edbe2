/*
 * Guards line and text editors whose contents must fit the system code page. On each edit,
 * LettersOutside finds the letters the code page cannot hold. WithoutLetters removes them and
 * moves the caret back by the UTF-16 units removed before it. The guard then writes the cleaned
 * text into the editor and shows a single label per window saying why. The label is found again by
 * its object name, and it is hidden when a later edit is clean or the focus leaves that editor. A
 * shared flag per editor keeps the guard from reacting to the text it writes itself.
 */
#include "workspace/code_page_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/strings.h"
#include "platform/text_codec.h"
#include "widgets/qt_text.h"

namespace zv {

namespace {

// This object name is how later calls find the one label per window instead of making a second
// one.
constexpr char kNoticeName[] = "codePageFieldNotice";

// The note sits over the window just below the editor, like a balloon, until the editor loses the focus or takes
// a text whole.
void ShowNotice(QWidget* edit, const QString& reason) {
  QWidget* window = edit->window();
  QLabel* notice = CodePageFieldNotice(window);
  if (!notice) {
    notice = new QLabel(window);
    notice->setObjectName(QLatin1String(kNoticeName));
    notice->setWordWrap(true);
    notice->setFrameShape(QFrame::Box);
    notice->setMargin(3);
    notice->setAutoFillBackground(true);
    notice->setBackgroundRole(QPalette::ToolTipBase);
    notice->setForegroundRole(QPalette::ToolTipText);
  }
  notice->setText(reason);
  const QPoint below = edit->mapTo(window, QPoint(0, edit->height() + 2));
  // The label is at least as wide as the editor, and at least 260. It is capped at the room left
  // to the window's right edge, but never below 120. For example, an editor 200 wide at x 300 in a
  // 500-wide window gives min(260, 200) = 200.
  const int width = std::min(std::max(edit->width(), 260), std::max(window->width() - below.x(), 120));
  notice->setFixedWidth(width);
  // The height follows from word wrapping at the chosen width, so long lists of letters grow
  // downwards.
  notice->setFixedHeight(notice->heightForWidth(width));
  notice->move(below);
  notice->show();
  notice->raise();
}

void HideNotice(QWidget* edit) {
  if (QLabel* notice = CodePageFieldNotice(edit->window())) notice->hide();
}

// The note goes when the focus leaves the editor that refused.
void HideNoticeOnLeaving(QWidget* edit) {
  // The editor is the connection's context, so the connection ends when the editor is destroyed.
  QObject::connect(qApp, &QApplication::focusChanged, edit, [edit](QWidget* old, QWidget*) {
    if (old == edit) HideNotice(edit);
  });
}

}  // namespace

QString WithoutLetters(const QString& text, const std::string& lost, int& caret) {
  const std::u32string lost_letters = QtFromUtf8(lost).toStdU32String();
  const std::unordered_set<char32_t> refused(lost_letters.begin(), lost_letters.end());
  std::u32string kept;
  int removed_before = 0, utf16 = 0;
  for (const char32_t c : text.toStdU32String()) {
    // Code points above 0xFFFF take two UTF-16 units, and the caret is counted in UTF-16 units.
    const int width = c > 0xFFFF ? 2 : 1;
    if (refused.contains(c)) {
      // Only removed letters before the caret move it. With "aΩb", the caret 2 (after Ω) and Ω
      // refused, removed_before is 1 and the caret ends at 1.
      if (utf16 < caret) removed_before += width;
    } else {
      kept.push_back(c);
    }
    utf16 += width;
  }
  const QString clean = QString::fromStdU32String(kept);
  caret = std::clamp(caret - removed_before, 0, static_cast<int>(clean.size()));
  return clean;
}

std::string NamedLetters(const std::string& letters) {
  constexpr std::size_t kNamed = 40;
  const std::u32string all = QtFromUtf8(letters).toStdU32String();
  // The limit counts code points, not UTF-8 bytes, so 40 Greek letters are still named whole.
  if (all.size() <= kNamed) return letters;
  const std::string named = QString::fromStdU32String(all.substr(0, kNamed)).toStdString();
  // The letters past the first 40 are given only as a count.
  return TextF(Msg::CodePageMoreLetters, {named, std::to_string(all.size() - kNamed)});
}

QString FieldLettersNotTypedText(const std::string& letters) {
  const std::vector<int> pages = CodePagesHolding(letters);
  const std::string here = CodePageName(SystemCodePage());
  // When no code page holds the letters, the message says so; otherwise it names the first code
  // page found.
  return QtFromUtf8(pages.empty() ? TextF(Msg::CodePageFieldLetterInNoCodePage, {NamedLetters(letters), here})
                                  : TextF(Msg::CodePageFieldLetterNotTyped,
                                          {NamedLetters(letters), here, std::to_string(pages.front())}));
}

QLabel* CodePageFieldNotice(QWidget* window) {
  // Only direct children are searched, matching the label ShowNotice creates on the window itself.
  return window ? window->findChild<QLabel*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly) : nullptr;
}

void GuardCodePageField(QLineEdit* edit) {
  // The flag is shared by every copy of the lambda. It is set while the guard writes and re-sends
  // the text, so that write is not checked again.
  auto fixing = std::make_shared<bool>(false);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, fixing](const QString& text) {
    if (*fixing) return;
    // The text is checked as UTF-8, the encoding LettersOutside and WithoutLetters take.
    const std::string lost = LettersOutside(text.toStdString(), SystemCodePage());
    if (lost.empty()) {
      HideNotice(edit);
      return;
    }
    int caret = edit->cursorPosition();
    const QString clean = WithoutLetters(text, lost, caret);
    *fixing = true;
    edit->setText(clean);
    // Setting the text moves the caret, so the adjusted position is put back afterwards.
    edit->setCursorPosition(caret);
    // Whatever stores the field hears of the text it keeps.
    emit edit->textEdited(clean);
    *fixing = false;
    ShowNotice(edit, FieldLettersNotTypedText(lost));
  });
  HideNoticeOnLeaving(edit);
}

void GuardCodePageField(QPlainTextEdit* edit) {
  auto fixing = std::make_shared<bool>(false);
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, fixing] {
    if (*fixing) return;
    const QString text = edit->toPlainText();
    const std::string lost = LettersOutside(text.toStdString(), SystemCodePage());
    if (lost.empty()) {
      // A change made while another widget has the focus, such as text set by code, leaves the
      // note alone.
      if (edit->hasFocus()) HideNotice(edit);
      return;
    }
    int caret = edit->textCursor().position();
    const QString clean = WithoutLetters(text, lost, caret);
    *fixing = true;
    // Not quiet: whatever stores the field hears textChanged again, with the text it keeps.
    edit->setPlainText(clean);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(caret);
    edit->setTextCursor(cursor);
    *fixing = false;
    ShowNotice(edit, FieldLettersNotTypedText(lost));
  });
  HideNoticeOnLeaving(edit);
}

}  // namespace zv
