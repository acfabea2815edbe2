#pragma once
// The XML form of calls between the host and a movie's external interface: a request names a
// function and carries its arguments, a result is one value. Every text placed into this XML goes
// through XmlEscape, so a value holding "&", "<" or quotes cannot change the request's structure.

#include <QString>
#include <QVariant>

namespace zv {

QString XmlEscape(const QString& text);

// A value as external-interface XML: <string>, <number>, <true/>, <false/>, <null/>, <undefined/>,
// <array> and <object> with <property id="..."> children.
QString ValueToXml(const QVariant& value);

// "<invoke name=\"f\" returntype=\"xml\"><arguments>...</arguments></invoke>"
QString InvokeRequest(const QString& function, const QVariantList& arguments = {});

struct InvokeCall {
  QString Function;
  QVariantList Arguments;
};
// Reads a request back; false for text that is not a well-formed <invoke> with a name.
bool ParseInvokeRequest(const QString& xml, InvokeCall& call);

// Reads one value; false for malformed XML. Numbers come back as double, arrays as lists, objects
// as maps.
bool ParseValueXml(const QString& xml, QVariant& value);

}  // namespace zv
