// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serialization.h"

#include "foundationlog.h"

#include <platform/propertylist.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

// Deeper values are refused rather than risk the stack (the reader has a limit too).
constexpr int kJSONMaxDepth = 512;

// Declared ahead because the recursion is mutual: jsonValue hands containers to jsonArray and
// jsonObject, and these call it back for each element.
std::optional<QJsonValue> jsonValue(const QVariant &value, int depth, QString *error);

// One element that cannot be converted makes the whole list fail, so a partial array never gets
// out. The depth is that of the elements; the caller has already added one for the list itself.
std::optional<QJsonArray> jsonArray(const QVariantList &list, int depth, QString *error)
{
    QJsonArray array;
    for (const QVariant &element : list) {
        std::optional<QJsonValue> converted = jsonValue(element, depth, error);
        if (!converted)
            return std::nullopt;
        array.append(*converted);
    }
    return array;
}

// A template so that QVariantMap and QVariantHash share one body. The arbitrary order of a hash
// does not reach the output, since QJsonObject keeps its keys sorted.
template <typename Map> std::optional<QJsonObject> jsonObject(const Map &map, int depth, QString *error)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<QJsonValue> converted = jsonValue(it.value(), depth, error);
        if (!converted)
            return std::nullopt;
        object.insert(it.key(), *converted);
    }
    return object;
}

// Converts by the stored type, not by what the variant could be converted to, so a text "12" stays
// a text. On failure the innermost call sets the error and the callers pass nullopt up without
// touching it, so the message names the value that was refused.
std::optional<QJsonValue> jsonValue(const QVariant &value, int depth, QString *error)
{
    // The top-level value has depth 0 and each container adds one: a value at depth 512 is still
    // written, one at 513 is refused. This runs before the switch so that the recursion stops
    // here.
    if (depth > kJSONMaxDepth) {
        *error = QStringLiteral("Too deeply nested in JSON write");
        return std::nullopt;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    // Every type in this group fits a qint64, so no range test is needed. The two types below can
    // hold larger values and are tested first.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // JSON integers are held as qint64 here. 9223372036854775807 passes; one more would come
        // out negative after the conversion, so it is refused instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            *error = QStringLiteral("Number out of range in JSON write (%1)").arg(value.toULongLong());
            return std::nullopt;
        }
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no notation for NaN or infinity, so these are reported rather than changed into
        // some other value.
        if (!std::isfinite(value.toDouble())) {
            *error = QStringLiteral("Invalid number value (NaN or infinity) in JSON write");
            return std::nullopt;
        }
        return QJsonValue(value.toDouble());
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        // A QStringList goes the same way as a QVariantList, because toList() turns its texts into
        // variants.
        if (std::optional<QJsonArray> array = jsonArray(value.toList(), depth + 1, error))
            return QJsonValue(*array);
        return std::nullopt;
    case QMetaType::QVariantMap:
        if (std::optional<QJsonObject> object = jsonObject(value.toMap(), depth + 1, error))
            return QJsonValue(*object);
        return std::nullopt;
    case QMetaType::QVariantHash:
        if (std::optional<QJsonObject> object = jsonObject(value.toHash(), depth + 1, error))
            return QJsonValue(*object);
        return std::nullopt;
    default:
        *error = QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName()));
        return std::nullopt;
    }
}

// Converts the whole value before any text is produced, so a failure yields nullopt and not
// truncated JSON. The input has to be a list or a dictionary, as the JSONData overloads guarantee.
std::optional<QByteArray> writeJSON(const QVariant &input)
{
    QString error;
    const std::optional<QJsonValue> value = jsonValue(input, 0, &error);
    if (!value) {
        foundationLog(LogError, QStringLiteral("Error: JSON write fails! input %@ data %@ err %@"), input, nullptr,
                      error);
        return std::nullopt;
    }
    // QJsonDocument takes only an array or an object at the top; whatever is not an array is
    // treated as an object, which holds because of what the callers pass in.
    const QJsonDocument document =
        value->isArray() ? QJsonDocument(value->toArray()) : QJsonDocument(value->toObject());
    return document.toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> writeXML(const QVariant &input)
{
    const QByteArray bytes = propertyListXMLData(input);
    // The writer signals failure by empty bytes and gives no reason, hence the fixed text in the
    // log line.
    if (bytes.isEmpty()) {
        foundationLog(LogError, QStringLiteral("Error: XML write fails! input %@ data %@ err %@"), input, nullptr,
                      QStringLiteral("the value, or something inside it, has no property-list form"));
        return std::nullopt;
    }
    return bytes;
}

// The failure line for a read whose result is not of the expected type; a failed
// parse shows as "(null)".
void logWrongClass(const char *format, const std::optional<QVariant> &object)
{
    if (object)
        foundationLog(LogError, QString::fromLatin1(format), QString::fromLatin1(object->typeName()));
    else
        foundationLog(LogError, QString::fromLatin1(format), nullptr);
}

} // namespace

std::optional<QByteArray> JSONData(const QVariantList &list) { return writeJSON(QVariant(list)); }

std::optional<QByteArray> JSONData(const QVariantMap &dictionary) { return writeJSON(QVariant(dictionary)); }

std::optional<QByteArray> XMLData(const QVariantList &list) { return writeXML(QVariant(list)); }

std::optional<QByteArray> XMLData(const QVariantMap &dictionary) { return writeXML(QVariant(dictionary)); }

// The common reader behind JSONArray and JSONDictionary. The variant returned holds exactly a
// QVariantList or a QVariantMap, and those two functions test for these type ids.
std::optional<QVariant> JSONObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Two failures meet here: a parse error, reported with its offset in the bytes, and a document
    // that parsed but has no list or dictionary at its top.
    if (error.error != QJsonParseError::NoError || !(document.isArray() || document.isObject())) {
        const QString reason = error.error != QJsonParseError::NoError
                                   ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)
                                   : QStringLiteral("top level is neither a list nor a dictionary");
        foundationLog(LogError, QStringLiteral("Error: JSON read fails! input %@ dict %@ err %@"), QVariant(bytes),
                      nullptr, reason);
        return std::nullopt;
    }
    if (document.isArray())
        return QVariant(document.array().toVariantList());
    return QVariant(document.object().toVariantMap());
}

std::optional<QVariantList> JSONArray(const QByteArray &bytes)
{
    const std::optional<QVariant> object = JSONObject(bytes);
    // Malformed input leaves two log lines: the parse reason from JSONObject, then this one with
    // "(null)" as the class. For a well-formed dictionary only this one appears, naming
    // QVariantMap.
    if (!object || object->typeId() != QMetaType::QVariantList) {
        logWrongClass("Error: JSON read fails! input is class %@ instead of array", object);
        return std::nullopt;
    }
    return object->toList();
}

std::optional<QVariantMap> JSONDictionary(const QByteArray &bytes)
{
    const std::optional<QVariant> object = JSONObject(bytes);
    if (!object || object->typeId() != QMetaType::QVariantMap) {
        logWrongClass("Error: JSON read fails! input is class %@ instead of dictionary", object);
        return std::nullopt;
    }
    return object->toMap();
}
