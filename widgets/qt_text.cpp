/*
 * Converts the core's UTF-8 or code-page byte strings to QString and back; the *Edit variants also
 * swap the paragraph breaks.
 */
#include "widgets/qt_text.h"

#include "platform/text_codec.h"

namespace zv {

namespace {

// CR LF and CR to LF, for an edit box.
QString BoxLineEnds(QString text) {
  // CR LF goes first so that the pair becomes one LF, not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

// LF to CR, the core's paragraph break.
QString CoreLineEnds(QString text) {
  // CR LF goes first so that the pair becomes one CR rather than CR CR.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QChar('\n'), QChar('\r'));
  return text;
}

}  // namespace

QString QtFromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
std::string Utf8FromQt(const QString& text) { return text.toStdString(); }

// Code-page texts pass through UTF-8 via text_codec on both ways.
QString QtFromAnsi(std::string_view ansi) { return QtFromUtf8(AnsiToUtf8(ansi)); }
std::string AnsiFromQt(const QString& text) { return Utf8ToAnsi(Utf8FromQt(text)); }

QString EditFromUtf8(std::string_view utf8) { return BoxLineEnds(QtFromUtf8(utf8)); }
std::string Utf8FromEdit(const QString& text) { return Utf8FromQt(CoreLineEnds(text)); }
QString EditFromAnsi(std::string_view ansi) { return BoxLineEnds(QtFromAnsi(ansi)); }
std::string AnsiFromEdit(const QString& text) { return AnsiFromQt(CoreLineEnds(text)); }

}  // namespace zv
