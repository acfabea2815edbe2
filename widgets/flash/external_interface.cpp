/*
 * Converts values and function calls to and from the XML text of a movie's external interface.
 * ValueToXml writes one value and calls itself for array and object members. InvokeRequest wraps
 * the function name and its arguments in an invoke element. ParseInvokeRequest and ParseValueXml
 * read text back through the recursive ReadValue, which expects the reader to stand on a value's
 * start element and leaves it on that value's end element.
 */
#include "widgets/flash/external_interface.h"

#include <QXmlStreamReader>
#include <cmath>

namespace zv {

namespace {

QString NumberText(double v) {
  // A whole number below 1e15 in size prints as an integer (3.0 gives "3"). Anything else gets 17
  // significant digits, so 2.5 gives "2.5" and infinity or NaN are printed as text by QString.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', 17);
}

// Reads the value element the reader stands on (a start element) up to its end element.
bool ReadValue(QXmlStreamReader& r, QVariant& out) {
  const QStringView name = r.name();
  if (name == QStringLiteral("string")) {
    out = r.readElementText();
    return !r.hasError();
  }
  if (name == QStringLiteral("number")) {
    bool ok = false;
    const double d = r.readElementText().trimmed().toDouble(&ok);
    // Unreadable number text does not fail the parse; the value becomes NaN.
    out = ok ? QVariant(d) : QVariant(std::nan(""));
    return !r.hasError();
  }
  if (name == QStringLiteral("true") || name == QStringLiteral("false")) {
    out = (name == QStringLiteral("true"));
    r.skipCurrentElement();
    return !r.hasError();
  }
  if (name == QStringLiteral("null") || name == QStringLiteral("undefined")) {
    out = QVariant();
    r.skipCurrentElement();
    return !r.hasError();
  }
  if (name == QStringLiteral("array") || name == QStringLiteral("object")) {
    const bool array = name == QStringLiteral("array");
    QVariantList list;
    QVariantMap map;
    // Every child of an array or object must be a property holding exactly one value element; any
    // other child fails the whole value.
    while (r.readNextStartElement()) {
      if (r.name() != QStringLiteral("property")) return false;
      const QString id = r.attributes().value(QStringLiteral("id")).toString();
      if (!r.readNextStartElement()) return false;
      QVariant item;
      if (!ReadValue(r, item)) return false;
      r.skipCurrentElement();  // the end of <property>
      if (array) {
        list.append(item);
      } else {
        // Object members are keyed by id, so a repeated id keeps the later value. Array members
        // ignore the id and keep document order.
        map.insert(id, item);
      }
    }
    out = array ? QVariant(list) : QVariant(map);
    return !r.hasError();
  }
  // An element name outside the known value kinds fails the read.
  return false;
}

}  // namespace

// Replaces the five XML special characters one by one and copies every other character as it is;
// a<"b" becomes a&lt;&quot;b&quot;.
QString XmlEscape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&':
        out += QStringLiteral("&amp;");
        break;
      case '<':
        out += QStringLiteral("&lt;");
        break;
      case '>':
        out += QStringLiteral("&gt;");
        break;
      case '"':
        out += QStringLiteral("&quot;");
        break;
      case '\'':
        out += QStringLiteral("&apos;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString ValueToXml(const QVariant& value) {
  switch (value.typeId()) {
    // An invalid QVariant writes <null/>; this function never writes <undefined/>.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      return QStringLiteral("<null/>");
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return QStringLiteral("<number>") + NumberText(value.toDouble()) + QStringLiteral("</number>");
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QString xml = QStringLiteral("<array>");
      const QVariantList list = value.toList();
      for (int i = 0; i < list.size(); ++i) {
        // Array ids are the positions 0, 1, 2 and so on, which the reader ignores on the way back.
        xml += QStringLiteral("<property id=\"") + QString::number(i) + QStringLiteral("\">") + ValueToXml(list[i]) +
               QStringLiteral("</property>");
      }
      return xml + QStringLiteral("</array>");
    }
    case QMetaType::QVariantMap: {
      QString xml = QStringLiteral("<object>");
      const QVariantMap map = value.toMap();
      // QVariantMap iterates in key order, so object properties come out sorted by id.
      for (auto it = map.begin(); it != map.end(); ++it) {
        xml += QStringLiteral("<property id=\"") + XmlEscape(it.key()) + QStringLiteral("\">") +
               ValueToXml(it.value()) + QStringLiteral("</property>");
      }
      return xml + QStringLiteral("</object>");
    }
    default:
      // Any other type, a QString for example, is written as escaped text through toString.
      return QStringLiteral("<string>") + XmlEscape(value.toString()) + QStringLiteral("</string>");
  }
}

QString InvokeRequest(const QString& function, const QVariantList& arguments) {
  QString xml =
      QStringLiteral("<invoke name=\"") + XmlEscape(function) + QStringLiteral("\" returntype=\"xml\"><arguments>");
  for (const QVariant& a : arguments) xml += ValueToXml(a);
  return xml + QStringLiteral("</arguments></invoke>");
}

bool ParseInvokeRequest(const QString& xml, InvokeCall& call) {
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement() || r.name() != QStringLiteral("invoke")) return false;
  call.Function = r.attributes().value(QStringLiteral("name")).toString();
  // Cleared before any check, so a failed parse never leaves arguments from an earlier call in
  // `call`.
  call.Arguments.clear();
  if (call.Function.isEmpty()) return false;
  while (r.readNextStartElement()) {
    // Children other than arguments are skipped. If several arguments elements appear, their
    // values are appended in order.
    if (r.name() != QStringLiteral("arguments")) {
      r.skipCurrentElement();
      continue;
    }
    while (r.readNextStartElement()) {
      QVariant v;
      if (!ReadValue(r, v)) return false;
      call.Arguments.append(v);
    }
  }
  return !r.hasError();
}

bool ParseValueXml(const QString& xml, QVariant& value) {
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement()) return false;
  return ReadValue(r, value) && !r.hasError();
}

}  // namespace zv
